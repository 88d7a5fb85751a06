#pragma once

#include "ColumnTypes.h"
#include "SqlTokenizer.h"

#include <QString>

namespace ado {

// The operators of the program's SQL whose meaning neither engine has: `&`
// joins values of any type as texts, a Null side taken as an empty text;
// `+` joins two texts and adds anything else; `-` takes days from a date;
// `/` divides exactly; `Mod` and `\` work on whole numbers, `%` keeps the
// fraction; `^` raises to a power; a division by zero gives Null.
enum class DialectOperator { Join, Add, Sub, Mul, Div, IntDiv, Mod, Rem, Pow };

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
    // How an argument of a call of the program's SQL reaches the engine, with
    // %1 for the argument as written; an empty text keeps it as it is.
    virtual QString argument(const QString& upperName, int index, int count) const;
    // A value of any type as a text, %1 for the value: the branches of a
    // choice between a text and another type reach the engine so.
    virtual QString asText() const { return QStringLiteral("%1"); }
    // One of the dialect's operators, %1 and %2 for its operands; an empty
    // text keeps the engine's own.
    virtual QString binary(DialectOperator op) const;
    // -x for an x that is no number written out, %1 for x; an empty text
    // keeps the engine's own sign.
    virtual QString negate() const { return QString(); }
    // A text written out in the stored form of a date, %1 for it, where it
    // stands beside one of the dialect's operators: it is that date.
    virtual QString dateOperand() const { return QString(); }
    // A side of a comparison that gives a number (a number written out, a
    // product, a quotient, a numeric function), %1 for it: a text on the
    // other side that holds a number compares as that number.
    virtual QString numberComparand() const { return QString(); }
    // A value that stands where a truth is needed (a side of And or Or, what
    // Not or a WHERE takes), %1 for it: a number other than 0 is true.
    virtual QString truth() const { return QString(); }
    // A truth that stands as a value (a comparison in a select list), %1 for
    // it: -1 or 0, as a yes/no field holds.
    virtual QString truthValue() const { return QString(); }
    // The left side of a LIKE, %1 for it, when it is a name (a column) and
    // when it is another value; and the pattern after the latter. Empty
    // texts keep them as they are.
    virtual QString likeName() const { return QString(); }
    virtual QString likeValue() const { return QString(); }
    virtual QString likePattern() const { return QString(); }
    // True when a call of the function is sent as calls of two arguments
    // each, nested: f(a, f(b, c)).
    virtual bool nestsArguments(const QString&) const { return false; }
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
    int rowsAtMost = 0; // the outer SELECT's TOP n; 0 when it has none
};

// Rewrites one statement of the program's SQL for an engine. Fails with the
// statement-syntax error for text after the end of the statement and for
// what the engine cannot do.
RewrittenSql rewriteSql(const QString& sql, SqlDialect dialect, const SqlTarget& target);

} // namespace ado
