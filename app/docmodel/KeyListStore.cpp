/*
 * Reads the topic table and deletes links' topic rows. The functions that are handed a connection
 * neither begin nor commit a transaction, so their deletes stand or fall with the caller's other
 * changes.
 */
#include "KeyListStore.h"

#include "DbIds.h"

#include "app/data/ConnectionGlobals.h"
#include "app/data/cDbConnect.h"
#include "app/foundation/ValueConversions.h"
#include "platform/ado/AdoConstants.h"
#include "platform/ado/Recordset.h"

namespace KeyListStore {

std::vector<KeyTreeEntry> Topics() {
    cDbConnect cn;
    cn.Connect(gDbPath);
    ado::Recordset rs = cn.OpenTABLE(QStringLiteral("T_KEYS"), Variant(), ado::adOpenForwardOnly);
    std::vector<KeyTreeEntry> read;
    for (; !rs.Eof(); rs.MoveNext()) {
        KeyTreeEntry entry;
        // Kept as a Variant so that a null parent stays distinct from a number.
        entry.ParentKey = rs[QStringLiteral("ParentKey")].Value();
        entry.KEY_ID = RoundedId(rs[QStringLiteral("KEY_ID")].Value());
        entry.KEY_NAME = NzString(rs[QStringLiteral("KEY_NAME")].Value());
        read.push_back(std::move(entry));
    }
    return read;
}

void RemoveTopicsOfLink(const Variant& linkId) {
    cDbConnect cn;
    cn.Connect(gDbPath);
    RemoveTopicsOfLink(linkId, cn);
}

void RemoveTopicsOfLink(const Variant& linkId, cDbConnect& cn) {
    cn.CNJET.Execute(QStringLiteral("DELETE FROM T_LINK_INDEX WHERE LINK_ID=?"), {IdParam(linkId)});
}

// Must run before the folder's rows leave T_LINKS: the links are found through their FOLDER_ID,
// and afterwards the subquery would match none of them.
void RemoveTopicsOfFolderLinks(const Variant& folderId, cDbConnect& cn) {
    cn.CNJET.Execute(QStringLiteral("DELETE FROM T_LINK_INDEX WHERE LINK_ID IN "
                                    "(SELECT LINK_ID FROM T_LINKS WHERE FOLDER_ID=?)"),
                     {IdParam(folderId)});
}

} // namespace KeyListStore
