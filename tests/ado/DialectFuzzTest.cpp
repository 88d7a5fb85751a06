// Random expressions of the program's SQL, over every operator and listed
// function and over values of every kind (whole, decimal, a text holding a
// number, a text, a date, a text holding a date, Null, the empty text, zero),
// run on the database file and on the server the way a statement a user
// typed runs, and compared with each other and with the dialect's rules as
// DialectValue writes them out. The suite runs a fixed seed; for a longer run
// set TALLYBOOK_DIALECT_SEED (a number, or "random") and
// TALLYBOOK_DIALECT_EXPRESSIONS, e.g.
//   TALLYBOOK_DIALECT_SEED=random TALLYBOOK_DIALECT_EXPRESSIONS=200000
//     build/tests/ado/test_ado --gtest_filter='DialectFuzz*'
// (with a test server, as scripts/test.sh starts one); the seed is printed.
#include "AdoTestSupport.h"
#include "DialectValue.h"

#include "platform/ado/Recordset.h"

#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <set>

using namespace ado;

namespace {

using V = DialectValue;

// ---- the table ---------------------------------------------------------------

const char* const kColumns[] = {"W", "F", "C", "T", "DT"};

struct Row {
    int id;
    V w, f, c, t, dt;
    const V& operator[](const QString& column) const {
        if (column == QLatin1String("W"))
            return w;
        if (column == QLatin1String("F"))
            return f;
        if (column == QLatin1String("C"))
            return c;
        if (column == QLatin1String("T"))
            return t;
        return dt;
    }
};

V textColumn(const char* s) {
    V v = V::ofText(QString::fromUtf8(s));
    v.column = true;
    return v;
}

V at(int y, int m, int d, int h = 0, int mi = 0, int s = 0) {
    V v = V::ofDate(QDateTime(QDate(y, m, d), QTime(h, mi, s), Qt::UTC));
    v.column = true;
    return v;
}

// Each kind in each column, and each column's Null and zero; T holds a
// number, a text, a date, the empty text and a text that starts with digits.
const std::vector<Row>& rows() {
    static const std::vector<Row> r = {
        {1, V::null(), V::null(), V::null(), V::null(), V::null()},
        {2, V::wholeNumber(0), V::wholeNumber(0), V::wholeNumber(0), textColumn(""),
         at(1899, 12, 30)},
        {3, V::wholeNumber(7), V::fraction(2.5), V::fraction(-1.25), textColumn("abc"),
         at(2024, 2, 29, 23, 59, 59)},
        {4, V::wholeNumber(-3), V::fraction(-0.5), V::fraction(3.5), textColumn(" 12.5 "),
         at(2024, 1, 31, 12)},
        {5, V::wholeNumber(12), V::fraction(0.1), V::fraction(0.1), textColumn("01/31/2024"),
         at(2000, 12, 31)},
        {6, V::wholeNumber(2), V::fraction(100.25), V::wholeNumber(2), textColumn("9"),
         at(1999, 3, 1, 6, 30, 15)},
        {7, V::wholeNumber(10), V::fraction(1e-7), V::fraction(-0.5), textColumn("\xc3\x84rger"),
         at(2023, 12, 31)},
        {8, V::wholeNumber(-1), V::fraction(3), V::fraction(12.34), textColumn("12abc"),
         at(2024, 3, 1)},
    };
    return r;
}

Variant cell(const V& v) {
    return v.shown();
}

void seed(const EngineDatabase& db, const char* doubleType) {
    db.exec(QStringLiteral("CREATE TABLE T_FUZZ (ID INT NOT NULL, CONSTRAINT pkFuzz PRIMARY KEY "
                           "(ID), W INT NULL, F %1 NULL, C DECIMAL(18,2) NULL, T nvarchar(50) "
                           "NULL, DT DATETIME NULL)")
                .arg(QLatin1String(doubleType)));
    for (const Row& r : rows())
        db.exec(QStringLiteral("INSERT INTO T_FUZZ (ID, W, F, C, T, DT) VALUES (?, ?, ?, ?, ?, ?)"),
                {Variant(int32_t(r.id)), cell(r.w), cell(r.f), cell(r.c), cell(r.t), cell(r.dt)});
}

// ---- expressions -------------------------------------------------------------

struct Expr;
using ExprPtr = std::shared_ptr<const Expr>;

// One node of an expression: how the dialect writes it and what its rules
// give for a row.
struct Expr {
    // Truth: a value that stands where a truth is needed (WHERE W, Not W).
    enum class Form {
        Column,
        Literal,
        Binary,
        Negate,
        Call,
        Compare,
        Like,
        IsNull,
        Not,
        Logic,
        Truth,
        In,      // args[0] In (args[1], ...)
        Between, // args[0] Between args[1] And args[2]
        Case     // CASE WHEN args[0] THEN args[1] ELSE args[2] END
    };
    Form form;
    QString op;      // the operator, function or column name; a literal's SQL
    V literal;       // a literal's value
    QString pattern; // a LIKE pattern
    std::vector<ExprPtr> args;

    bool isCondition() const {
        return form == Form::Compare || form == Form::Like || form == Form::IsNull ||
               form == Form::Not || form == Form::Logic || form == Form::Truth ||
               form == Form::In || form == Form::Between;
    }

    // How tightly the node binds, as the dialect reads operators.
    int precedence() const {
        switch (form) {
        case Form::Binary:
            if (op == QLatin1String("^"))
                return 9;
            if (op == QLatin1String("*") || op == QLatin1String("/") || op == QLatin1String("%"))
                return 8;
            if (op == QLatin1String("\\"))
                return 7;
            if (op == QLatin1String("Mod"))
                return 6;
            if (op == QLatin1String("+") || op == QLatin1String("-"))
                return 5;
            return 4; // &
        case Form::Compare:
        case Form::Like:
        case Form::IsNull:
        case Form::In:
        case Form::Between:
            return 3;
        case Form::Not:
            return 2;
        case Form::Logic:
            return op == QLatin1String("And") ? 1 : 0;
        case Form::Truth:
            return op.isEmpty() ? args[0]->precedence() : 10;
        default:
            return 10;
        }
    }

    static QString wrapped(const ExprPtr& e, int atLeast) {
        return e->precedence() < atLeast ? u'(' + e->sql() + u')' : e->sql();
    }

    QString sql() const {
        switch (form) {
        case Form::Column:
        case Form::Literal:
            return op;
        case Form::Binary:
        case Form::Logic:
            // Left to right: the right side binds tighter.
            return wrapped(args[0], precedence()) + u' ' + op + u' ' +
                   wrapped(args[1], precedence() + 1);
        case Form::Compare:
            return wrapped(args[0], 4) + u' ' + op + u' ' + wrapped(args[1], 4);
        case Form::Negate: {
            const QString inner = args[0]->sql();
            // A sign before a sign would start a comment.
            if (args[0]->precedence() < 10 || inner.startsWith(u'-'))
                return QStringLiteral("-(") + inner + u')';
            return u'-' + inner;
        }
        case Form::Call: {
            QStringList parts;
            for (const ExprPtr& a : args)
                parts << a->sql();
            return op + u'(' + parts.join(QStringLiteral(", ")) + u')';
        }
        case Form::Like:
            return wrapped(args[0], 4) + QStringLiteral(" Like '") + pattern + u'\'';
        case Form::IsNull:
            return wrapped(args[0], 4) +
                   (op.isEmpty() ? QStringLiteral(" Is Null") : QStringLiteral(" Is Not Null"));
        case Form::Not:
            return QStringLiteral("Not ") + wrapped(args[0], 3);
        case Form::Truth:
            // A value in parentheses stands for a truth as well as bare.
            return op.isEmpty() ? args[0]->sql() : u'(' + args[0]->sql() + u')';
        case Form::Case:
            return QStringLiteral("CASE WHEN ") + args[0]->sql() + QStringLiteral(" THEN ") +
                   args[1]->sql() + QStringLiteral(" ELSE ") + args[2]->sql() +
                   QStringLiteral(" END");
        case Form::In: {
            QStringList items;
            for (size_t i = 1; i < args.size(); ++i)
                items << args[i]->sql();
            return wrapped(args[0], 4) + QStringLiteral(" In (") +
                   items.join(QStringLiteral(", ")) + u')';
        }
        case Form::Between:
            return wrapped(args[0], 4) + QStringLiteral(" Between ") + wrapped(args[1], 4) +
                   QStringLiteral(" And ") + wrapped(args[2], 4);
        }
        return QString();
    }

    // The type a server gives the node; none for a Null written out.
    std::optional<V::Kind> staticKind() const {
        using Kind = V::Kind;
        static const char* const kTexts[] = {"UCASE",     "UPPER",  "LCASE",   "LOWER",  "MID",
                                             "SUBSTRING", "SUBSTR", "LEFT",    "RIGHT",  "TRIM",
                                             "LTRIM",     "RTRIM",  "REPLACE", "CONCAT", "CSTR"};
        static const char* const kDates[] = {"DATEADD", "DATEVALUE", "CDATE"};
        const auto in = [](const QString& name, const auto& list) {
            return std::any_of(std::begin(list), std::end(list),
                               [&name](const char* n) { return name == QLatin1String(n); });
        };
        switch (form) {
        case Form::Column:
            return op == QLatin1String("T")
                       ? Kind::Text
                       : (op == QLatin1String("DT") ? Kind::Date : Kind::Number);
        case Form::Literal:
            if (literal.written)
                return Kind::Text;
            if (op == QLatin1String("Null"))
                return std::nullopt;
            return literal.kind;
        case Form::Binary: {
            if (op == QLatin1String("&"))
                return Kind::Text;
            if (op != QLatin1String("+") && op != QLatin1String("-"))
                return Kind::Number;
            // Beside + and -, a Null is a text and a date written out a date.
            const auto side = [](const ExprPtr& e) {
                if (e->form == Form::Literal && e->literal.written && e->literal.kind == Kind::Date)
                    return Kind::Date;
                return e->staticKind().value_or(Kind::Text);
            };
            const Kind a = side(args[0]), b = side(args[1]);
            if (op == QLatin1String("-"))
                return a == Kind::Date && b != Kind::Date ? Kind::Date : Kind::Number;
            if (a == Kind::Number && b == Kind::Number)
                return Kind::Number;
            if ((a == Kind::Date) != (b == Kind::Date) && (a == Kind::Number || b == Kind::Number))
                return Kind::Date;
            if (a == Kind::Number || b == Kind::Number)
                return Kind::Number;
            return Kind::Text;
        }
        case Form::Call: {
            const QString upper = op.toUpper();
            if (in(upper, kTexts) || (upper == QLatin1String("NZ") && args.size() == 1))
                return Kind::Text;
            if (in(upper, kDates))
                return Kind::Date;
            if (upper == QLatin1String("NULLIF"))
                return args[0]->staticKind();
            if (!choice(upper, 1) || (upper == QLatin1String("ISNULL") && args.size() == 1))
                return Kind::Number;
            if (mixesText(upper))
                return Kind::Text;
            const std::set<Kind> kinds = choiceKinds(upper);
            return kinds.size() == 1 ? *kinds.begin() : Kind::Text;
        }
        case Form::Case:
            return args[1]->staticKind();
        default:
            return Kind::Number;
        }
    }

    // The types of the values chosen from, a Null written out as a text.
    std::set<V::Kind> choiceKinds(const QString& upper) const {
        std::set<V::Kind> kinds;
        for (size_t i = 0; i < args.size(); ++i)
            if (choice(upper, i))
                kinds.insert(args[i]->staticKind().value_or(V::Kind::Text));
        return kinds;
    }

    // A number the file compares as a number with a text: a number column,
    // one written out, or what gives a number whatever its values.
    bool numberOnTheFile() const {
        switch (form) {
        case Form::Column:
        case Form::Literal:
        case Form::Negate:
            return true;
        case Form::Binary:
            return op != QLatin1String("+") && op != QLatin1String("-") && op != QLatin1String("&");
        case Form::Call: {
            const QString upper = op.toUpper();
            return !choice(upper, 1) && upper != QLatin1String("NULLIF");
        }
        default:
            return false;
        }
    }

    // IN compares by the left side's type on the file: a text with numbers
    // as texts, where a server compares numbers.
    // And the file takes the left side's regard to case for every item: a
    // text column among the items of what is no column compares with it.
    static bool inApart(const ExprPtr& x, const ExprPtr& item) {
        const auto kx = x->staticKind().value_or(V::Kind::Text);
        const auto ki = item->staticKind().value_or(V::Kind::Text);
        if (kx == V::Kind::Text && ki == V::Kind::Text && x->form != Form::Column &&
            item->form == Form::Column)
            return true;
        return (kx == V::Kind::Number) != (ki == V::Kind::Number);
    }

    // A CASE that gives a text column's values: a server keeps the column's
    // type, which compares without regard to case; the file does not.
    bool foldedOnTheServerOnly() const {
        return form == Form::Case &&
               std::any_of(args.begin() + 1, args.end(), [](const ExprPtr& a) {
                   return (a->form == Form::Column && a->staticKind() == V::Kind::Text) ||
                          a->foldedOnTheServerOnly();
               });
    }

    // Whether a comparison anywhere in the expression is one a server may
    // refuse, whichever value it meets.
    bool refusedSomewhere() const {
        if ((form == Form::Compare ||
             (form == Form::Call && op.toUpper() == QLatin1String("NULLIF"))) &&
            comparedApart(args[0], args[1]))
            return true;
        // A server gives the values of an IN list one type too.
        if (form == Form::In || form == Form::Between)
            for (size_t i = 1; i < args.size(); ++i)
                for (size_t j = 0; j < i; ++j)
                    if (comparedApart(args[j], args[i]))
                        return true;
        return std::any_of(args.begin(), args.end(),
                           [](const ExprPtr& a) { return a->refusedSomewhere(); });
    }

    // A value used further: a choice of two kinds is a text there on a server.
    static V used(V v) {
        v.apart = v.apart || v.mixedChoice;
        v.mixedChoice = false;
        return v;
    }

    V argument(size_t i, const Row& row) const {
        if (!args[i]->isCondition())
            return args[i]->value(row);
        bool apart = false;
        const Truth t = args[i]->test(row, &apart);
        V v = t < 0 ? V::null() : V::wholeNumber(t);
        v.apart = apart;
        return v;
    }

    // Whether argument i of the function is one of the values it chooses from.
    bool choice(const QString& upper, size_t i) const {
        if (upper == QLatin1String("IIF"))
            return i > 0;
        return upper == QLatin1String("NZ") || upper == QLatin1String("ISNULL") ||
               upper == QLatin1String("IFNULL") || upper == QLatin1String("COALESCE");
    }

    // A choice between a text written out and a value of another form.
    bool mixesText(const QString& upper) const {
        if (args.size() < 2)
            return false;
        bool text = false, other = false;
        for (size_t i = 0; i < args.size(); ++i) {
            if (!choice(upper, i))
                continue;
            const bool written = args[i]->form == Form::Literal && args[i]->op.startsWith(u'\'');
            text = text || written;
            other = other || (!written && args[i]->op != QLatin1String("Null"));
        }
        return text && other;
    }

    // Whether the values chosen from are of two types, or a lone Nz is of
    // what is no text.
    bool mixedKinds(const QString& upper) const {
        if (args.size() == 1)
            return args[0]->staticKind().value_or(V::Kind::Text) != V::Kind::Text;
        return choiceKinds(upper).size() > 1;
    }

    // Comparisons the engines are known to read apart: a text written out
    // beside a number (the server reads it as the number's type), a date
    // beside a text other than a date column beside a date written out, and
    // a text beside a number the file holds no number type for (a sum, a
    // choice), which it compares as texts.
    static bool comparedApart(const ExprPtr& a, const ExprPtr& b) {
        using Kind = V::Kind;
        const Kind ka = a->staticKind().value_or(Kind::Text);
        const Kind kb = b->staticKind().value_or(Kind::Text);
        if ((a->foldedOnTheServerOnly() && kb == Kind::Text) ||
            (b->foldedOnTheServerOnly() && ka == Kind::Text))
            return true;
        const auto written = [](const ExprPtr& e) {
            return e->form == Form::Literal && e->literal.written;
        };
        for (int side = 0; side < 2; ++side) {
            const ExprPtr& x = side ? b : a;
            const ExprPtr& y = side ? a : b;
            const Kind kx = side ? kb : ka, ky = side ? ka : kb;
            if (kx == Kind::Number && written(y))
                return true;
            if (kx == Kind::Number && ky == Kind::Text && !x->numberOnTheFile())
                return true;
            if (kx == Kind::Date && ky == Kind::Text &&
                !(x->form == Form::Column && written(y) &&
                  !DialectRules::date(y->literal).isNull()))
                return true;
        }
        return false;
    }

    V value(const Row& row) const {
        switch (form) {
        case Form::Column:
            return row[op];
        case Form::Literal:
            return literal;
        case Form::Binary:
            return DialectRules::binary(op, used(args[0]->value(row)), used(args[1]->value(row)));
        case Form::Negate:
            return DialectRules::negate(used(args[0]->value(row)));
        case Form::Call: {
            const QString upper = op.toUpper();
            std::vector<V> values;
            for (size_t i = 0; i < args.size(); ++i) {
                V v = argument(i, row);
                // A text written out among other values makes them all texts.
                if (choice(upper, i) && mixesText(upper))
                    v = DialectRules::call(QStringLiteral("CSTR"), {v});
                values.push_back(used(v));
            }
            V result = DialectRules::call(upper, values);
            // What a function gives is no column, a value it chose too.
            result.column = false;
            result.mixedChoice = choice(upper, 1) && !mixesText(upper) && mixedKinds(upper);
            // A date written out and chosen is a text where a server types it so.
            if (choice(upper, 1) && result.kind == V::Kind::Date && staticKind() == V::Kind::Text)
                result.madeDate = true;
            if (upper == QLatin1String("NULLIF")) {
                // A server gives the first side's type: a date written out is a text there.
                result.madeDate =
                    result.madeDate || (args[0]->form == Form::Literal && args[0]->literal.written);
                result.apart = result.apart || comparedApart(args[0], args[1]);
            }
            return result;
        }
        default: {
            bool apart = false;
            V v = DialectRules::ofTruth(test(row, &apart));
            v.apart = apart;
            return v;
        }
        case Form::Case: {
            bool apart = false;
            V v = args[0]->test(row, &apart) == 1 ? args[1]->value(row) : args[2]->value(row);
            v.apart = v.apart || apart;
            // A date written out and chosen is a text where a server types it so.
            v.madeDate = v.madeDate || (v.kind == V::Kind::Date && staticKind() == V::Kind::Text);
            return v;
        }
        }
    }

    Truth test(const Row& row, bool* apart) const {
        switch (form) {
        case Form::Compare: {
            const V a = used(args[0]->value(row)), b = used(args[1]->value(row));
            *apart = *apart || a.apart || b.apart || comparedApart(args[0], args[1]);
            return DialectRules::compare(op, a, b, apart);
        }
        case Form::Like: {
            const V a = used(args[0]->value(row));
            *apart = *apart || a.apart;
            return DialectRules::like(a, pattern);
        }
        case Form::IsNull: {
            const V a = args[0]->value(row);
            *apart = *apart || a.apart;
            return a.isNull() == op.isEmpty() ? 1 : 0;
        }
        case Form::Not: {
            const Truth t = args[0]->test(row, apart);
            return t < 0 ? -1 : 1 - t;
        }
        case Form::In: {
            // Equal to one of them; Null when none is and one is Null.
            const V a = used(args[0]->value(row));
            Truth any = 0;
            for (size_t i = 1; i < args.size(); ++i) {
                const V b = used(args[i]->value(row));
                *apart = *apart || a.apart || b.apart || comparedApart(args[0], args[i]) ||
                         inApart(args[0], args[i]);
                const Truth t = DialectRules::compare(QStringLiteral("="), a, b, apart);
                any = any == 1 || t == 1 ? 1 : (any < 0 || t < 0 ? -1 : 0);
            }
            return any;
        }
        case Form::Between: {
            const V a = used(args[0]->value(row)), low = used(args[1]->value(row)),
                    high = used(args[2]->value(row));
            *apart = *apart || a.apart || low.apart || high.apart ||
                     comparedApart(args[0], args[1]) || comparedApart(args[0], args[2]);
            const Truth x = DialectRules::compare(QStringLiteral(">="), a, low, apart);
            const Truth y = DialectRules::compare(QStringLiteral("<="), a, high, apart);
            return x == 0 || y == 0 ? 0 : (x < 0 || y < 0 ? -1 : 1);
        }
        case Form::Truth: {
            const V v = used(args[0]->value(row));
            *apart = *apart || v.apart;
            return DialectRules::truthOf(v);
        }
        case Form::Logic: {
            const Truth a = args[0]->test(row, apart), b = args[1]->test(row, apart);
            if (op == QLatin1String("And"))
                return a == 0 || b == 0 ? 0 : (a < 0 || b < 0 ? -1 : 1);
            return a == 1 || b == 1 ? 1 : (a < 0 || b < 0 ? -1 : 0);
        }
        default: {
            const V v = value(row);
            *apart = *apart || v.apart;
            return DialectRules::truthOf(v);
        }
        }
    }
};

ExprPtr node(Expr::Form form, const QString& op, std::vector<ExprPtr> args = {}) {
    auto e = std::make_shared<Expr>();
    e->form = form;
    e->op = op;
    e->args = std::move(args);
    return e;
}

ExprPtr literal(const char* sql, V value) {
    auto e = std::make_shared<Expr>();
    e->form = Expr::Form::Literal;
    e->op = QString::fromUtf8(sql);
    e->literal = std::move(value);
    // A text written out, in the stored form of a date too, reaches each
    // engine as that date beside an operator.
    e->literal.written = sql[0] == '\'';
    e->literal.madeDate = false;
    return e;
}

// The listed functions with their counts of arguments; a unit stands first
// where the function takes one.
struct Function {
    const char* name;
    int minArgs, maxArgs;
    bool unit = false;
};

const Function kFunctions[] = {
    {"UCase", 1, 1},         {"Upper", 1, 1},
    {"LCase", 1, 1},         {"Lower", 1, 1},
    {"Len", 1, 1},           {"Length", 1, 1},
    {"Mid", 2, 3},           {"Substring", 3, 3},
    {"Substr", 2, 3},        {"Left", 2, 2},
    {"Right", 2, 2},         {"Trim", 1, 1},
    {"LTrim", 1, 1},         {"RTrim", 1, 1},
    {"Replace", 3, 3},       {"Concat", 2, 3},
    {"InStr", 2, 3},         {"Abs", 1, 1},
    {"Round", 1, 2},         {"Floor", 1, 1},
    {"Ceiling", 1, 1},       {"Ceil", 1, 1},
    {"Sign", 1, 1},          {"Mod", 2, 2},
    {"Trunc", 1, 1},         {"Power", 2, 2},
    {"Sqrt", 1, 1},          {"Year", 1, 1},
    {"Month", 1, 1},         {"Day", 1, 1},
    {"Hour", 1, 1},          {"Minute", 1, 1},
    {"Second", 1, 1},        {"DateDiff", 3, 3, true},
    {"DateAdd", 3, 3, true}, {"DateValue", 1, 1},
    {"CDate", 1, 1},         {"CStr", 1, 1},
    {"CLng", 1, 1},          {"CInt", 1, 1},
    {"CDbl", 1, 1},          {"CSng", 1, 1},
    {"Val", 1, 1},           {"Coalesce", 2, 3},
    {"NullIf", 2, 2},        {"Nz", 1, 2},
    {"IsNull", 1, 2},        {"IfNull", 2, 2},
    {"IIf", 3, 3},
};

const char* const kUnits[] = {"'d'", "'m'", "'yyyy'", "'q'", "'ww'", "'h'", "'n'", "'s'"};

const char* const kOperators[] = {"+", "-", "*", "/", "\\", "Mod", "%", "^", "&"};

const char* const kComparisons[] = {"=", "<>", "<", ">", "<=", ">="};

const char* const kPatterns[] = {"%b%", "A%", "_", "%", "1%", "%24", "__/%", "%.5%", ""};

class Generator {
public:
    explicit Generator(quint64 seed) : m_random(seed) {}

    ExprPtr value(int depth) {
        const int choice = depth <= 0 ? 0 : pick(10);
        if (choice < 3)
            return leaf();
        if (choice < 6)
            return node(Expr::Form::Binary,
                        QString::fromLatin1(kOperators[pick(std::size(kOperators))]),
                        {value(depth - 1), value(depth - 1)});
        if (choice == 6)
            return node(Expr::Form::Negate, QString(), {value(depth - 1)});
        if (choice == 7)
            if (ExprPtr e = caseOf(depth - 1))
                return e;
        return call(depth - 1);
    }

    // A server types a CASE's results as one: its branches are of one kind
    // (IIf is the choice between kinds).
    ExprPtr caseOf(int depth) {
        ExprPtr a = value(depth), b = value(depth);
        const auto ka = a->staticKind(), kb = b->staticKind();
        if (!ka || ka != kb)
            return nullptr;
        return node(Expr::Form::Case, QString(), {condition(depth), std::move(a), std::move(b)});
    }

    ExprPtr condition(int depth) {
        const int choice = depth <= 0 ? pick(3) : pick(9);
        switch (choice) {
        case 8:
            return pick(2)
                       ? node(Expr::Form::Truth, pick(2) ? QStringLiteral("(") : QString(),
                              {value(depth - 1)})
                       : (pick(2) ? node(Expr::Form::In, QString(),
                                         {value(depth - 1), value(depth - 1), value(depth - 1)})
                                  : node(Expr::Form::Between, QString(),
                                         {value(depth - 1), value(depth - 1), value(depth - 1)}));
        case 0:
        case 4:
        case 5:
            return node(Expr::Form::Compare,
                        QString::fromLatin1(kComparisons[pick(std::size(kComparisons))]),
                        {value(depth), value(depth)});
        case 1: {
            auto e = std::make_shared<Expr>();
            e->form = Expr::Form::Like;
            e->pattern = QString::fromLatin1(kPatterns[pick(std::size(kPatterns))]);
            e->args = {value(depth)};
            return e;
        }
        case 2:
            return node(Expr::Form::IsNull, pick(2) ? QStringLiteral("Not") : QString(),
                        {value(depth)});
        case 3:
            return node(Expr::Form::Not, QString(), {condition(depth - 1)});
        default:
            return node(Expr::Form::Logic, pick(2) ? QStringLiteral("And") : QStringLiteral("Or"),
                        {condition(depth - 1), condition(depth - 1)});
        }
    }

private:
    size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(m_random); }

    ExprPtr leaf() {
        static const std::vector<ExprPtr> literals = {
            literal("0", V::wholeNumber(0)),
            literal("3", V::wholeNumber(3)),
            literal("-2", V::wholeNumber(-2)),
            literal("2.5", V::fraction(2.5)),
            literal("0.5", V::fraction(0.5)),
            literal("12", V::wholeNumber(12)),
            literal("'12'", V::ofText(QStringLiteral("12"))),
            literal("' 7 '", V::ofText(QStringLiteral(" 7 "))),
            literal("'2.5'", V::ofText(QStringLiteral("2.5"))),
            literal("'abc'", V::ofText(QStringLiteral("abc"))),
            literal("''", V::ofText(QString())),
            literal("'ab  '", V::ofText(QStringLiteral("ab  "))),
            literal("'01/31/2024'", V::ofText(QStringLiteral("01/31/2024"))),
            literal("'2024/02/29'", V::ofText(QStringLiteral("2024/02/29"))),
            literal("'2024-01-31 00:00:00'", V::ofText(QStringLiteral("2024-01-31 00:00:00"))),
            literal("CDate('2024-02-29 10:30:00')",
                    V::ofDate(QDateTime(QDate(2024, 2, 29), QTime(10, 30), Qt::UTC))),
            literal("Null", V::null()),
        };
        if (pick(2))
            return node(Expr::Form::Column,
                        QString::fromLatin1(kColumns[pick(std::size(kColumns))]));
        return literals[pick(literals.size())];
    }

    ExprPtr call(int depth) {
        const Function& f = kFunctions[pick(std::size(kFunctions))];
        const int count = f.minArgs + int(pick(size_t(f.maxArgs - f.minArgs + 1)));
        std::vector<ExprPtr> args;
        for (int i = 0; i < count; ++i) {
            if (f.unit && i == 0) {
                const char* u = kUnits[pick(std::size(kUnits))];
                args.push_back(literal(u, V::ofText(QString::fromLatin1(u).mid(1).chopped(1))));
            } else if (QLatin1String(f.name) == QLatin1String("IIf") && i == 0) {
                args.push_back(pick(3) ? condition(depth) : value(depth));
            } else {
                args.push_back(value(depth));
            }
        }
        return node(Expr::Form::Call, QString::fromLatin1(f.name), std::move(args));
    }

    std::mt19937_64 m_random;
};

// ---- running them --------------------------------------------------------------

// What a list shows in a cell, numbers within a rounding of each other alike.
QString shownText(const Variant& v) {
    return v.isEmptyOrNull() && !v.isString()
               ? QStringLiteral("<null>")
               : (v.isDateValue() ? QStringLiteral("date ") : QString()) + v.toString();
}

bool sameCell(const Variant& a, const Variant& b) {
    const QString x = shownText(a), y = shownText(b);
    if (x == y)
        return true;
    bool okX = false, okY = false;
    const double dx = x.toDouble(&okX), dy = y.toDouble(&okY);
    return okX && okY && std::fabs(dx - dy) <= 1e-9 * std::max(std::fabs(dx), std::fabs(dy));
}

// Every row's cells of a statement, or the failure.
struct Result {
    std::vector<std::vector<Variant>> rows;
    QString error;
};

Result run(const Connection& cn, const QString& sql) {
    Result r;
    try {
        Recordset rs;
        rs.OpenReadOnly(sql, cn, {}, adOpenStatic);
        for (; !rs.Eof(); rs.MoveNext()) {
            std::vector<Variant> cells;
            for (int i = 0; i < rs.FieldCount(); ++i)
                cells.push_back(rs.Fields(i).Value());
            r.rows.push_back(std::move(cells));
        }
    } catch (const AppError& e) {
        r.error = e.Description();
    }
    return r;
}

class DialectFuzz : public TallybookTest {
protected:
    void SetUp() override {
        TallybookTest::SetUp();
        TALLYBOOK_NEED_TEST_SERVER();
        file.create(DbEngine::File, home().path(QStringLiteral("fuzz.db")));
        server.create(DbEngine::Server, QString());
        seed(file, "DOUBLE");
        seed(server, "FLOAT");
        server.connect().MakeReaderRole();
        // One connection each, as a list's window keeps one while it loads.
        m_fileCn = file.connect();
        m_serverCn = server.connect();
        const QByteArray seedText = qgetenv("TALLYBOOK_DIALECT_SEED");
        m_seed = seedText == "random" ? std::random_device{}() : 20240229;
        if (!seedText.isEmpty() && seedText != "random")
            m_seed = seedText.toULongLong();
        const QByteArray count = qgetenv("TALLYBOOK_DIALECT_EXPRESSIONS");
        m_count = count.isEmpty() ? 2000 : count.toInt();
        std::cout << "dialect seed " << m_seed << ", " << m_count << " expressions\n";
    }

    // One disagreement, as the failure shows it.
    void disagree(const QString& sql, const QString& what) {
        if (++m_disagreements <= 25)
            ADD_FAILURE() << "seed " << m_seed << ": " << sql.toStdString() << "\n"
                          << what.toStdString();
    }

    // What a column of a statement shows for a row, as the rules give it.
    struct Probe {
        QString sql;
        std::function<V(const Row&)> expected;
        bool refused = false; // a server may refuse it
    };

    static Probe valueProbe(const ExprPtr& e) {
        return {e->sql(), [e](const Row& row) { return e->value(row); }, e->refusedSomewhere()};
    }

    // A condition, as a CASE chooses by it or as a value of its own: -1 or 0.
    static Probe conditionProbe(const ExprPtr& e, bool asValue) {
        const auto truth = [e](const Row& row, int yes) {
            bool apart = false;
            const Truth t = e->test(row, &apart);
            V v = t < 0 ? V::null() : V::wholeNumber(t ? yes : 0);
            v.apart = apart;
            return v;
        };
        if (asValue)
            return {e->sql(), [truth](const Row& row) { return truth(row, -1); },
                    e->refusedSomewhere()};
        return {QStringLiteral("CASE WHEN %1 THEN 1 WHEN NOT (%1) THEN 0 END").arg(e->sql()),
                [truth](const Row& row) { return truth(row, 1); }, e->refusedSomewhere()};
    }

    // An aggregate over every row; Min and Max of a choice of two kinds,
    // a text on a server, are left apart.
    static Probe aggregateProbe(const QString& function, const ExprPtr& e) {
        return {function + u'(' + e->sql() + u')',
                [function, e](const Row&) {
                    std::vector<V> values;
                    for (const Row& r : rows()) {
                        V v = e->value(r);
                        if (function != QLatin1String("Sum") && function != QLatin1String("Avg") &&
                            function != QLatin1String("Count"))
                            v.apart = v.apart || v.mixedChoice;
                        values.push_back(v);
                    }
                    return DialectRules::aggregate(function.toUpper(), values);
                },
                e->refusedSomewhere()};
    }

    static bool apartOnSomeRow(const Probe& p) {
        return p.refused || std::any_of(rows().begin(), rows().end(),
                                        [&p](const Row& row) { return p.expected(row).apart; });
    }

    // Probes as columns of one statement per batch; a batch that fails runs
    // its probes one by one to find which. Those a server may refuse run
    // alone there.
    void compare(const std::vector<Probe>& all, const QString& from) {
        std::vector<Probe> probes, refused;
        for (const Probe& p : all)
            (p.refused ? refused : probes).push_back(p);
        const size_t batch = 40;
        for (size_t first = 0; first < probes.size(); first += batch) {
            const std::vector<Probe> part(probes.begin() + long(first),
                                          probes.begin() +
                                              long(std::min(probes.size(), first + batch)));
            if (!compareBatch(part, from))
                for (const Probe& p : part)
                    compareBatch({p}, from);
        }
        for (size_t first = 0; first < refused.size(); first += batch) {
            const std::vector<Probe> part(refused.begin() + long(first),
                                          refused.begin() +
                                              long(std::min(refused.size(), first + batch)));
            QStringList columns;
            for (const Probe& p : part)
                columns << p.sql;
            const Result onFile =
                run(m_fileCn, QStringLiteral("SELECT %1 %2").arg(columns.join(u','), from));
            for (size_t i = 0; i < part.size(); ++i) {
                const Result onServer =
                    run(m_serverCn, QStringLiteral("SELECT %1 %2").arg(part[i].sql, from));
                if (!onFile.error.isEmpty())
                    disagree(part[i].sql, QStringLiteral("file: ") + onFile.error);
                else if (onServer.error.isEmpty())
                    compareCells(part[i], onFile, i, onServer, 0);
            }
        }
    }

    // A probe's column of each engine's result, row by row.
    void compareCells(const Probe& probe, const Result& onFile, size_t fileColumn,
                      const Result& onServer, size_t serverColumn) {
        const bool perRow = onFile.rows.size() == rows().size();
        QStringList differing;
        for (size_t r = 0; r < onFile.rows.size() && r < onServer.rows.size(); ++r) {
            const Row& row = rows()[r];
            const Variant& f = onFile.rows[r][fileColumn];
            const Variant& s = onServer.rows[r][serverColumn];
            const V expected = probe.expected(row);
            if (expected.apart)
                continue;
            const Variant e = expected.shown();
            if (!sameCell(f, s) || !sameCell(f, e))
                differing << QStringLiteral("%1: file %2, server %3, rules %4")
                                 .arg(perRow ? rowText(row) : QStringLiteral("all rows"),
                                      shownText(f), shownText(s), shownText(e));
        }
        if (onFile.rows.size() != onServer.rows.size())
            differing << QStringLiteral("%1 rows on the file, %2 on the server")
                             .arg(onFile.rows.size())
                             .arg(onServer.rows.size());
        if (!differing.isEmpty())
            disagree(probe.sql, differing.join(u'\n'));
    }

    QString rowText(const Row& row) const {
        return QStringLiteral("row %1 (W %2, F %3, C %4, T '%5', DT %6)")
            .arg(row.id)
            .arg(shownText(cell(row.w)), shownText(cell(row.f)), shownText(cell(row.c)), row.t.text,
                 shownText(cell(row.dt)));
    }

    // `from` is what follows the columns: every row in order, or one row of
    // aggregates.
    bool compareBatch(const std::vector<Probe>& probes, const QString& from) {
        QStringList columns;
        for (const Probe& p : probes)
            columns << p.sql;
        const QString sql =
            QStringLiteral("SELECT %1 %2").arg(columns.join(QStringLiteral(", ")), from);
        const Result onFile = run(m_fileCn, sql);
        const Result onServer = run(m_serverCn, sql);
        if (!onFile.error.isEmpty() || !onServer.error.isEmpty()) {
            if (probes.size() > 1)
                return false;
            disagree(columns[0],
                     QStringLiteral("file: %1\nserver: %2")
                         .arg(onFile.error.isEmpty() ? QStringLiteral("runs") : onFile.error,
                              onServer.error.isEmpty() ? QStringLiteral("runs") : onServer.error));
            return true;
        }
        for (size_t i = 0; i < probes.size(); ++i)
            compareCells(probes[i], onFile, i, onServer, i);
        return true;
    }

    // The rows in the order of a value, its Nulls left out (the engines put
    // them apart), ties by ID.
    void compareOrder(const std::vector<ExprPtr>& exprs) {
        for (const ExprPtr& e : exprs) {
            std::vector<std::pair<V, int>> values;
            bool apart = e->refusedSomewhere() || e->foldedOnTheServerOnly();
            for (const Row& row : rows()) {
                const V v = Expr::used(e->value(row));
                apart = apart || v.apart;
                if (!v.isNull())
                    values.emplace_back(v, row.id);
            }
            if (apart)
                continue;
            bool mixed = false;
            std::stable_sort(values.begin(), values.end(), [&mixed](const auto& a, const auto& b) {
                bool different = false;
                const Truth less =
                    DialectRules::compare(QStringLiteral("<"), a.first, b.first, &different);
                mixed = mixed || different || a.first.kind != b.first.kind;
                return less == 1;
            });
            if (mixed)
                continue;
            QStringList expected;
            for (const auto& [value, id] : values)
                expected << QString::number(id);
            const QString sql =
                QStringLiteral("SELECT ID FROM T_FUZZ WHERE %1 IS NOT NULL ORDER BY %1, ID")
                    .arg(e->sql());
            const auto listed = [](const Result& r) {
                QStringList out;
                for (const auto& cells : r.rows)
                    out << cells[0].toString();
                return r.error.isEmpty() ? out.join(u' ') : r.error;
            };
            const QString onFile = listed(run(m_fileCn, sql));
            const QString onServer = listed(run(m_serverCn, sql));
            if (onFile != expected.join(u' ') || onServer != expected.join(u' '))
                disagree(sql, QStringLiteral("file: %1\nserver: %2\nrules: %3")
                                  .arg(onFile, onServer, expected.join(u' ')));
        }
    }

    // Conditions in WHERE, several statements joined by UNION ALL: the rows
    // each selects.
    void compareWhere(const std::vector<ExprPtr>& conditions) {
        const size_t batch = 20;
        for (size_t first = 0; first < conditions.size(); first += batch) {
            std::vector<ExprPtr> part;
            for (size_t i = first; i < std::min(conditions.size(), first + batch); ++i)
                if (!conditions[i]->refusedSomewhere() &&
                    !apartOnSomeRow(conditionProbe(conditions[i], false)))
                    part.push_back(conditions[i]);
            QStringList selects;
            for (size_t i = 0; i < part.size(); ++i)
                selects << QStringLiteral("SELECT %1 AS K, ID FROM T_FUZZ WHERE %2")
                               .arg(i)
                               .arg(part[i]->sql());
            if (selects.isEmpty())
                continue;
            const QString sql =
                selects.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY K, ID");
            const Result onFile = run(m_fileCn, sql);
            const Result onServer = run(m_serverCn, sql);
            QStringList expected;
            for (size_t i = 0; i < part.size(); ++i)
                for (const Row& row : rows()) {
                    bool apart = false;
                    if (part[i]->test(row, &apart) == 1)
                        expected << QStringLiteral("%1|%2").arg(i).arg(row.id);
                }
            const auto listed = [](const Result& r) {
                QStringList out;
                for (const auto& cells : r.rows)
                    out << cells[0].toString() + u'|' + cells[1].toString();
                return r.error.isEmpty() ? out : QStringList{r.error};
            };
            if (listed(onFile) != expected || listed(onServer) != expected)
                disagree(sql, QStringLiteral("file: %1\nserver: %2\nrules: %3")
                                  .arg(listed(onFile).join(u' '), listed(onServer).join(u' '),
                                       expected.join(u' ')));
        }
    }

    EngineDatabase file, server;
    Connection m_fileCn, m_serverCn;
    quint64 m_seed = 0;
    int m_count = 0;
    int m_disagreements = 0;
};

TEST_F(DialectFuzz, ExpressionsGiveWhatTheRulesGiveOnBothEngines) {
    Generator g(m_seed);
    std::vector<Probe> values, aggregates;
    std::vector<ExprPtr> conditions, ordered;
    static const char* const kAggregates[] = {"Sum", "Avg", "Min", "Max", "Count"};
    for (int i = 0; i < m_count; ++i) {
        const ExprPtr e = g.value(1 + i % 3);
        values.push_back(valueProbe(e));
        // (A value written out is no order: a whole number names a column.)
        if (i % 10 == 0 && e->form != Expr::Form::Literal &&
            !(e->form == Expr::Form::Negate && e->args[0]->form == Expr::Form::Literal))
            ordered.push_back(e);
        if (i % 4 == 0)
            aggregates.push_back(aggregateProbe(
                QString::fromLatin1(kAggregates[i / 4 % std::size(kAggregates)]), e));
        if (i % 2 == 0) {
            const ExprPtr c = g.condition(i % 3);
            // In WHERE too, where a truth stands alone.
            if (i % 6 == 0)
                conditions.push_back(c);
            values.push_back(conditionProbe(c, false));
            // A condition of its own as a value: -1 or 0, as a yes/no field.
            if (c->form != Expr::Form::Truth)
                values.push_back(conditionProbe(c, true));
        }
    }
    compare(values, QStringLiteral("FROM T_FUZZ ORDER BY ID"));
    compare(aggregates, QStringLiteral("FROM T_FUZZ"));
    compareWhere(conditions);
    compareOrder(ordered);
    EXPECT_EQ(m_disagreements, 0) << "seed " << m_seed;
}

} // namespace
