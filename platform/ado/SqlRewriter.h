#pragma once

#include "ColumnTypes.h"
#include "SqlTokenizer.h"

#include <QString>

namespace ado {

// What differs between the engines a statement is rewritten for.
class SqlTarget {
public:
    virtual ~SqlTarget() = default;
    virtual QString quoteName(const QString& name) const;
    // The engine's name for a function of the program's SQL (upper case),
    // or an empty text to keep the name.
    virtual QString function(const QString& upperName) const = 0;
    // A column declaration for a type (without the name).
    virtual QString columnType(const ColumnType& type) const = 0;
    // The declaration of an identity column that is the table's key.
    virtual QString identityKey(const QString& constraintName) const = 0;
    // True when the identity column's declaration carries the primary key
    // itself, so a separate key constraint on it is dropped.
    virtual bool identityCarriesKey() const { return true; }
    virtual QString parameter(int number) const;
    // The program's EXACTTEXT(x): the text x compared code unit by code unit
    // (the engines' text columns compare without regard to case), as an
    // expression an index can be made on; %1 stands for x.
    virtual QString exactText() const { return QStringLiteral("%1"); }
    virtual QString textLike() const { return QStringLiteral("LIKE"); }
    // Written after a LIKE pattern that names no escape character.
    virtual QString likeEscape() const { return QString(); }
    // True when "A RIGHT JOIN B ON c" is better sent as "B LEFT JOIN A ON c":
    // an engine without hash joins scans B once for every row of A.
    virtual bool turnsRightJoins() const { return false; }
    // True when "DATEDIFF(unit, a, b) >= 0" and the like are better sent as
    // plain comparisons of b with a cut to the unit, which an index serves.
    virtual bool boundsDateDifferences() const { return false; }
};

enum class StatementKind {
    Select,
    Insert,
    Update,
    Delete,
    CreateTable,
    AlterTable,
    DropTable,
    CreateIndex,
    CreateView,
    Other
};

struct RewrittenSql {
    QString sql;
    int parameters = 0;
    StatementKind kind = StatementKind::Other;
    QString table;            // the table a CREATE/ALTER/DROP TABLE or CREATE INDEX names,
                              // or the view a CREATE VIEW names
    bool dropsColumn = false; // ALTER TABLE ... DROP COLUMN
    // The columns a CREATE TABLE or ALTER TABLE ... ADD declares, and those
    // an ALTER TABLE ... DROP COLUMN removes, as the statement names them.
    std::vector<std::pair<QString, ColumnType>> columns;
    std::vector<QString> droppedColumns;
    std::vector<QString> aliases; // names given after AS, as written
    // The indexes and named constraints a CREATE TABLE or CREATE INDEX makes, as written.
    std::vector<QString> indexes;
};

// Rewrites one statement of the program's SQL for an engine. Fails with the
// statement-syntax error for text after the end of the statement and for
// what the engine cannot do.
RewrittenSql rewriteSql(const QString& sql, SqlDialect dialect, const SqlTarget& target);

} // namespace ado
