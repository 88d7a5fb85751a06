#include "FolderBranchDelete.h"

#include "KeyListStore.h"

#include "app/data/ConnectionGlobals.h"
#include "app/data/cDbConnect.h"
#include "platform/ado/AdoConstants.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/Transaction.h"

#include <QSet>

#include <cmath>

namespace {

void deleteFolder(cDbConnect& cn, const Variant& folderId, QSet<int64_t>& chain,
                  const std::function<bool()>& stopped) {
    if (stopped())
        return;
    const Variant id(static_cast<double>(std::nearbyint(folderId.toDouble())));
    // A folder that is its own ancestor in the data is deleted once, by the
    // call that met it first.
    chain.insert(static_cast<int64_t>(id.toDouble()));
    const ado::Params byId{id};

    ado::Recordset children = cn.OpenTABLE(QStringLiteral("T_FOLDERS"),
                                           QStringLiteral("FATHER_ID=?"), ado::adOpenKeyset, byId);
    for (; !children.Eof(); children.MoveNext()) {
        const Variant child = children[QStringLiteral("FOLDER_ID")].Value();
        if (!HasValue(child) || child.toDouble() == 0)
            continue;
        if (chain.contains(static_cast<int64_t>(std::nearbyint(child.toDouble()))))
            continue;
        deleteFolder(cn, child, chain, stopped);
    }

    // The folder's links and their topics go by two statements, not two a
    // link: a folder of ten thousand links held the window a second.
    KeyListStore::RemoveTopicsOfFolderLinks(id, cn);
    cn.CNJET.Execute(QStringLiteral("DELETE FROM T_LINKS WHERE FOLDER_ID=?"), byId);

    ado::Recordset folder = cn.OpenTABLE(QStringLiteral("T_FOLDERS"), QStringLiteral("FOLDER_ID=?"),
                                         ado::adOpenKeyset, byId);
    if (!folder.Eof())
        folder.Delete();
}

} // namespace

FolderBranchDelete::FolderBranchDelete() : m_cn(std::make_unique<cDbConnect>()) {
    m_cn->Connect(gDbPath);
}

FolderBranchDelete::~FolderBranchDelete() = default;

bool FolderBranchDelete::Run(const Variant& folderId, const std::function<bool()>& stopped) {
    ado::Transaction transaction(m_cn->CNJET);
    QSet<int64_t> chain;
    deleteFolder(*m_cn, folderId, chain, stopped);
    if (stopped())
        return false;
    transaction.Commit();
    return true;
}

void FolderBranchDelete::Cancel() const {
    m_cn->CNJET.Cancel();
}
