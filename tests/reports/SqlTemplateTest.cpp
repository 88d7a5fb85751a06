/*
 * Checks how a report's SQL template turns into a statement with ? markers and a list of typed
 * values. The tests are tables of cases: each template goes through SqlTemplate with parameters
 * built by makeParams, and the resulting text and bound values are compared with the expected
 * ones. They cover splitting at braces, replacing %name keys, telling keys in code from keys in
 * literals and comments, and finding where a key's name ends.
 */
#include "TallybookTest.h"

#include "app/reports/SqlTemplate.h"

#include <QLocale>

namespace {

// One parameter in short form, in the order name, type, kind, value, so that a table row can say
// {"a", 2, 3, none}.
struct ParamSpec_SqlTemplateTest {
    const char* name;
    int32_t type;
    int32_t kind;
    Variant value;
};

// Builds a separate object for each spec and keeps their order. The file syntax is set on all of
// them, whichever dialect the template is later applied with.
SqlParamCollection makeParams(const std::vector<ParamSpec_SqlTemplateTest>& specs) {
    SqlParamCollection out;
    for (const ParamSpec_SqlTemplateTest& s : specs) {
        auto p = std::make_shared<clsSqlParam>();
        p->param_name = Variant(s.name);
        p->FieldType = s.type;
        p->param_type = Variant(s.kind);
        p->Value = s.value;
        p->syntax = clsSqlParam::syntaxFile;
        out.push_back(p);
    }
    return out;
}

// The bound values as "kind:text", Null as <null>.
QStringList values(const ado::Params& params) {
    QStringList out;
    // Null is tested first so that it can't be mistaken for an empty text, which shows as "8:".
    // The kind in front tells the number 3 ("20:3") from a text.
    for (const Variant& v : params)
        out << (v.isNull() ? QStringLiteral("<null>")
                           : QStringLiteral("%1:%2").arg(v.kind()).arg(v.toString()));
    return out;
}

const Variant none = Variant::null();

TEST(SqlTemplateTest, PiecesFollowTheBlocks) {
    // Pieces alternate: even positions lie outside braces and odd ones inside. That is why "{a}b"
    // starts with an empty piece and "A{B}{C}D" has one between its two blocks. The first closing
    // brace ends a block, so blocks can't nest, and a brace without its partner stays plain text.
    const struct {
        const char* matrix;
        QStringList pieces;
    } cases[] = {
        {"SELECT 1", {"SELECT 1"}},
        {"{a}b", {"", "a", "b"}},
        {"A{B}{C}D", {"A", "B", "", "C", "D"}},
        {"SELECT {a {b} c}", {"SELECT ", "a {b", " c}"}},
        {"x{a}y{z", {"x", "a", "y{z"}},
        {"{", {"{"}},
        {"a}b", {"a}b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SqlTemplate::Pieces(QString::fromUtf8(c.matrix)), c.pieces) << c.matrix;
}

TEST(SqlTemplateTest, KeysBecomeMarkersWithTypedValues) {
    // The expected date text below comes from this value's own toString, so the cases don't depend
    // on how a date is written out.
    const QDateTime march(QDate(2008, 3, 1), QTime(0, 0));
    // An empty kind-3 parameter removes the piece that holds its key. With date empty, "{ AND d >=
    // %date}" vanishes while the date_to block stays. Without braces the whole statement is one
    // piece, so the result is an empty text.
    const struct {
        const char* what;
        const char* matrix;
        // The kind decides what happens to a key. Kind 3 needs a value, kinds 1 and 4 leave the
        // key as written and keep its block, and kinds 0 and 5 are replaced even when the value is
        // Null.
        std::vector<ParamSpec_SqlTemplateTest> params;
        const char* text;
        // Values are listed in the order of their markers. A key inside a quoted literal adds
        // none, because its text is written in place: '%profession%' becomes 'O''Neil%', the last
        // percent sign stays, and only the second key is bound.
        QStringList bound;
    } cases[] = {
        {"no braces, every value given",
         "SELECT * FROM t WHERE a = %a AND b = %b",
         {{"a", 2, 3, Variant("3")}, {"b", 1, 3, Variant("x")}},
         "SELECT * FROM t WHERE a = ? AND b = ?",
         {"20:3", "8:x"}},
        {"a lone key of an empty kind-3 parameter empties the statement",
         "SELECT * FROM t WHERE a = %a",
         {{"a", 2, 3, none}},
         "",
         {}},
        {"an opening brace first opens a block",
         "{SELECT 1 WHERE %a}SELECT 2",
         {{"a", 2, 3, none}},
         "SELECT 2",
         {}},
        {"blocks joined", "A{B}{C}D", {}, "ABCD", {}},
        {"blocks do not nest", "SELECT {a {b} c}", {}, "SELECT a {b c}", {}},
        {"a key that begins a longer name is not that key",
         "WHERE 1=1{ AND d >= %date}{ AND d <= %date_to}",
         {{"date", 3, 3, none}, {"date_to", 3, 3, Variant(march)}},
         "WHERE 1=1 AND d <= ?",
         {QStringLiteral("7:%1").arg(Variant(march).toString())}},
        {"a valued shorter key leaves the longer one alone",
         "WHERE 1=1{ AND d >= %date}{ AND d <= %date_to}",
         {{"date", 3, 3, Variant(march)}, {"date_to", 3, 3, none}},
         "WHERE 1=1 AND d >= ?",
         {QStringLiteral("7:%1").arg(Variant(march).toString())}},
        {"a key inside a quoted literal takes the text with its quotes doubled",
         "SELECT * FROM t WHERE n LIKE '%profession%' AND k = %profession",
         {{"profession", 1, 3, Variant("O'Neil")}},
         "SELECT * FROM t WHERE n LIKE 'O''Neil%' AND k = ?",
         {"8:O'Neil"}},
        {"a value holding a later key is not searched again",
         "WHERE a = %a AND b = %b",
         {{"a", 1, 3, Variant("%b")}, {"b", 1, 3, Variant("B")}},
         "WHERE a = ? AND b = ?",
         {"8:%b", "8:B"}},
        {"a value holding its own key is not searched again",
         "WHERE a LIKE '%a' OR a = %a",
         {{"a", 1, 3, Variant("%a")}},
         "WHERE a LIKE '%a' OR a = ?",
         {"8:%a"}},
        {"kinds 1 and 4 leave their keys",
         "WHERE a = %a AND b = %b{ AND c = %c}",
         {{"a", 1, 1, Variant("x")}, {"b", 1, 4, none}, {"c", 1, 1, none}},
         "WHERE a = %a AND b = %b AND c = %c",
         {}},
        {"other kinds replace with or without a value",
         "WHERE a = %a AND b = %b",
         {{"a", 2, 0, none}, {"b", 2, 5, Variant("4")}},
         "WHERE a = ? AND b = ?",
         {"<null>", "20:4"}},
        {"a percent sign that begins no key stays",
         "WHERE n LIKE 'a%' AND p = 5 % 2 AND q = %unknown AND r = %a",
         {{"a", 2, 3, Variant("1")}},
         "WHERE n LIKE 'a%' AND p = 5 % 2 AND q = %unknown AND r = ?",
         {"20:1"}},
        {"a text meant to end the statement is one value",
         "SELECT * FROM T_LINKS WHERE NAME = %n",
         {{"n", 1, 3, Variant("'; DROP TABLE T_LINKS; --")}},
         "SELECT * FROM T_LINKS WHERE NAME = ?",
         {"8:'; DROP TABLE T_LINKS; --"}},
        {"yes/no, decimal and empty text keep their types",
         "WHERE a = %a AND b = %b AND c = %c",
         {{"a", 4, 3, Variant("false")},
          {"b", 5, 3, Variant("12.3456789")},
          {"c", 1, 3, Variant("")}},
         "WHERE a = ? AND b = ? AND c = ?",
         {"11:False", "5:12.3456789", "8:"}},
    };
    for (const auto& c : cases) {
        const ado::SqlCondition out = SqlTemplate::Apply(
            QString::fromUtf8(c.matrix), makeParams(c.params), ado::SqlDialect::Jet);
        // Text and values are checked together, since a marker without its value, or the reverse,
        // would leave the statement unusable.
        EXPECT_EQ(out.text, QString::fromUtf8(c.text)) << c.what;
        EXPECT_EQ(values(out.params), c.bound) << c.what;
    }
}

TEST(SqlTemplateTest, TextsNamesAndCommentsAreFoundAsTheEngineReadsThem) {
    using ado::SqlDialect;
    // Written into the statement as plain text, this value would change the condition. If the scan
    // misjudged where a literal or comment ends, OR 1=1 would show up in the text where a ? is
    // expected.
    const Variant injection("nm OR 1=1");
    const struct {
        const char* what;
        SqlDialect dialect;
        const char* matrix;
        Variant value;
        const char* text;
        // Zero means that the key stayed as written or that its text went into a literal. For the
        // escape text, a\'b is written as a\\''b, with both the backslash and the quote doubled.
        int bound;
    } cases[] = {
        {"an apostrophe in a line comment", SqlDialect::Jet,
         "SELECT * FROM t -- don't\nWHERE n = %n", injection,
         "SELECT * FROM t -- don't\nWHERE n = ?", 1},
        {"an apostrophe in a block comment", SqlDialect::TSql,
         "SELECT * FROM t /* it's */ WHERE n = %n", injection,
         "SELECT * FROM t /* it's */ WHERE n = ?", 1},
        {"a nested comment on the server", SqlDialect::TSql,
         "SELECT * FROM t /* a /* b */ it's */ WHERE n = %n", injection,
         "SELECT * FROM t /* a /* b */ it's */ WHERE n = ?", 1},
        {"an escaped quote on the server", SqlDialect::TSql,
         "SELECT * FROM t WHERE a = E'\\'' AND n = %n", injection,
         "SELECT * FROM t WHERE a = E'\\'' AND n = ?", 1},
        {"a dollar-quoted apostrophe", SqlDialect::TSql,
         "SELECT * FROM t WHERE a = $q$'$q$ AND n = %n", injection,
         "SELECT * FROM t WHERE a = $q$'$q$ AND n = ?", 1},
        {"an apostrophe in a quoted name", SqlDialect::TSql, "SELECT * FROM t WHERE \"it's\" = %n",
         injection, "SELECT * FROM t WHERE \"it's\" = ?", 1},
        {"a line comment ends at a carriage return on the server", SqlDialect::TSql,
         "SELECT * FROM t -- don't\rWHERE n = %n", injection,
         "SELECT * FROM t -- don't\rWHERE n = ?", 1},
        {"a key in a comment stays", SqlDialect::Jet, "SELECT * FROM t -- %n\nWHERE 1=1", injection,
         "SELECT * FROM t -- %n\nWHERE 1=1", 0},
        {"a key in a dollar-quoted text stays", SqlDialect::TSql, "SELECT $$%n$$ AS a FROM t",
         injection, "SELECT $$%n$$ AS a FROM t", 0},
        {"inside an escape text the backslash is doubled too", SqlDialect::TSql,
         "SELECT * FROM t WHERE a LIKE E'%n%'", Variant("a\\'b"),
         "SELECT * FROM t WHERE a LIKE E'a\\\\''b%'", 0},
        {"inside a double-quoted text its quote is doubled", SqlDialect::Jet,
         "SELECT * FROM t WHERE a LIKE \"%n*\"", Variant("say \"hi\" it's"),
         "SELECT * FROM t WHERE a LIKE \"say \"\"hi\"\" it's*\"", 0},
        {"a statement the engine cannot read keeps its keys", SqlDialect::Jet,
         "SELECT * FROM t WHERE a = 'x AND n = %n", injection,
         "SELECT * FROM t WHERE a = 'x AND n = %n", 0},
    };
    for (const auto& c : cases) {
        const ado::SqlCondition out = SqlTemplate::Apply(
            QString::fromUtf8(c.matrix), makeParams({{"n", 1, 3, c.value}}), c.dialect);
        EXPECT_EQ(out.text, QString::fromUtf8(c.text)) << c.what;
        EXPECT_EQ(static_cast<int>(out.params.size()), c.bound) << c.what;
    }
}

// A key ends where its name can't go on: an underscore or a digit continues it, while a bracket, a
// percent sign or the end of the text closes it. Case counts, so %Date is not date. In
// "%date%date_to" the first key matches even though the second is a longer name.
TEST(SqlTemplateTest, HoldsKeyStopsAtTheKeysEnd) {
    const struct {
        const char* text;
        const char* name;
        bool holds;
    } cases[] = {
        {"a = %date", "date", true},   {"a = %date_to", "date", false},
        {"a = %date2", "date", false}, {"a = %date)", "date", true},
        {"a = %Date", "date", false},  {"%date%date_to", "date", true},
        {"a = %dat", "date", false},   {"100%", "date", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SqlTemplate::HoldsKey(QString::fromUtf8(c.text), QString::fromUtf8(c.name)),
                  c.holds)
            << c.text << " / " << c.name;
}

} // namespace
