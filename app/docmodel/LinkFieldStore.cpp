/*
 * Changes or removes one T_LINKS row by its id, on a connection opened for each call. The two
 * writers share changeRow, which finds the row, lets a callback set its fields and then stores
 * them. DeleteLink uses SQL in a transaction instead, because it touches two tables.
 */
#include "LinkFieldStore.h"

#include "DbIds.h"
#include "KeyListStore.h"
#include "LinkListStore.h"

#include "app/data/ConnectionGlobals.h"
#include "app/data/cDbConnect.h"
#include "app/foundation/ValueConversions.h"
#include "platform/ado/AdoConstants.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/Transaction.h"

namespace LinkFieldStore {

namespace {

// Opens the link's row; `change` writes into it before it is stored. False
// when no row has the id.
template <class Change> bool changeRow(const Variant& linkId, Change change) {
    cDbConnect cn;
    cn.Connect(gDbPath);
    ado::Recordset rs = cn.OpenTABLE(QStringLiteral("T_LINKS"), QStringLiteral("LINK_ID=?"),
                                     ado::adOpenKeyset, ado::Params{IdParam(linkId)});
    if (rs.Eof())
        return false;
    // An error thrown by the callback skips Update, so its field changes are not stored by this
    // call.
    change(rs);
    rs.Update();
    return true;
}

} // namespace

bool WriteName(const Variant& linkId, const Variant& name) {
    return changeRow(linkId, [&](ado::Recordset& rs) { rs["NAME"] = ToDbValue(name, true); });
}

std::optional<LinkFieldsRow> WritePath(const Variant& linkId, const Variant& path) {
    struct Copy {
        const char* column;
        Variant LinkFieldsRow::*field;
    };
    // Pairs each column with the member that receives it; a further column to give back needs a
    // line here and a member in LinkFieldsRow.
    static constexpr Copy copies[] = {
        {"FOLDER_ID", &LinkFieldsRow::folderId}, {"NO", &LinkFieldsRow::no},
        {"NAME", &LinkFieldsRow::name},          {"DATE_OPEN", &LinkFieldsRow::dateOpen},
        {"UserName", &LinkFieldsRow::userName},  {"MACHINE", &LinkFieldsRow::machine},
        {"NOTE", &LinkFieldsRow::note},
    };
    LinkFieldsRow row;
    // The other columns are read from the same open row, which saves a second query. The row's own
    // MACHINE is passed on because the file's identity depends on which computer the path belongs
    // to.
    if (!changeRow(linkId, [&](ado::Recordset& rs) {
            LinkListStore::WriteLinkPath(rs, ToDbValue(path, true), rs["MACHINE"].Value());
            for (const Copy& c : copies)
                row.*c.field = rs[c.column].Value();
        }))
        return std::nullopt;
    return row;
}

bool DeleteLink(const Variant& linkId) {
    cDbConnect cn;
    cn.Connect(gDbPath);
    ado::Transaction transaction(cn.CNJET);
    // Topic rows go first, and the transaction keeps a failure in the second delete from leaving
    // the link without its topics.
    KeyListStore::RemoveTopicsOfLink(linkId, cn);
    const long removed =
        cn.CNJET.Execute(QStringLiteral("DELETE FROM T_LINKS WHERE LINK_ID=?"), {IdParam(linkId)});
    // Commits even when no link row matched, so topic rows stored under that id are removed
    // although the result is false.
    transaction.Commit();
    return removed > 0;
}

} // namespace LinkFieldStore
