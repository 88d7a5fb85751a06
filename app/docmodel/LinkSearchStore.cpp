#include "LinkSearchStore.h"

#include "LinkSearchSql.h"
#include "TrigramQuery.h"

#include "app/data/ConnectionGlobals.h"
#include "app/data/UpgradeSteps.h"
#include "app/data/cDbConnect.h"
#include "platform/ado/AdoConstants.h"
#include "platform/ado/Recordset.h"

namespace LinkSearchStore {

namespace {

std::vector<LinkSearchRow> read(cDbConnect& db, const QString& sql, const ado::Params& params) {
    ado::Recordset rs = db.OpenSQLRS(sql, ado::adOpenForwardOnly, params);
    const ado::Field id = rs["LINK_ID"];
    const ado::Field folder = rs["FOLDER_NAME"];
    const ado::Field name = rs["NAME"];
    const ado::Field linkPath = rs["PATH"];
    const ado::Field dateOpen = rs["DATE_OPEN"];
    const ado::Field owner = rs["USERNAME"];
    const ado::Field machine = rs["MACHINE"];
    std::vector<LinkSearchRow> rows;
    for (; !rs.Eof(); rs.MoveNext())
        rows.push_back({id.Value(), folder.Value(), name.Value(), linkPath.Value(),
                        dateOpen.Value(), owner.Value(), machine.Value()});
    return rows;
}

QStringList searchedColumns(const LinkTextSearch& text) {
    QStringList columns;
    if (text.names)
        columns << QStringLiteral("NAME");
    if (text.notes)
        columns << QStringLiteral("NOTE");
    return columns;
}

// Whether the upgrade made the file's index (it leaves a file without one
// when the engine has no trigram tokenizer).
bool hasTextIndex(cDbConnect& db) {
    ado::Recordset rs = db.OpenSQLRS(
        QStringLiteral("SELECT COUNT(*) AS N FROM sqlite_master WHERE type='table' AND name=?"),
        ado::adOpenForwardOnly, {Variant(LinkTextIndex().name)});
    return rs["N"].Value().toInt() > 0;
}

// A condition the engine's substring index answers, put before the search's
// own: the rows it keeps are a superset of those the LIKE keeps. Empty when
// the text is too short for the index or there is none.
ado::SqlCondition narrowing(cDbConnect& db, const LinkTextSearch& text) {
    const QStringList columns = searchedColumns(text);
    const ado::EngineKind engine = db.CNJET.kind();
    ado::SqlCondition c;
    if (engine == ado::EngineKind::File) {
        const QString match = TrigramMatch(text.typed, columns);
        if (!match.isEmpty() && hasTextIndex(db))
            c.add(QStringLiteral("T_LINKS.LINK_ID IN (SELECT rowid FROM %1 WHERE %1 MATCH ?)")
                      .arg(LinkTextIndex().name),
                  {Variant(match)});
        return c;
    }
    if (engine != ado::EngineKind::Server || !HasTrigramStretch(text.typed))
        return c;
    // The server's trigram indexes serve the texts' case-blind LIKE, which
    // is what a LIKE on these columns compares.
    for (const QString& column : columns)
        c.add(QStringLiteral("CAST(T_LINKS.%1 AS TEXT) ILIKE ? ESCAPE '\\'").arg(column),
              {Variant(text.pattern)}, QStringLiteral(" OR "));
    c.text = u'(' + c.text + u')';
    return c;
}

} // namespace

std::vector<LinkSearchRow> Find(const ado::SqlCondition& where, bool withNote,
                                const LinkTextSearch* text) {
    const QString base =
        (withNote ? GetLinkSearchSqlWithNote() : GetLinkSearchSql()) + QStringLiteral(" WHERE ");
    cDbConnect db;
    db.Connect(gDbPath);
    ado::SqlCondition narrowed = text ? narrowing(db, *text) : ado::SqlCondition();
    if (narrowed.empty())
        return read(db, base + where.text, where.params);
    narrowed.add(where);
    return read(db, base + narrowed.text, narrowed.params);
}

int DecimalScale(const QString& column) {
    cDbConnect db;
    db.Connect(gDbPath);
    ado::Recordset rs =
        db.OpenSQLRS(QStringLiteral("SELECT T_LINKS.%1 FROM T_LINKS WHERE 1=0").arg(column),
                     ado::adOpenForwardOnly);
    const ado::Field field = rs[column];
    const bool decimal = field.Type() == ado::adNumeric || field.Type() == ado::adCurrency;
    return decimal && field.NumericScale() <= 38 ? field.NumericScale() : -1;
}

} // namespace LinkSearchStore
