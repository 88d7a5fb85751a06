#include "SqlRewriter.h"

#include "AdoConstants.h"
#include "AdoError.h"
#include "DateText.h"

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace ado {

QString SqlTarget::quoteName(const QString& name) const {
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

QString SqlTarget::parameter(int) const {
    return QStringLiteral("?");
}

QString SqlTarget::argument(const QString&, int, int) const {
    return QString();
}

QString SqlTarget::binary(DialectOperator) const {
    return QString();
}

namespace {

struct Tok {
    const Token* t;
    bool spaceBefore;
};

QString quoteText(const QString& value) {
    QString q = value;
    q.replace(u'\'', QStringLiteral("''"));
    return u'\'' + q + u'\'';
}

[[noreturn]] void unsupported(const QString& what) {
    raise(errCommandSyntax, QStringLiteral("Syntax error in the SQL statement: %1.").arg(what));
}

// Words after which an operand starts, and which no operand is made of.
bool isBoundaryWord(const Token& t) {
    static const char* const kWords[] = {
        "SELECT", "DISTINCT",   "ALL",        "TOP",       "FROM",   "WHERE",   "AND",     "OR",
        "NOT",    "LIKE",       "ILIKE",      "IN",        "IS",     "BETWEEN", "AS",      "ON",
        "JOIN",   "INNER",      "OUTER",      "FULL",      "CROSS",  "GROUP",   "BY",      "ORDER",
        "HAVING", "UNION",      "EXCEPT",     "INTERSECT", "ASC",    "DESC",    "EXISTS",  "ESCAPE",
        "WHEN",   "THEN",       "ELSE",       "END",       "SET",    "VALUES",  "INTO",    "LIMIT",
        "OFFSET", "USING",      "OVER",       "PARTITION", "FILTER", "COLLATE", "DEFAULT", "NULLS",
        "WITH",   "ANY",        "SOME",       "ROWS",      "RANGE",  "PRIMARY", "KEY",     "UNIQUE",
        "CHECK",  "CONSTRAINT", "REFERENCES", "PERCENT",   "UPDATE", "DELETE",  "INSERT",  "TABLE",
        "INDEX",  "LEFT",       "RIGHT",      "MOD",       "CASE",   "UESCAPE",
    };
    if (t.kind != TokenKind::Word)
        return false;
    for (const char* w : kWords)
        if (t.is(w))
            return true;
    return false;
}

// The binding of an operator between two operands, tightest highest; 0 for
// a token that is none.
int precedence(const Token& t) {
    if (t.kind == TokenKind::Word)
        return t.is("MOD") ? 3 : 0;
    if (t.kind != TokenKind::Symbol)
        return 0;
    if (t.is("^"))
        return 6;
    if (t.is("*") || t.is("/") || t.is("%"))
        return 5;
    if (t.is("\\"))
        return 4;
    if (t.is("+") || t.is("-"))
        return 2;
    if (t.is("&") || t.is("||"))
        return 1;
    return 0;
}

std::optional<DialectOperator> dialectOperator(const Token& t) {
    static const std::pair<const char*, DialectOperator> kOperators[] = {
        {"&", DialectOperator::Join},  {"+", DialectOperator::Add}, {"-", DialectOperator::Sub},
        {"*", DialectOperator::Mul},   {"/", DialectOperator::Div}, {"\\", DialectOperator::IntDiv},
        {"MOD", DialectOperator::Mod}, {"%", DialectOperator::Rem}, {"^", DialectOperator::Pow},
    };
    for (const auto& [text, op] : kOperators)
        if (t.is(text))
            return op;
    return std::nullopt;
}

bool isComparison(const Token& t) {
    if (t.kind != TokenKind::Symbol)
        return false;
    for (const char* s : {"=", "<>", "<", ">", "<=", ">=", "!=", "=="})
        if (t.is(s))
            return true;
    return false;
}

// A word that makes the parenthesis after it a call's: a name, or Left,
// Right and Mod, which are also keywords.
bool namesCall(const Token& t) {
    return t.kind == TokenKind::Word &&
           (!isBoundaryWord(t) || t.is("LEFT") || t.is("RIGHT") || t.is("MOD"));
}

// Functions whose value is a number whatever they are given.
bool givesNumber(const QString& upper) {
    static const char* const kNames[] = {
        "LEN",  "LENGTH", "ABS",    "ROUND",  "FLOOR", "CEILING", "CEIL",
        "SIGN", "MOD",    "TRUNC",  "POWER",  "SQRT",  "YEAR",    "MONTH",
        "DAY",  "HOUR",   "MINUTE", "SECOND", "CLNG",  "CINT",    "CDBL",
        "CSNG", "VAL",    "INSTR",  "COUNT",  "SUM",   "AVG",     "DATEDIFF",
    };
    for (const char* n : kNames)
        if (upper == QLatin1String(n))
            return true;
    return false;
}

class Rewriter {
public:
    Rewriter(const QString& sql, SqlDialect dialect, const SqlTarget& target)
        : m_dialect(dialect), m_target(target), m_all(tokenize(sql, dialect)) {
        bool space = false;
        for (const Token& t : m_all) {
            if (t.isBlank()) {
                space = true;
                continue;
            }
            m_toks.push_back({&t, space});
            space = false;
        }
        // A statement may end in semicolons; anything after one is refused.
        while (!m_toks.empty() && m_toks.back().t->is(";"))
            m_toks.pop_back();
        for (const Tok& t : m_toks)
            if (t.t->is(";"))
                raise(errCommandSyntax,
                      QStringLiteral("Characters found after end of SQL statement."));
    }

    RewrittenSql run() {
        RewrittenSql r;
        m_result = &r;
        const size_t n = m_toks.size();
        if (n == 0)
            raise(errCommandSyntax, QStringLiteral("Invalid SQL statement; expected "
                                                   "'DELETE', 'INSERT', 'SELECT' or "
                                                   "'UPDATE'."));
        const Token& first = *m_toks[0].t;
        // Conditions stand in statements that read or change rows, not in DDL.
        m_rowStatement = first.is("SELECT") || first.is("INSERT") || first.is("UPDATE") ||
                         first.is("DELETE") || first.is("WITH") || first.is("(");
        if (first.is("SELECT") && m_target.turnsRightJoins() && !selectsStar())
            turnRightJoins();
        if (first.is("SELECT"))
            r.kind = StatementKind::Select;
        else if (first.is("INSERT"))
            r.kind = StatementKind::Insert;
        else if (first.is("UPDATE"))
            r.kind = StatementKind::Update;
        else if (first.is("DELETE"))
            r.kind = StatementKind::Delete;

        if (first.is("CREATE") && n > 2 && m_toks[1].t->is("TABLE")) {
            r.kind = StatementKind::CreateTable;
            r.table = nameOf(2);
            createTable(r.table);
        } else if (first.is("ALTER") && n > 3 && m_toks[1].t->is("TABLE")) {
            r.kind = StatementKind::AlterTable;
            r.table = nameOf(2);
            alterTable(r.table, &r.dropsColumn);
        } else if (first.is("DROP") && n > 2 && m_toks[1].t->is("TABLE")) {
            r.kind = StatementKind::DropTable;
            r.table = nameOf(2);
            emitRange(0, n);
        } else if (first.is("CREATE") && n > 4 && createsIndex()) {
            // CREATE [UNIQUE] INDEX name ON table ...
            const size_t name = m_toks[1].t->is("UNIQUE") ? 3 : 2;
            r.kind = StatementKind::CreateIndex;
            r.indexes.push_back(nameOf(name));
            if (name + 2 < n && m_toks[name + 1].t->is("ON"))
                r.table = nameOf(name + 2);
            emitRange(0, n);
        } else if (first.is("CREATE") && n > 2 && m_toks[1].t->is("VIEW")) {
            r.kind = StatementKind::CreateView;
            r.table = nameOf(2);
            emitRange(0, n);
        } else {
            emitRange(0, n);
        }
        r.sql = m_out;
        r.parameters = m_params;
        return r;
    }

private:
    // A "*" in a select list, the outer one or a derived table's: the columns
    // would follow the order of the tables.
    bool selectsStar() const {
        int depth = 0;
        for (size_t i = 0; i < m_toks.size(); ++i) {
            const Token& t = *m_toks[i].t;
            if (t.is("("))
                ++depth;
            else if (t.is(")"))
                --depth;
            else if (t.is("*") && (depth == 0 || startsSelectItem(i)))
                return true;
        }
        return false;
    }

    // True when the token at i (i > 0) stands where a select-list item may:
    // after SELECT, DISTINCT, ALL, TOP n [PERCENT], a comma, or "table.".
    bool startsSelectItem(size_t i) const {
        const Token& before = *at(i - 1);
        for (const char* w : {"SELECT", "DISTINCT", "ALL", "PERCENT", ",", "."})
            if (before.is(w))
                return true;
        return before.kind == TokenKind::Number && i > 1 && at(i - 2)->is("TOP");
    }

    bool isName(size_t i) const {
        const Token* t = at(i);
        return t && (t->kind == TokenKind::QuotedName ||
                     (t->kind == TokenKind::Word && !isJoinWord(*t) && !t->is("AS") &&
                      !t->is("ON") && !t->is("FROM")));
    }

    static bool isJoinWord(const Token& t) {
        for (const char* w : {"JOIN", "LEFT", "RIGHT", "INNER", "OUTER", "FULL", "CROSS"})
            if (t.is(w))
                return true;
        return false;
    }

    // The end (exclusive) of "name [[AS] alias]" starting at i; 0 when there is none.
    size_t tableRefEnd(size_t i) const {
        if (!isName(i))
            return 0;
        if (at(i + 1) && at(i + 1)->is("AS"))
            return isName(i + 2) ? i + 3 : 0;
        return isName(i + 1) ? i + 2 : i + 1;
    }

    // "A RIGHT [OUTER] JOIN B ON c", with A a table that opens its FROM list
    // or parenthesis, becomes "B LEFT [OUTER] JOIN A ON c": the same rows.
    void turnRightJoins() {
        for (size_t i = 1; i + 1 < m_toks.size(); ++i) {
            if (!at(i)->is("RIGHT"))
                continue;
            const size_t join = at(i + 1)->is("OUTER") ? i + 2 : i + 1;
            if (!at(join) || !at(join)->is("JOIN"))
                continue;
            // The left table: one to three tokens that follow FROM, "(" or ",".
            size_t left = SIZE_MAX;
            for (size_t len = 1; len <= 3 && len < i && left == SIZE_MAX; ++len) {
                const Token& before = *at(i - len - 1);
                if ((before.is("FROM") || before.is("(") || before.is(",")) &&
                    tableRefEnd(i - len) == i)
                    left = i - len;
            }
            const size_t rightEnd = tableRefEnd(join + 1);
            if (left == SIZE_MAX || rightEnd == 0 || !at(rightEnd) || !at(rightEnd)->is("ON"))
                continue;
            m_extra.push_back(Token{TokenKind::Word, QStringLiteral("LEFT"), QString()});
            std::vector<Tok> turned(m_toks.begin() + long(join + 1),
                                    m_toks.begin() + long(rightEnd));
            turned.push_back({&m_extra.back(), true});
            turned.insert(turned.end(), m_toks.begin() + long(i + 1),
                          m_toks.begin() + long(join + 1));
            turned.insert(turned.end(), m_toks.begin() + long(left), m_toks.begin() + long(i));
            for (Tok& t : turned)
                t.spaceBefore = true;
            std::copy(turned.begin(), turned.end(), m_toks.begin() + long(left));
        }
    }

    bool createsIndex() const {
        return m_toks[1].t->is("INDEX") || (m_toks[1].t->is("UNIQUE") && m_toks[2].t->is("INDEX"));
    }

    QString nameOf(size_t i) const {
        if (i >= m_toks.size())
            unsupported(QStringLiteral("missing table name"));
        const Token& t = *m_toks[i].t;
        if (t.kind != TokenKind::Word && t.kind != TokenKind::QuotedName &&
            t.kind != TokenKind::DoubleQuoted)
            unsupported(QStringLiteral("table name expected"));
        return t.value;
    }

    void put(const QString& text, bool space) {
        if (text.isEmpty())
            return;
        if ((space || joins(m_out, text.front())) && !m_out.isEmpty())
            m_out += u' ';
        m_out += text;
    }

    // Whether a token that starts with c, written right after out, would be
    // read together with out's last token: two names or numbers run into one,
    // two operators into one or into a comment ("-" and "-1" into "--1"), a
    // quote after a quote, a prefix letter or U& into a text or name of
    // another form ("'a''b'", "E'...'", "U&\"...\""), a dot into a number.
    // The input had a token boundary there; the output keeps one.
    static bool joins(const QString& out, QChar c) {
        if (out.isEmpty())
            return false;
        const QChar last = out.back();
        const auto isNameChar = [](QChar ch) {
            return ch.isLetterOrNumber() || ch == u'_' || ch == u'@' || ch == u'$';
        };
        const auto isOperator = [](QChar ch) {
            return QStringView(u"-+*/<>=!|&~^%:#\\").contains(ch);
        };
        const auto isQuote = [](QChar ch) { return QStringView(u"'\"`[]").contains(ch); };
        if (isNameChar(last) && (isNameChar(c) || isQuote(c)))
            return true;
        if (isOperator(last) && (isOperator(c) || (last == u'&' && isQuote(c))))
            return true;
        if (isQuote(last) && isQuote(c))
            return true;
        // "1." and "5" into "1.5", "?" and "1" into "?1", "1e" and "-1" into "1e-1".
        if (((last == u'.' || last == u'?') && c.isDigit()) || (last.isDigit() && c == u'.'))
            return true;
        return (last == u'e' || last == u'E') && (c == u'+' || c == u'-');
    }

    const Token* at(size_t i) const { return i < m_toks.size() ? m_toks[i].t : nullptr; }

    // Index of the token that closes the parenthesis opened at i.
    size_t closing(size_t i, size_t end) const {
        int depth = 0;
        for (size_t k = i; k < end; ++k) {
            if (m_toks[k].t->is("("))
                ++depth;
            else if (m_toks[k].t->is(")") && --depth == 0)
                return k;
        }
        unsupported(QStringLiteral("unbalanced parentheses"));
    }

    // "DATEDIFF(unit, a, b) op 0" at i, as a plain comparison of b: the
    // difference counts the unit's boundaries, so it is >= 0 exactly when b
    // is at or after a cut to the unit. False (nothing written) for units,
    // operators and neighbours that do not allow it.
    bool dateBound(size_t i, size_t end) {
        static const std::array<std::pair<const char*, const char*>, 9> kUnits{{
            {"minute", "minute"},
            {"mi", "minute"},
            {"n", "minute"},
            {"hour", "hour"},
            {"day", "day"},
            {"dd", "day"},
            {"d", "day"},
            {"month", "month"},
            {"year", "year"},
        }};
        const Token* unitTok = at(i + 2);
        if (!unitTok || !at(i + 3) || !at(i + 3)->is(",") ||
            (unitTok->kind != TokenKind::Word && !unitTok->isText()))
            return false;
        const QString unitName = unitTok->isText() ? unitTok->value : unitTok->text;
        const char* unit = nullptr;
        for (const auto& [name, cut] : kUnits)
            if (unitName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                unit = cut;
        const size_t close = closing(i + 1, end);
        if (!unit)
            return false;
        const Token* op = at(close + 1);
        const Token* zero = at(close + 2);
        if (close + 2 >= end || !op || !zero || zero->kind != TokenKind::Number ||
            zero->text != QLatin1String("0"))
            return false;
        // Nothing that binds tighter than the comparison may touch it.
        const Token* before = i > 0 ? at(i - 1) : nullptr;
        const Token* after = close + 3 < end ? at(close + 3) : nullptr;
        const auto oneOf = [](const Token* t, std::initializer_list<const char*> words) {
            for (const char* w : words)
                if (t->is(w))
                    return true;
            return false;
        };
        if (before && !oneOf(before, {"(", ",", "AND", "OR", "NOT", "WHERE", "ON", "HAVING", "WHEN",
                                      "THEN", "ELSE"}))
            return false;
        if (after && !oneOf(after, {")", ",", "AND", "OR", "THEN", "WHEN", "ELSE", "END", "ORDER",
                                    "GROUP", "HAVING", "UNION", "LIMIT"}))
            return false;
        // The two dates: top-level commas split the arguments.
        std::vector<size_t> commas;
        int depth = 0;
        for (size_t k = i + 2; k < close; ++k) {
            if (at(k)->is("("))
                ++depth;
            else if (at(k)->is(")"))
                --depth;
            else if (depth == 0 && at(k)->is(","))
                commas.push_back(k);
        }
        if (commas.size() != 2 || commas[0] != i + 3 || commas[1] + 1 >= close ||
            commas[1] == commas[0] + 1)
            return false;
        // diff >= 0: b >= cut(a); > 0: b >= cut(a) + 1 unit; and so on.
        struct Bound {
            const char* op;
            const char* compare;
            bool nextUnit;
        };
        static const Bound kBounds[] = {
            {">=", ">=", false}, {">", ">=", true}, {"<=", "<", true}, {"<", "<", false}};
        const Bound* bound = nullptr;
        for (const Bound& b : kBounds)
            if (op->is(b.op))
                bound = &b;
        if (!bound)
            return false;
        const QString cut = QString::fromLatin1(unit);
        put(QStringLiteral("("), m_toks[i].spaceBefore);
        // Both read as the program reads dates: a column of numbers or texts
        // too. The server inlines the function of a date column, whose index
        // then serves.
        put(QStringLiteral("tb_todate(") + rewritten(commas[1] + 1, close) + u')', true);
        put(QString::fromLatin1(bound->compare) + QStringLiteral(" date_trunc('") + cut +
                QStringLiteral("', tb_todate(") + rewritten(commas[0] + 1, commas[1]) +
                QStringLiteral("))"),
            true);
        if (bound->nextUnit)
            put(QStringLiteral("+ interval '1 ") + cut + QStringLiteral("'"), true);
        put(QStringLiteral(")"), false);
        return true;
    }

    // ---- operands and the dialect's operators ----------------------------

    // The end of "name[.name...]" at k.
    size_t qualifiedEnd(size_t k, size_t end) const {
        size_t e = k + 1;
        while (e + 1 < end && at(e)->is(".") &&
               (at(e + 1)->kind == TokenKind::Word || at(e + 1)->kind == TokenKind::QuotedName ||
                at(e + 1)->is("*")))
            e += 2;
        return e;
    }

    // The end of the CASE ... END at k; 0 when it does not end before end.
    size_t caseEnd(size_t k, size_t end) const {
        int nested = 0, parens = 0;
        for (size_t j = k; j < end; ++j) {
            if (at(j)->is("("))
                ++parens;
            else if (at(j)->is(")"))
                --parens;
            else if (parens == 0 && at(j)->is("CASE"))
                ++nested;
            else if (parens == 0 && at(j)->is("END") && --nested == 0)
                return j + 1;
        }
        return 0;
    }

    // The end of the operand that starts at k (signs, then a name, a
    // literal, a call, a parenthesis or a CASE); 0 when none starts there.
    size_t operandEnd(size_t k, size_t end) const {
        while (k < end && (at(k)->is("-") || at(k)->is("+")))
            ++k;
        if (k >= end)
            return 0;
        const Token& t = *at(k);
        const bool call = k + 1 < end && at(k + 1)->is("(");
        switch (t.kind) {
        case TokenKind::Symbol:
            return t.is("(") ? closing(k, end) + 1 : 0;
        case TokenKind::Word:
            if (t.is("CASE"))
                return caseEnd(k, end);
            if (call && (t.is("LEFT") || t.is("RIGHT") || t.is("MOD")))
                return closing(k + 1, end) + 1;
            if (isBoundaryWord(t))
                return 0;
            if (call)
                return closing(k + 1, end) + 1;
            // A typed literal: DATE '2024-01-31'.
            if (k + 1 < end && at(k + 1)->isText())
                return k + 2;
            return qualifiedEnd(k, end);
        case TokenKind::QuotedName:
            return qualifiedEnd(k, end);
        case TokenKind::Space:
        case TokenKind::Comment:
            return 0;
        default:
            return k + 1;
        }
    }

    // Whether an operand may start at i: first in the range, or after what
    // ends none (a parenthesis, a comma, a comparison, a keyword, TOP n).
    bool startsOperand(size_t i, size_t begin) const {
        if (i == begin)
            return true;
        const Token& before = *at(i - 1);
        if (before.kind == TokenKind::Word) {
            // "f(" opens a call's arguments, "IN (" an operand.
            if (at(i)->is("("))
                return !namesCall(before);
            return isBoundaryWord(before) && !before.is("END");
        }
        if (before.kind == TokenKind::Number)
            return i >= 2 && at(i - 2)->is("TOP");
        if (before.is("(") || before.is(",") || isComparison(before))
            return true;
        return false;
    }

    struct Operand {
        size_t begin = 0, end = 0; // a single operand's tokens
        size_t op = SIZE_MAX;      // else the operator between lhs and rhs
        int lhs = -1, rhs = -1;
    };

    // Reads operands joined by operators binding at least minPrecedence,
    // from k on; the index of the tree's root, -1 when no operand starts at k.
    int readOperands(std::vector<Operand>& tree, size_t& k, size_t end, int minPrecedence) const {
        const size_t first = operandEnd(k, end);
        if (first == 0)
            return -1;
        tree.push_back({k, first});
        int lhs = int(tree.size()) - 1;
        k = first;
        while (k < end) {
            const int p = precedence(*at(k));
            if (p == 0 || p < minPrecedence)
                break;
            size_t next = k + 1;
            const int rhs = readOperands(tree, next, end, p + 1);
            if (rhs < 0)
                break;
            tree.push_back({0, 0, k, lhs, rhs});
            lhs = int(tree.size()) - 1;
            k = next;
        }
        return lhs;
    }

    // The tokens [begin, end) as the engine receives them, by themselves.
    QString rewritten(size_t begin, size_t end) {
        QString outer;
        outer.swap(m_out);
        emitRange(begin, end);
        QString inner = m_out.trimmed();
        m_out.swap(outer);
        return inner;
    }

    // The signs an operand starts with: the first token after them, and
    // whether they negate it.
    std::pair<size_t, bool> signs(size_t b, size_t e) const {
        bool negative = false;
        while (b < e && (at(b)->is("-") || at(b)->is("+"))) {
            negative = negative != at(b)->is("-");
            ++b;
        }
        return {b, negative};
    }

    // The engine's form of the operator token t, or empty for its own.
    // DDL keeps the engines' own arithmetic (SET STATISTICS -1): there
    // only the operators the engines lack are written anew.
    QString binaryForm(const Token& t) const {
        const auto op = dialectOperator(t);
        if (!op ||
            (!m_rowStatement && *op != DialectOperator::Join && *op != DialectOperator::Add &&
             *op != DialectOperator::Mod && *op != DialectOperator::IntDiv))
            return QString();
        return m_target.binary(*op);
    }

    // A sign before what is no number written out: the dialect's -x.
    bool signsValue(size_t b, size_t e) const {
        const auto [first, negative] = signs(b, e);
        return m_rowStatement && first != b &&
               !(first + 1 == e && at(first)->kind == TokenKind::Number) &&
               !m_target.negate().isEmpty();
    }

    // A text or #date# written out in the stored form of a date.
    std::optional<QString> writtenDate(size_t b, size_t e) const {
        if (e != b + 1)
            return std::nullopt;
        const Token& t = *at(b);
        QDate d;
        QTime tm;
        if (t.kind == TokenKind::Date && DateText::parseLiteral(t.value, &d, &tm))
            return DateText::canonical(d, tm);
        if (t.isText() && DateText::isCanonical(t.value))
            return t.value;
        return std::nullopt;
    }

    // One operand: a minus before what is no number written out as the
    // dialect's -x; a plus stays.
    QString rewrittenOperand(size_t b, size_t e, bool besideOperator) {
        if (!signsValue(b, e)) {
            const auto date = besideOperator ? writtenDate(b, e) : std::nullopt;
            if (date && !m_target.dateOperand().isEmpty())
                return m_target.dateOperand().arg(quoteText(*date));
            return rewritten(b, e);
        }
        const QString value = rewrittenOperand(b + 1, e, besideOperator);
        if (at(b)->is("+"))
            return QStringLiteral("+") + value;
        return m_target.negate().arg(value);
    }

    QString rewritten(const std::vector<Operand>& tree, int n) {
        const Operand& o = tree[size_t(n)];
        if (o.op == SIZE_MAX)
            return rewrittenOperand(o.begin, o.end, tree.size() > 1);
        const QString lhs = rewritten(tree, o.lhs);
        const QString rhs = rewritten(tree, o.rhs);
        const QString form = binaryForm(*at(o.op));
        if (!form.isEmpty())
            return form.arg(lhs, rhs);
        // The engine's own operator reads its operands as the engine always did.
        return lhs + u' ' + at(o.op)->text + u' ' + rhs;
    }

    // Whether an operand gives a number whatever its values: a number
    // written out, a product, quotient, power or remainder, a numeric
    // function, or such a thing in parentheses or with a sign.
    bool givesNumber(const std::vector<Operand>& tree, int n) const {
        const Operand& o = tree[size_t(n)];
        if (o.op != SIZE_MAX) {
            const auto op = dialectOperator(*at(o.op));
            return op && *op != DialectOperator::Join && *op != DialectOperator::Add &&
                   *op != DialectOperator::Sub;
        }
        const auto [b, negative] = signs(o.begin, o.end);
        // -x is a number, x of any kind.
        if (negative && !m_target.negate().isEmpty())
            return true;
        if (b + 1 == o.end)
            return at(b)->kind == TokenKind::Number;
        if (at(b)->kind == TokenKind::Word && at(b + 1)->is("(") &&
            closing(b + 1, o.end) + 1 == o.end)
            return ::ado::givesNumber(at(b)->text.toUpper());
        if (at(b)->is("(") && closing(b, o.end) + 1 == o.end) {
            std::vector<Operand> inner;
            size_t k = b + 1;
            const int root = readOperands(inner, k, o.end - 1, 1);
            return root >= 0 && k == o.end - 1 && givesNumber(inner, root);
        }
        return false;
    }

    // The nearest token before i on i's own level (past what parentheses and
    // CASE ... END hold) for which stop is true; SIZE_MAX when the level
    // opens or the statement starts first.
    template <typename Stop> size_t backOnLevel(size_t i, Stop stop) const {
        int depth = 0, cases = 0;
        for (size_t k = i; k-- > 0;) {
            const Token& t = *at(k);
            if (t.is(")")) {
                ++depth;
            } else if (t.is("(")) {
                if (--depth < 0)
                    return SIZE_MAX;
            } else if (depth == 0 && t.is("END")) {
                ++cases;
            } else if (depth == 0 && cases > 0) {
                cases -= t.is("CASE") ? 1 : 0;
            } else if (depth == 0 && stop(k)) {
                return k;
            }
        }
        return SIZE_MAX;
    }

    // The AND at i is the one of a BETWEEN: the operand before it follows BETWEEN.
    bool betweenAnd(size_t i) const {
        const size_t k = backOnLevel(i, [this](size_t j) {
            const Token& t = *at(j);
            // Mod is an operator, Left( and Right( calls: the operand goes on.
            if (t.is("MOD") || ((t.is("LEFT") || t.is("RIGHT")) && at(j + 1)->is("(")))
                return false;
            return isBoundaryWord(t) || isComparison(t) || t.is(",");
        });
        return k != SIZE_MAX && at(k)->is("BETWEEN");
    }

    // Whether the WHEN at i belongs to a CASE of conditions (CASE WHEN c THEN
    // ...) rather than one that compares a value (CASE x WHEN 1 THEN ...).
    bool searchedCase(size_t i) const {
        const size_t k = backOnLevel(i, [this](size_t j) { return at(j)->is("CASE"); });
        return k != SIZE_MAX && at(k + 1)->is("WHEN");
    }

    // Whether the operand [i, k) stands alone where a truth is needed: after
    // AND, OR, NOT, WHERE, HAVING or ON, before AND, OR, the end or a clause.
    bool standsForTruth(const std::vector<Operand>& tree, int root, size_t i, size_t k) const {
        if (i == 0)
            return false;
        const Token& before = *at(i - 1);
        const Token* after = at(k);
        // Nothing compares it: it is a whole side.
        const auto compares = [this](const Token& t, size_t at) {
            if (t.is("NOT"))
                return at + 1 < m_toks.size() &&
                       (this->at(at + 1)->is("LIKE") || this->at(at + 1)->is("ILIKE") ||
                        this->at(at + 1)->is("IN") || this->at(at + 1)->is("BETWEEN"));
            return isComparison(t) || t.is("IS") || t.is("LIKE") || t.is("ILIKE") || t.is("IN") ||
                   t.is("BETWEEN") || t.is("ESCAPE");
        };
        if ((compares(before, i - 1) && !before.is("NOT")) || (after && compares(*after, k)) ||
            (before.is("NOT") && i > 1 && at(i - 2)->is("IS")) ||
            (before.is("AND") && betweenAnd(i - 1)))
            return false;
        // A side of AND, OR or NOT.
        bool logical = before.is("OR") || (after && after->is("OR"));
        if (before.is("AND"))
            logical = logical || !betweenAnd(i - 1);
        if (after && after->is("AND"))
            logical = logical || !betweenAnd(k);
        if (before.is("NOT"))
            logical = logical || !(i > 1 && at(i - 2)->is("IS"));
        // The whole condition of a WHERE, HAVING, ON or CASE WHEN.
        if (!logical && (before.is("WHERE") || before.is("HAVING") || before.is("ON") ||
                         (before.is("WHEN") && searchedCase(i - 1)))) {
            logical = !after;
            for (const char* w : {")", "ORDER", "GROUP", "HAVING", "UNION", "EXCEPT", "INTERSECT",
                                  "LIMIT", "THEN", "WHERE"})
                logical = logical || after->is(w);
        }
        if (!logical)
            return false;
        const Operand& o = tree[size_t(root)];
        if (o.op != SIZE_MAX)
            return true;
        const size_t b = signs(o.begin, o.end).first;
        if (at(b)->is("(") && closing(b, o.end) + 1 == o.end)
            return !conditionAtTop(b + 1, o.end - 1);
        return true;
    }

    // Operands joined by operators from i on, written anew when one of the
    // dialect's operators the engine lacks joins them, or when the whole
    // stands for a number compared or for a truth; the end of what was
    // written, else 0 and nothing written.
    size_t emitOperators(size_t i, size_t end) {
        if (m_plainAt == i) {
            m_plainAt = SIZE_MAX;
            return 0;
        }
        // A call's parentheses hold its arguments, not an operand.
        if (i > 0 && at(i)->is("(") && namesCall(*at(i - 1)))
            return 0;
        std::vector<Operand> tree;
        size_t k = i;
        const int root = readOperands(tree, k, end, 1);
        if (root < 0)
            return 0;
        const bool lacking = std::any_of(tree.begin(), tree.end(), [this](const Operand& o) {
            if (o.op == SIZE_MAX)
                return signsValue(o.begin, o.end);
            return !binaryForm(*at(o.op)).isEmpty();
        });
        // An operand an operator joins to more is written with the whole.
        const bool part =
            (at(k) && precedence(*at(k)) > 0) || (i > 0 && precedence(*at(i - 1)) > 0);
        // A side of a comparison or of a BETWEEN (IN compares by the left side's type).
        const auto comparesAt = [this](size_t j) {
            return isComparison(*at(j)) || at(j)->is("BETWEEN") ||
                   (at(j)->is("AND") && betweenAnd(j));
        };
        const bool compared = (at(k) && comparesAt(k)) || (i > 0 && comparesAt(i - 1));
        const bool liked = at(k) && (at(k)->is("LIKE") ||
                                     (at(k)->is("NOT") && at(k + 1) && at(k + 1)->is("LIKE")));
        const bool name = tree.size() == 1 && isName(i) && qualifiedEnd(i, k) == k &&
                          !(at(i + 1) && at(i + 1)->is("("));
        QString form = QStringLiteral("%1");
        if (!part && m_rowStatement && compared && !m_target.numberComparand().isEmpty() &&
            givesNumber(tree, root))
            form = m_target.numberComparand();
        else if (!part && m_rowStatement && !m_target.truth().isEmpty() &&
                 standsForTruth(tree, root, i, k))
            form = m_target.truth();
        else if (!part && m_rowStatement && liked &&
                 !(name ? m_target.likeName() : m_target.likeValue()).isEmpty()) {
            form = name ? m_target.likeName() : m_target.likeValue();
            if (!name)
                m_loweredLikes.insert(at(k)->is("NOT") ? k + 1 : k);
        }
        if (!lacking && form == QLatin1String("%1"))
            return 0;
        QString text;
        if (lacking) {
            text = rewritten(tree, root);
        } else {
            m_plainAt = i;
            text = rewritten(i, k);
            m_plainAt = SIZE_MAX;
        }
        put(form.arg(text), m_toks[i].spaceBefore);
        return k;
    }

    // Whether the value arguments of a choice (IIf, Nz ...) mix a text
    // written out with a value of another kind: the engines then take them
    // all as texts.
    static bool choiceArgument(const QString& upper, size_t index, size_t count) {
        if (upper == QLatin1String("IIF"))
            return index > 0;
        return count > 1 &&
               (upper == QLatin1String("NZ") || upper == QLatin1String("ISNULL") ||
                upper == QLatin1String("IFNULL") || upper == QLatin1String("COALESCE"));
    }

    bool mixesText(const QString& upper, const std::vector<std::pair<size_t, size_t>>& args) const {
        bool text = false, other = false;
        for (size_t a = 0; a < args.size(); ++a) {
            if (!choiceArgument(upper, a, args.size()))
                continue;
            const auto [b, e] = args[a];
            if (e == b + 1 && at(b)->isText())
                text = true;
            else if (!(e == b + 1 && at(b)->is("NULL")))
                other = true;
        }
        return text && other;
    }

    // A call at i: the engine's name of the function, each argument in the
    // form the engine takes it in. Returns the index of its ")".
    size_t emitCall(size_t i, size_t end, const QString& upper, bool space) {
        const QString mapped = m_target.function(upper);
        const QString name = mapped.isEmpty() ? at(i)->text : mapped;
        put(name, space);
        const size_t open = i + 1;
        const size_t close = closing(open, end);
        const auto args = items(open + 1, close);
        const bool choice = mixesText(upper, args);
        // The unit is a bare word in the program's SQL.
        const bool unit =
            (upper == QLatin1String("DATEDIFF") || upper == QLatin1String("DATEADD") ||
             upper == QLatin1String("DATEPART")) &&
            !args.empty() && args[0].second == args[0].first + 1 &&
            at(args[0].first)->kind == TokenKind::Word;
        const bool nested = args.size() > 2 && m_target.nestsArguments(upper);
        std::vector<QString> forms;
        bool any = unit || nested;
        for (size_t a = 0; a < args.size(); ++a) {
            QString form = m_target.argument(upper, int(a), int(args.size()));
            if (choice && choiceArgument(upper, a, args.size()))
                form = form.isEmpty() ? m_target.asText() : form.arg(m_target.asText());
            any = any || !form.isEmpty();
            forms.push_back(form);
        }
        if (!any) {
            emitRange(open, close + 1);
            return close;
        }
        put(QStringLiteral("("), m_toks[open].spaceBefore);
        for (size_t a = 0; a < args.size(); ++a) {
            auto [b, e] = args[a];
            if (a > 0)
                put(nested && a + 1 < args.size() ? QStringLiteral(", ") + name + u'('
                                                  : QStringLiteral(","),
                    m_toks[b - 1].spaceBefore);
            if (unit && a == 0) {
                put(quoteText(at(b)->text), m_toks[b].spaceBefore);
                continue;
            }
            // An aggregate's DISTINCT or ALL stands before the argument's form.
            if (b < e && (at(b)->is("DISTINCT") || at(b)->is("ALL")) && !forms[a].isEmpty()) {
                put(at(b)->text, m_toks[b].spaceBefore);
                ++b;
            }
            if (forms[a].isEmpty())
                emitRange(b, e);
            else
                put(forms[a].arg(rewritten(b, e)), m_toks[b].spaceBefore);
        }
        for (size_t a = 2; nested && a < args.size(); ++a)
            put(QStringLiteral(")"), false);
        put(QStringLiteral(")"), m_toks[close].spaceBefore);
        return close;
    }

    // Whether [b, e) is a condition at its top level: a comparison, IS,
    // LIKE, IN, BETWEEN, EXISTS, NOT, AND or OR outside parentheses and CASE.
    bool conditionAtTop(size_t b, size_t e) const {
        int depth = 0, cases = 0;
        for (size_t k = b; k < e; ++k) {
            const Token& t = *at(k);
            if (t.is("("))
                ++depth;
            else if (t.is(")"))
                --depth;
            else if (depth == 0 && t.is("CASE"))
                ++cases;
            else if (depth == 0 && t.is("END"))
                --cases;
            else if (depth == 0 && cases == 0 &&
                     (isComparison(t) || t.is("IS") || t.is("LIKE") || t.is("ILIKE") ||
                      t.is("IN") || t.is("BETWEEN") || t.is("EXISTS") || t.is("NOT") ||
                      t.is("AND") || t.is("OR")))
                return true;
        }
        return false;
    }

    // The items of the select list from k on that are conditions: written
    // as the dialect's truth values.
    void markTruthItems(size_t k, size_t end) {
        if (m_target.truthValue().isEmpty())
            return;
        int depth = 0;
        size_t start = k;
        for (size_t j = k; j <= end; ++j) {
            const Token* t = j < end ? at(j) : nullptr;
            if (t && t->is("(")) {
                ++depth;
                continue;
            }
            if (t && t->is(")") && depth > 0) {
                --depth;
                continue;
            }
            if (t && depth > 0)
                continue;
            const bool listEnds = !t || t->is(")") || t->is("FROM") || t->is("INTO") ||
                                  t->is("WHERE") || t->is("GROUP") || t->is("ORDER") ||
                                  t->is("HAVING") || t->is("UNION") || t->is("EXCEPT") ||
                                  t->is("INTERSECT") || t->is("LIMIT");
            if (depth == 0 && (listEnds || t->is(","))) {
                size_t itemEnd = j;
                // An alias after AS is no part of the value.
                for (size_t a = start; a < j; ++a)
                    if (at(a)->is("AS"))
                        itemEnd = a;
                if (itemEnd > start && conditionAtTop(start, itemEnd))
                    m_truthItems[start] = itemEnd;
                start = j + 1;
                if (listEnds)
                    return;
            }
        }
    }

    // The general rewrite of tokens [begin, end).
    void emitRange(size_t begin, size_t end) {
        std::map<int, QString> limits; // TOP n of the SELECT at each depth
        int depth = 0;
        for (size_t i = begin; i < end; ++i) {
            if (const auto item = m_truthItems.find(i); item != m_truthItems.end()) {
                const size_t itemEnd = item->second;
                m_truthItems.erase(item);
                put(m_target.truthValue().arg(rewritten(i, itemEnd)), m_toks[i].spaceBefore);
                i = itemEnd - 1;
                continue;
            }
            if (startsOperand(i, begin))
                if (const size_t after = emitOperators(i, end)) {
                    i = after - 1;
                    continue;
                }
            const Token& t = *m_toks[i].t;
            const bool space = m_toks[i].spaceBefore;
            switch (t.kind) {
            case TokenKind::Word: {
                const QString upper = t.text.toUpper();
                const Token* next = at(i + 1);
                // WHERE (...), IN (...): a parenthesis after a keyword is no call.
                const bool call = next && next->is("(") && i + 1 < end && namesCall(t);
                if (upper == QLatin1String("AS") && next && m_result &&
                    (next->kind == TokenKind::Word || next->kind == TokenKind::QuotedName))
                    m_result->aliases.push_back(next->value);
                if (upper == QLatin1String("SELECT")) {
                    put(t.text, space);
                    size_t k = i + 1;
                    while (k < end && (at(k)->is("DISTINCT") || at(k)->is("ALL"))) {
                        put(at(k)->text, m_toks[k].spaceBefore);
                        ++k;
                    }
                    if (k + 1 < end && at(k)->is("TOP") && at(k + 1)->kind == TokenKind::Number) {
                        limits[depth] = at(k + 1)->text;
                        k += 2;
                        if (k < end && at(k)->is("PERCENT"))
                            unsupported(QStringLiteral("TOP PERCENT"));
                    }
                    markTruthItems(k, end);
                    i = k - 1;
                } else if (call && upper == QLatin1String("DATEDIFF") &&
                           m_target.boundsDateDifferences() && dateBound(i, end)) {
                    i = closing(i + 1, end) + 2;
                } else if (call && upper == QLatin1String("EXACTTEXT")) {
                    const size_t close = closing(i + 1, end);
                    QString outer;
                    outer.swap(m_out);
                    emitRange(i + 2, close);
                    const QString inner = m_out.trimmed();
                    m_out.swap(outer);
                    put(m_target.exactText().arg(inner), space);
                    i = close;
                } else if (call) {
                    i = emitCall(i, end, upper, space);
                } else if (upper == QLatin1String("CHECK")) {
                    // The test table "CHECK" is a keyword to the engines.
                    put(m_target.quoteName(t.text), space);
                } else if (upper == QLatin1String("TRUE")) {
                    put(QStringLiteral("-1"), space);
                } else if (upper == QLatin1String("FALSE")) {
                    put(QStringLiteral("0"), space);
                } else if (upper == QLatin1String("LIKE")) {
                    put(m_target.textLike(), space);
                    const Token* pattern = at(i + 1);
                    // The pattern may be joined from pieces: '%' & ? & '%'.
                    std::vector<Operand> pieces;
                    size_t patternEnd = i + 1;
                    if (pattern && i + 1 < end)
                        readOperands(pieces, patternEnd, end, 1);
                    const bool lowered = m_loweredLikes.erase(i) > 0 &&
                                         !m_target.likePattern().isEmpty() && patternEnd > i + 1;
                    const bool escaped =
                        !m_target.likeEscape().isEmpty() && patternEnd > i + 1 &&
                        (pattern->isText() || pattern->kind == TokenKind::Parameter) &&
                        !(at(patternEnd) && patternEnd < end && at(patternEnd)->is("ESCAPE"));
                    if (lowered)
                        put(m_target.likePattern().arg(rewritten(i + 1, patternEnd)), true);
                    else if (escaped)
                        emitRange(i + 1, patternEnd);
                    if (escaped)
                        put(m_target.likeEscape(), true);
                    if (lowered || escaped)
                        i = patternEnd - 1;
                } else {
                    put(t.text, space);
                }
                break;
            }
            case TokenKind::QuotedName:
                put(m_target.quoteName(t.value), space);
                break;
            case TokenKind::String:
            case TokenKind::EscapeString:
            case TokenKind::DollarString:
            case TokenKind::DoubleQuoted:
            case TokenKind::UnicodeString:
                // Every text leaves in the one plain form, whatever form it came in.
                put(quoteText(t.value), space);
                break;
            case TokenKind::Date: {
                QDate d;
                QTime tm;
                if (!DateText::parseLiteral(t.value, &d, &tm))
                    raise(errCommandSyntax,
                          QStringLiteral("Syntax error in date in query expression '#%1#'.")
                              .arg(t.value));
                put(quoteText(DateText::canonical(d, tm)), space);
                break;
            }
            case TokenKind::Parameter:
                put(m_target.parameter(++m_params), space);
                break;
            case TokenKind::Symbol:
                if (t.is("(")) {
                    ++depth;
                    put(t.text, space);
                } else if (t.is(")")) {
                    auto it = limits.find(depth);
                    if (it != limits.end()) {
                        put(QStringLiteral("LIMIT ") + it->second, true);
                        limits.erase(it);
                    }
                    --depth;
                    put(t.text, space);
                } else if (t.is("&")) {
                    put(QStringLiteral("||"), space);
                } else {
                    put(t.text, space);
                }
                break;
            case TokenKind::Number:
            case TokenKind::Space:
            case TokenKind::Comment:
                put(t.text, space);
                break;
            }
        }
        auto it = limits.find(0);
        if (it != limits.end()) {
            put(QStringLiteral("LIMIT ") + it->second, true);
            if (begin == 0 && m_result)
                m_result->rowsAtMost = it->second.toInt();
        }
    }

    struct ColumnDef {
        QString name;
        ColumnType type;
        bool identity = false;
        bool inlineKey = false;
        size_t restBegin = 0, restEnd = 0; // constraint tokens after the type
    };

    // Reads "name type[(n[,m])] [words]" starting at begin.
    ColumnDef readColumn(size_t begin, size_t end) {
        ColumnDef c;
        const Token& nameTok = *at(begin);
        if (nameTok.kind != TokenKind::Word && nameTok.kind != TokenKind::QuotedName &&
            nameTok.kind != TokenKind::DoubleQuoted)
            unsupported(QStringLiteral("column name expected"));
        c.name = nameTok.value;
        size_t i = begin + 1;
        if (i >= end || at(i)->kind != TokenKind::Word)
            unsupported(QStringLiteral("column type expected for ") + c.name);
        const QString typeName = at(i)->text;
        ++i;
        // Second words of two-word type names.
        while (i < end && (at(i)->is("PRECISION") || at(i)->is("VARYING")))
            ++i;
        std::vector<int> args;
        if (i < end && at(i)->is("(")) {
            const size_t close = closing(i, end);
            for (size_t k = i + 1; k < close; ++k)
                if (at(k)->kind == TokenKind::Number)
                    args.push_back(at(k)->text.toInt());
                else if (at(k)->is("MAX"))
                    args.push_back(0);
            i = close + 1;
        }
        c.type = ColumnTypes::fromDdl(typeName, args, m_dialect);
        if (c.type.kind == ColumnKind::Counter)
            c.identity = true;
        c.restBegin = i;
        c.restEnd = end;
        for (size_t k = i; k < end; ++k) {
            if (at(k)->is("IDENTITY"))
                c.identity = true;
            if (at(k)->is("PRIMARY"))
                c.inlineKey = true;
        }
        return c;
    }

    // Writes a column's constraints, leaving out what the identity
    // declaration already says.
    void emitColumnRest(const ColumnDef& c, bool dropKey) {
        for (size_t k = c.restBegin; k < c.restEnd; ++k) {
            const Token& t = *at(k);
            if (t.is("IDENTITY")) {
                if (k + 1 < c.restEnd && at(k + 1)->is("("))
                    k = closing(k + 1, c.restEnd);
                continue;
            }
            if (t.is("WITH") && k + 1 < c.restEnd &&
                (at(k + 1)->is("COMP") || at(k + 1)->is("COMPRESSION"))) {
                ++k;
                continue;
            }
            if (dropKey && t.is("CONSTRAINT") && k + 2 < c.restEnd && at(k + 2)->is("PRIMARY")) {
                k += 3; // CONSTRAINT name PRIMARY KEY
                continue;
            }
            if (dropKey && t.is("PRIMARY") && k + 1 < c.restEnd && at(k + 1)->is("KEY")) {
                ++k;
                continue;
            }
            if (t.is("DEFAULT") && k + 2 < c.restEnd && at(k + 1)->kind == TokenKind::Word &&
                at(k + 2)->is("(")) {
                // A function as default must stand in parentheses.
                const size_t close = closing(k + 2, c.restEnd);
                put(t.text, true);
                put(QStringLiteral("("), true);
                emitRange(k + 1, close + 1);
                put(QStringLiteral(")"), false);
                k = close;
                continue;
            }
            emitRange(k, k + 1);
        }
    }

    void emitColumn(const ColumnDef& c, const QString& keyName, bool identityKey) {
        if (m_result)
            m_result->columns.emplace_back(c.name, c.type);
        put(m_target.quoteName(c.name), true);
        if (identityKey) {
            put(m_target.identityKey(keyName), true);
            emitColumnRest(c, m_target.identityCarriesKey());
        } else {
            ColumnType t = c.type;
            if (t.kind == ColumnKind::Counter)
                t.kind = ColumnKind::Int;
            put(m_target.columnType(t), true);
            emitColumnRest(c, false);
        }
    }

    // Splits [begin, end) at top-level commas.
    std::vector<std::pair<size_t, size_t>> items(size_t begin, size_t end) const {
        std::vector<std::pair<size_t, size_t>> out;
        int depth = 0;
        size_t start = begin;
        for (size_t k = begin; k < end; ++k) {
            if (at(k)->is("("))
                ++depth;
            else if (at(k)->is(")"))
                --depth;
            else if (at(k)->is(",") && depth == 0) {
                out.emplace_back(start, k);
                start = k + 1;
            }
        }
        if (start < end)
            out.emplace_back(start, end);
        return out;
    }

    static bool isConstraintStart(const Token& t) {
        return t.is("CONSTRAINT") || t.is("PRIMARY") || t.is("UNIQUE") || t.is("FOREIGN") ||
               t.is("CHECK");
    }

    // The columns of a PRIMARY KEY table constraint, and its name.
    bool keyConstraint(size_t begin, size_t end, QString* name, std::vector<QString>* cols) const {
        size_t k = begin;
        if (at(k)->is("CONSTRAINT")) {
            *name = at(k + 1)->value;
            k += 2;
        }
        if (k + 1 >= end || !at(k)->is("PRIMARY"))
            return false;
        for (k += 2; k < end; ++k) {
            const Token& t = *at(k);
            if (t.kind == TokenKind::Word || t.kind == TokenKind::QuotedName ||
                t.kind == TokenKind::DoubleQuoted)
                cols->push_back(t.value);
        }
        return true;
    }

    void createTable(const QString& table) {
        const size_t n = m_toks.size();
        size_t open = 3;
        if (open >= n || !at(open)->is("("))
            unsupported(QStringLiteral("column list expected"));
        const size_t close = closing(open, n);
        put(QStringLiteral("CREATE TABLE"), false);
        put(m_target.quoteName(table), true);
        put(QStringLiteral("("), true);

        std::vector<ColumnDef> columns;
        std::vector<std::pair<size_t, size_t>> constraints;
        for (size_t k = open + 1; k + 1 < close; ++k)
            if (at(k)->is("CONSTRAINT") && m_result)
                m_result->indexes.push_back(nameOf(k + 1));
        for (auto [b, e] : items(open + 1, close)) {
            if (isConstraintStart(*at(b)))
                constraints.emplace_back(b, e);
            else
                columns.push_back(readColumn(b, e));
        }
        // The server would make a table without columns; the program's engines refuse one.
        if (columns.empty())
            unsupported(QStringLiteral("a table needs at least one column"));
        // Which identity column carries the table's key, and under what name.
        int identity = -1;
        for (size_t c = 0; c < columns.size(); ++c)
            if (columns[c].identity)
                identity = int(c);
        QString keyName;
        std::set<size_t> absorbed;
        bool identityKey = false;
        if (identity >= 0) {
            bool otherKey = false;
            for (size_t k = 0; k < constraints.size(); ++k) {
                QString name;
                std::vector<QString> cols;
                if (!keyConstraint(constraints[k].first, constraints[k].second, &name, &cols))
                    continue;
                if (cols.size() == 1 &&
                    cols[0].compare(columns[size_t(identity)].name, Qt::CaseInsensitive) == 0) {
                    keyName = name;
                    if (m_target.identityCarriesKey())
                        absorbed.insert(k);
                } else {
                    otherKey = true;
                }
            }
            for (size_t c = 0; c < columns.size(); ++c)
                if (int(c) != identity && columns[c].inlineKey)
                    otherKey = true;
            identityKey = !otherKey;
        }
        bool firstItem = true;
        for (size_t c = 0; c < columns.size(); ++c) {
            if (!firstItem)
                put(QStringLiteral(","), false);
            firstItem = false;
            emitColumn(columns[c], keyName, int(c) == identity && identityKey);
        }
        // Table constraints follow the columns, wherever the statement put them.
        for (size_t k = 0; k < constraints.size(); ++k) {
            if (absorbed.count(k))
                continue;
            put(QStringLiteral(","), false);
            emitRange(constraints[k].first, constraints[k].second);
        }
        put(QStringLiteral(")"), false);
        if (close + 1 < n)
            emitRange(close + 1, n);
    }

    void alterTable(const QString& table, bool* dropsColumn) {
        const size_t n = m_toks.size();
        size_t k = 3;
        put(QStringLiteral("ALTER TABLE"), false);
        put(m_target.quoteName(table), true);
        if (at(k)->is("ADD")) {
            ++k;
            if (k < n && at(k)->is("COLUMN"))
                ++k;
            if (k >= n)
                unsupported(QStringLiteral("column expected"));
            if (isConstraintStart(*at(k)))
                unsupported(QStringLiteral("constraints cannot be added to an existing table"));
            for (auto [b, e] : items(k, n)) {
                put(QStringLiteral("ADD COLUMN"), true);
                ColumnDef c = readColumn(b, e);
                if (c.identity)
                    unsupported(QStringLiteral("an identity column cannot be added"));
                emitColumn(c, QString(), false);
            }
        } else if (at(k)->is("DROP")) {
            ++k;
            if (k < n && at(k)->is("COLUMN"))
                ++k;
            if (k >= n || at(k)->is("CONSTRAINT"))
                unsupported(QStringLiteral("only columns can be dropped"));
            put(QStringLiteral("DROP COLUMN"), true);
            put(m_target.quoteName(at(k)->value), true);
            *dropsColumn = true;
            if (m_result)
                m_result->droppedColumns.push_back(at(k)->value);
            if (k + 1 < n)
                unsupported(QStringLiteral("one column at a time"));
        } else {
            unsupported(QStringLiteral("ALTER TABLE ") + at(k)->text);
        }
    }

    SqlDialect m_dialect;
    const SqlTarget& m_target;
    std::vector<Token> m_all;
    std::deque<Token> m_extra; // tokens the rewrite adds; they stay where they are
    std::vector<Tok> m_toks;
    QString m_out;
    int m_params = 0;
    RewrittenSql* m_result = nullptr;
    size_t m_plainAt = SIZE_MAX;           // an operand start written as it stands, once
    std::set<size_t> m_loweredLikes;       // the LIKEs whose left sides are lowered
    bool m_rowStatement = false;           // a SELECT, INSERT, UPDATE or DELETE
    std::map<size_t, size_t> m_truthItems; // select-list conditions: start, end
};

} // namespace

RewrittenSql rewriteSql(const QString& sql, SqlDialect dialect, const SqlTarget& target) {
    return Rewriter(sql, dialect, target).run();
}

} // namespace ado
