/*
 * Reads authors and topics and rewrites a link's topic set, with a connection of its own opened on
 * gDbPath for each call and closed after the last row or the commit. The readers copy every row
 * into a plain vector first, so callers never hold a recordset. SetTopics is the only writer and
 * runs its check, its comparison and its changes inside one transaction.
 */
#include "LinkCardStore.h"

#include "app/data/ConnectionGlobals.h"
#include "app/data/cDbConnect.h"
#include "app/foundation/ValueConversions.h"
#include "platform/ado/AdoConstants.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/Transaction.h"
#include "platform/core/AppError.h"

namespace LinkCardStore {

namespace {

// Serves both topic lists, so any query passed here must yield KEY_ID and KEY_NAME; other columns
// are ignored.
std::vector<TopicRow> readTopics(const QString& sql, const ado::Params& params) {
    cDbConnect db;
    db.Connect(gDbPath);
    std::vector<TopicRow> out;
    ado::Recordset rs = db.OpenSQLRS(sql, ado::adOpenForwardOnly, params);
    for (; !rs.Eof(); rs.MoveNext())
        out.push_back({rs["KEY_ID"].Value().toInt(), NzString(rs["KEY_NAME"].Value())});
    db.CloseConnection();
    return out;
}

} // namespace

std::vector<AuthorRow> Authors() {
    cDbConnect db;
    db.Connect(gDbPath);
    std::vector<AuthorRow> out;
    ado::Recordset rs = db.OpenSQLRS(QStringLiteral("SELECT * FROM T_AUTHORS ORDER BY auName"),
                                     ado::adOpenForwardOnly);
    for (; !rs.Eof(); rs.MoveNext())
        out.push_back({rs["auId"].Value(), NzString(rs["auName"].Value())});
    db.CloseConnection();
    return out;
}

std::vector<TopicRow> AllTopics() {
    return readTopics(QStringLiteral("SELECT * FROM T_KEYS ORDER BY KEY_NAME"), {});
}

// The inner joins drop index rows whose link or topic no longer exists; no order is asked for.
std::vector<TopicRow> TopicsOfLink(const Variant& linkId) {
    return readTopics(
        QStringLiteral("SELECT T_LINKS.LINK_ID, T_LINK_INDEX.KEY_ID, T_KEYS.KEY_NAME "
                       "FROM (T_LINK_INDEX INNER JOIN T_LINKS ON T_LINK_INDEX.LINK_ID = "
                       "T_LINKS.LINK_ID) INNER JOIN T_KEYS ON T_LINK_INDEX.KEY_ID = "
                       "T_KEYS.KEY_ID WHERE T_LINKS.LINK_ID=?"),
        {NzNumber(linkId)});
}

void SetTopics(const Variant& linkId, const std::set<int32_t>& wanted) {
    const Variant id = NzNumber(linkId);
    cDbConnect db;
    db.Connect(gDbPath);
    ado::Transaction transaction(db.CNJET);
    // Held to the end: no topic rows for a link deleted meanwhile.
    if (db.CNJET.Execute(QStringLiteral("UPDATE T_LINKS SET LINK_ID=LINK_ID WHERE LINK_ID=?"),
                         {id}) == 0)
        throw AppError(3021,
                       QStringLiteral("This link is no longer in the database; its topics were "
                                      "not stored."),
                       QStringLiteral("LinkCardStore.SetTopics"));
    // The inner block ends the recordset before the same connection starts writing topic rows.
    std::set<int32_t> stored;
    {
        ado::Recordset rs =
            db.OpenSQLRS(QStringLiteral("SELECT KEY_ID FROM T_LINK_INDEX WHERE LINK_ID=?"),
                         ado::adOpenForwardOnly, {id});
        for (; !rs.Eof(); rs.MoveNext())
            stored.insert(rs["KEY_ID"].Value().toInt());
    }
    // Only the difference is written: with 1, 2, 3 stored and 2, 3, 5 wanted, 5 is inserted, 1 is
    // deleted, and the rows of 2 and 3 stay untouched. An empty wanted set removes every topic.
    for (int32_t key : wanted)
        if (!stored.count(key))
            db.CNJET.Execute(
                QStringLiteral("INSERT INTO T_LINK_INDEX (LINK_ID, KEY_ID) VALUES (?, ?)"),
                {id, Variant(key)});
    for (int32_t key : stored)
        if (!wanted.count(key))
            db.CNJET.Execute(
                QStringLiteral("DELETE FROM T_LINK_INDEX WHERE LINK_ID=? AND KEY_ID=?"),
                {id, Variant(key)});
    transaction.Commit();
    db.CloseConnection();
}

} // namespace LinkCardStore
