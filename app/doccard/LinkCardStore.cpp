#include "LinkCardStore.h"

#include "app/data/ConnectionGlobals.h"
#include "app/data/cDbConnect.h"
#include "app/foundation/ValueConversions.h"
#include "platform/ado/AdoConstants.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/Transaction.h"

namespace LinkCardStore {

namespace {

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

std::vector<TopicRow> TopicsOfLink(const Variant& linkId) {
    return readTopics(
        QStringLiteral("SELECT T_LINKS.LINK_ID, T_LINK_INDEX.KEY_ID, T_KEYS.KEY_NAME "
                       "FROM (T_LINK_INDEX INNER JOIN T_LINKS ON T_LINK_INDEX.LINK_ID = "
                       "T_LINKS.LINK_ID) INNER JOIN T_KEYS ON T_LINK_INDEX.KEY_ID = "
                       "T_KEYS.KEY_ID WHERE T_LINKS.LINK_ID=?"),
        {NzNumber(linkId)});
}

bool LinkExists(const Variant& linkId) {
    cDbConnect db;
    db.Connect(gDbPath);
    ado::Recordset rs = db.OpenSQLRS(QStringLiteral("SELECT LINK_ID FROM T_LINKS WHERE LINK_ID=?"),
                                     ado::adOpenForwardOnly, {NzNumber(linkId)});
    const bool found = !rs.Eof();
    db.CloseConnection();
    return found;
}

void SetTopics(const Variant& linkId, const std::set<int32_t>& wanted) {
    const Variant id = NzNumber(linkId);
    cDbConnect db;
    db.Connect(gDbPath);
    std::set<int32_t> stored;
    {
        ado::Recordset rs =
            db.OpenSQLRS(QStringLiteral("SELECT KEY_ID FROM T_LINK_INDEX WHERE LINK_ID=?"),
                         ado::adOpenForwardOnly, {id});
        for (; !rs.Eof(); rs.MoveNext())
            stored.insert(rs["KEY_ID"].Value().toInt());
    }
    ado::Transaction transaction(db.CNJET);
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
