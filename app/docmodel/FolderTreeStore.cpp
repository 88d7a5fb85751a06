#include "FolderTreeStore.h"

#include "DbIds.h"
#include "KeyListStore.h"

#include "app/data/ConnectionGlobals.h"
#include "app/data/cDbConnect.h"
#include "app/foundation/ValueConversions.h"
#include "platform/ado/AdoConstants.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/Transaction.h"
#include "platform/core/AppError.h"
#include "platform/ui/BackgroundWork.h"

#include <QSet>

#include <cmath>

namespace FolderTreeStore {

namespace {

// The work's user can give it up before each folder; a statement running
// then is ended by the connection's cancel.
void deleteFolder(cDbConnect& cn, const Variant& folderId, QSet<int64_t>& chain,
                  const BackgroundWork::Progress& progress) {
    if (progress.cancelled())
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
        deleteFolder(cn, child, chain, progress);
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

std::vector<FolderRow> Folders() {
    cDbConnect cn;
    cn.Connect(gDbPath);
    // In the keys' order on both engines (a key is never Null: the filter
    // only carries the order).
    ado::Recordset rs =
        cn.OpenTABLE(QStringLiteral("T_FOLDERS"),
                     Variant(QStringLiteral("FOLDER_ID Is Not Null ORDER BY FOLDER_ID")),
                     ado::adOpenForwardOnly);
    // The columns are found once: a name looked up at every row of a big
    // tree cost as much as reading the row.
    const QStringList names = rs.fieldNames();
    const auto column = [&names](QLatin1String name) {
        for (int i = 0; i < names.size(); ++i)
            if (names[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    const int id = column(QLatin1String("FOLDER_ID"));
    const int father = column(QLatin1String("FATHER_ID"));
    const int name = column(QLatin1String("FOLDER_NAME"));
    std::vector<FolderRow> rows;
    for (; !rs.Eof(); rs.MoveNext())
        rows.push_back({RoundedId(rs[id].Value()), rs[father].Value(), rs[name].Value()});
    return rows;
}

bool DeleteBranch(const Variant& folderId, QWidget* over) {
    cDbConnect cn;
    cn.Connect(gDbPath);
    bool gaveUp = false;
    bool committed = false;
    BackgroundWork work(over, QStringLiteral("FolderDeleteProgress"),
                        QStringLiteral("Deleting the folder..."));
    work.setOnCancel([&] {
        gaveUp = true;
        cn.CNJET.Cancel();
    });
    try {
        work.run([&](BackgroundWork::Progress& progress) {
            ado::Transaction transaction(cn.CNJET);
            QSet<int64_t> chain;
            deleteFolder(cn, folderId, chain, progress);
            if (progress.cancelled())
                return false;
            transaction.Commit();
            committed = true;
            return true;
        });
    } catch (const AppError&) {
        // The statement's own error after a cancel only says it was ended.
        if (!gaveUp)
            throw;
    }
    // Once committed a late cancel has nothing to undo: the folder is gone.
    return committed;
}

} // namespace FolderTreeStore
