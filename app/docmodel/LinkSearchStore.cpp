#include "LinkSearchStore.h"

#include "DocModelLog.h"

#include "LinkSearchSql.h"
#include "TrigramQuery.h"

#include "app/data/ConnectionGlobals.h"
#include "app/data/UpgradeSteps.h"
#include "app/data/cDbConnect.h"
#include "platform/ado/AdoConstants.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/RowReader.h"
#include "platform/ado/TextIndex.h"

#include <QElapsedTimer>

namespace LinkSearchStore {

namespace {

// Reads the cells as the engine gives them: no value made per text cell.
void read(cDbConnect& db, const QString& sql, const ado::Params& params,
          const std::function<void(const LinkSearchCells&)>& row) {
    ado::RowReader rows(db.CNJET, sql, params);
    const int id = rows.FieldIndex(QStringLiteral("LINK_ID"));
    const int folder = rows.FieldIndex(QStringLiteral("FOLDER_NAME"));
    const int name = rows.FieldIndex(QStringLiteral("NAME"));
    const int linkPath = rows.FieldIndex(QStringLiteral("PATH"));
    const int dateOpen = rows.FieldIndex(QStringLiteral("DATE_OPEN"));
    const int owner = rows.FieldIndex(QStringLiteral("USERNAME"));
    const int machine = rows.FieldIndex(QStringLiteral("MACHINE"));
    while (rows.Next())
        row({rows.Value(id), rows.Value(dateOpen), rows.Utf8(folder), rows.Utf8(name),
             rows.Utf8(linkPath), rows.Utf8(owner), rows.Utf8(machine)});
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

// The typed text's pieces between its wildcards ('*' and '"', any text).
QStringList literalPieces(const QString& typed) {
    return QString(typed).replace(u'"', u'*').split(u'*', Qt::SkipEmptyParts);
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
    // A text neither kind of index can look up needs no look-up.
    if (engine != ado::EngineKind::Server ||
        (!HasTrigramStretch(text.typed, ado::TextIndexKind::Folded) &&
         !HasTrigramStretch(text.typed, ado::TextIndexKind::Own)))
        return c;
    const ado::TextIndexKind kind = db.CNJET.TextIndexHeld(LinkTextIndex());
    if (kind == ado::TextIndexKind::None || !HasTrigramStretch(text.typed, kind))
        return c;
    QString column = QStringLiteral("CAST(T_LINKS.%1 AS TEXT)");
    QString like = QStringLiteral(" ILIKE ? ESCAPE '\\'");
    ado::Params pieces{Variant(text.pattern)};
    if (kind == ado::TextIndexKind::Folded) {
        // The server's indexes hold the columns' folded texts: the typed
        // pieces between its wildcards, folded alike, are found there in
        // turn wherever the search's case-blind LIKE finds them.
        const QString fold = QLatin1String(ado::kTextFold);
        column = fold + u'(' + column + u')';
        QStringList pattern;
        pieces.clear();
        for (const QString& piece : literalPieces(text.typed)) {
            pattern << fold + QStringLiteral("(?)");
            pieces.push_back(Variant(piece));
        }
        // In parentheses: an escape clause would bind to the first '%' alone.
        like = QStringLiteral(" LIKE ('%' || ") + pattern.join(QStringLiteral(" || '%' || ")) +
               QStringLiteral(" || '%')");
    }
    // Otherwise the columns' own trigrams serve the texts' case-blind LIKE,
    // which is what a LIKE on these columns compares.
    for (const QString& name : columns)
        c.add(column.arg(name) + like, pieces, QStringLiteral(" OR "));
    c.text = u'(' + c.text + u')';
    return c;
}

} // namespace

void Find(const ado::SqlCondition& where, bool withNote, const LinkTextSearch* text,
          const std::function<void(const LinkSearchCells&)>& row) {
    const QString base =
        (withNote ? GetLinkSearchSqlWithNote() : GetLinkSearchSql()) + QStringLiteral(" WHERE ");
    QElapsedTimer clock;
    clock.start();
    cDbConnect db;
    db.Connect(gDbPath);
    const qint64 connected = clock.elapsed();
    ado::SqlCondition narrowed = text ? narrowing(db, *text) : ado::SqlCondition();
    const qint64 looked = clock.elapsed();
    const bool plain = narrowed.empty();
    if (!plain)
        narrowed.add(where);
    read(db, base + (plain ? where.text : narrowed.text), plain ? where.params : narrowed.params,
         row);
    qCDebug(lcDocModel) << "search read: connected" << connected << "ms, narrowed" << looked
                        << "ms, rows in" << clock.elapsed() << "ms" << (plain ? "(plain)" : "");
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
