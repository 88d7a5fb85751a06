#include "LinkSearchStore.h"

#include "DocModelLog.h"

#include "LinkListStore.h"
#include "LinkSearchSql.h"
#include "TrigramQuery.h"

#include "app/data/ConnectionGlobals.h"
#include "app/data/KeptRead.h"
#include "app/data/ReadAhead.h"
#include "app/data/UpgradeSteps.h"
#include "app/data/cDbConnect.h"
#include "platform/ado/AdoConstants.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/RowReader.h"
#include "platform/ado/TextIndex.h"

#include <QElapsedTimer>

#include <memory>

namespace LinkSearchStore {

namespace {

// The rows of a search's first page, read before the rest.
constexpr int kFirstPageRows = 200;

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

// The statement over the links a file's trigram index finds for the text,
// in the order it finds them: the first rows come before the index has found
// the last. The rows it keeps are a superset of those the LIKE keeps. Empty
// when the text is too short for the index or there is none.
ado::SqlCondition fileIndexed(cDbConnect& db, const LinkTextSearch& text, bool withNote,
                              const ado::SqlCondition& where) {
    const QString match = TrigramMatch(text.typed, searchedColumns(text));
    if (match.isEmpty() || !hasTextIndex(db))
        return {};
    ado::SqlCondition c{
        GetLinkSearchSqlOver(QStringLiteral("SELECT rowid AS FOUND_ID FROM %1 WHERE %1 MATCH ?")
                                 .arg(LinkTextIndex().name),
                             withNote) +
            QStringLiteral(" WHERE ") + where.text,
        {Variant(match)}};
    c.params.insert(c.params.end(), where.params.begin(), where.params.end());
    return c;
}

// A condition the server's substring index answers, put before the search's
// own: the rows it keeps are a superset of those the LIKE keeps. Empty when
// the text is too short for the index or there is none.
ado::SqlCondition narrowing(cDbConnect& db, const LinkTextSearch& text) {
    const QStringList columns = searchedColumns(text);
    const ado::EngineKind engine = db.CNJET.kind();
    ado::SqlCondition c;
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

std::function<ReadAhead::Next(LinkSearchCells&)> Open(const ado::SqlCondition& condition,
                                                      bool withNote, const LinkTextSearch* text) {
    QElapsedTimer clock;
    clock.start();
    auto src = std::make_unique<KeptRead>();
    src->db.Connect(gDbPath);
    // The rights are asked on the search's own session, which then goes
    // straight on with it.
    ado::SqlCondition where = condition;
    const ado::SqlCondition user = LinkListStore::SearchUserFilter(src->db.CNJET);
    if (!user.empty())
        where.add(user.text, user.params);
    const qint64 connected = clock.elapsed();
    ado::SqlCondition statement;
    if (text && src->db.CNJET.kind() == ado::EngineKind::File) {
        statement = fileIndexed(src->db, *text, withNote, where);
        // The index gives the links in key order, so each page of the links
        // is read once: a big cache would only be fresh memory to fill.
        if (!statement.empty())
            src->db.CNJET.ReadPagesInOrder();
    }
    bool plain = false;
    if (statement.empty()) {
        statement = text ? narrowing(src->db, *text) : ado::SqlCondition();
        plain = statement.empty();
        statement.add(where);
        statement.text = (plain ? (withNote ? GetLinkSearchSqlWithNote() : GetLinkSearchSql())
                                : GetLinkSearchSqlNarrowed(withNote)) +
                         QStringLiteral(" WHERE ") + statement.text;
    }
    const qint64 looked = clock.elapsed();
    // The server plans a narrowed statement for all its rows: no row comes
    // before the whole bitmap of both indexes is built. A page limited
    // alike comes at once; the whole statement follows on the read's thread
    // when the page was full, its rows already listed passed over by the list.
    ReadAhead::NextStatement rest;
    QString firstText = statement.text;
    if (!plain && src->db.CNJET.kind() == ado::EngineKind::Server) {
        firstText = FirstRowsOf(statement.text, kFirstPageRows);
        rest = [statement, sent = false](KeptRead& read, int64_t rowsBefore) mutable {
            if (sent || rowsBefore < kFirstPageRows)
                return false;
            sent = true;
            read.rows =
                std::make_unique<ado::RowReader>(read.db.CNJET, statement.text, statement.params);
            return true;
        };
    }
    // Reads the cells as the engine gives them: no value made per text cell.
    src->rows = std::make_unique<ado::RowReader>(src->db.CNJET, firstText, statement.params);
    const auto field = [&src](const char* name) {
        return src->rows->FieldIndex(QString::fromLatin1(name));
    };
    const struct {
        int id, folder, name, linkPath, dateOpen, owner, machine;
    } f{field("LINK_ID"),   field("FOLDER_NAME"), field("NAME"),   field("PATH"),
        field("DATE_OPEN"), field("USERNAME"),    field("MACHINE")};
    qCDebug(lcDocModel) << "search opened: connected" << connected << "ms, narrowed" << looked
                        << "ms, statement in" << clock.elapsed() << "ms"
                        << (plain ? "(plain)" : "");
    // Read on a thread of its own while the list shows the rows before.
    auto ahead = std::make_shared<ReadAhead>(
        std::move(src), RowBlock::Shape{2, 0, 5},
        [f](ado::RowReader& rows, RowBlock& block) {
            block.AddValue(rows.Value(f.id));
            block.AddValue(rows.Value(f.dateOpen));
            for (const int text : {f.folder, f.name, f.linkPath, f.owner, f.machine})
                block.AddText(rows.Utf8(text));
        },
        std::move(rest));
    return [ahead](LinkSearchCells& row) {
        const ReadAhead::Next next = ahead->TryNextRow();
        if (next != ReadAhead::Next::Row)
            return next;
        const RowBlock& block = ahead->Block();
        const int i = ahead->Row();
        row = {block.Value(i, 0), block.Value(i, 1), block.Text(i, 0), block.Text(i, 1),
               block.Text(i, 2),  block.Text(i, 3),  block.Text(i, 4)};
        return next;
    };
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
