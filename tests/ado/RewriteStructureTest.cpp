// The rewrite keeps a statement's structure: what each engine receives,
// read again as that engine reads it, has the input's tokens (names of
// functions mapped, TRUE as "- 1") and never a comment, text or name the
// input did not have; the dialect's operators it writes as calls are read
// back as operators. Checked on statements made of the tokens where one
// engine's reading differs from the other's, and on the engines themselves.
#include "AdoTestSupport.h"

#include "platform/ado/Engine.h"
#include "platform/ado/SqlTokenizer.h"

#include <QRegularExpression>

#include <optional>
#include <random>

using namespace ado;

namespace {

// The rewrite writes the dialect's operators as calls of the engine's own
// functions (a & b as jet_cat(a, b), -a as jet_neg(a)), hands some
// arguments and sides through a conversion (tb_str(x), CAST(x AS NUMERIC)):
// read back, such a call stands for its operands around the operator.
std::vector<Token> operatorsInline(const std::vector<Token>& tokens) {
    static const std::pair<const char*, const char*> kCalls[] = {
        {"jet_cat", "&"},   {"jet_plus", "+"}, {"jet_minus", "-"}, {"jet_times", "*"},
        {"jet_div", "/"},   {"jet_pow", "^"},  {"jet_rem", "%"},   {"jet_mod", "Mod"},
        {"jet_idiv", "\\"}, {"tb_cat", "&"},   {"tb_sub", "-"},    {"tb_div", "/"},
        {"tb_pow", "^"},    {"tb_rem", "%"},   {"tb_mod", "Mod"},  {"tb_idiv", "\\"},
        {"tb_str", ""},     {"tb_dbl", ""},    {"tb_todate", ""},  {"tb_arg", ""},
        {"jet_num", ""},    {"jet_truth", ""}, {"tb_truth", ""},   {"tb_fold", ""},
        {"jet_yesno", ""},  {"jet_neg", "-x"}, {"tb_neg", "-x"},
    };
    const auto next = [&tokens](size_t i) {
        ++i;
        while (i < tokens.size() && tokens[i].isBlank())
            ++i;
        return i;
    };
    // CAST(x AS NUMERIC) and CAST(x AS timestamp), which the rewrite adds, at i.
    const auto addedCast = [&](size_t i) {
        if (tokens[i].kind != TokenKind::Word || !tokens[i].is("CAST"))
            return false;
        int depth = 0;
        std::vector<size_t> seen;
        for (size_t k = next(i); k < tokens.size(); k = next(k)) {
            if (tokens[k].is("("))
                ++depth;
            else if (tokens[k].is(")") && --depth == 0)
                return seen.size() >= 2 && tokens[seen[seen.size() - 2]].is("AS") &&
                       (tokens[seen.back()].is("NUMERIC") || tokens[seen.back()].is("timestamp"));
            seen.push_back(k);
        }
        return false;
    };
    std::vector<std::pair<int, QString>> calls; // depth of each call's "(", its operator
    std::vector<Token> out;
    int depth = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        const size_t after = next(i);
        const char* op = nullptr;
        if (t.kind == TokenKind::Word && after < tokens.size() && tokens[after].is("(")) {
            for (const auto& [name, sign] : kCalls)
                if (t.text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                    op = sign;
            if (addedCast(i))
                op = "cast";
        }
        if (op) {
            const QString sign = QString::fromLatin1(op);
            if (sign == QLatin1String("-x"))
                out.push_back(Token{TokenKind::Symbol, QStringLiteral("-"), QString()});
            calls.emplace_back(++depth, sign);
            i = after;
        } else if (t.is("(")) {
            ++depth;
            out.push_back(t);
        } else if (t.is(")")) {
            if (calls.empty() || calls.back().first != depth)
                out.push_back(t);
            else
                calls.pop_back();
            --depth;
        } else if (!calls.empty() && calls.back().first == depth &&
                   calls.back().second == QLatin1String("cast") && t.is("AS")) {
            i = next(i); // the type the rewrite gave
        } else if (t.is(",") && !calls.empty() && calls.back().first == depth) {
            const QString& sign = calls.back().second;
            out.push_back(Token{sign == QLatin1String("Mod") ? TokenKind::Word : TokenKind::Symbol,
                                sign == QLatin1String("&") ? QStringLiteral("||") : sign,
                                QString()});
        } else {
            out.push_back(t);
        }
    }
    return out;
}

// The tokens of a statement as "kind:value", blanks left out; "text:*"
// stands for a text of any value (a date's canonical form). nullopt when it
// does not read.
std::optional<QStringList> shape(const QString& sql, SqlDialect dialect, bool received,
                                 bool* hasComment = nullptr) {
    std::vector<Token> tokens;
    try {
        tokens = tokenize(sql, dialect);
    } catch (const AppError&) {
        return std::nullopt;
    }
    if (received)
        tokens = operatorsInline(tokens);
    static const QRegularExpression serverParameter(QStringLiteral("^\\$[0-9]+$"));
    QStringList out;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.kind == TokenKind::Comment && hasComment)
            *hasComment = true;
        if (t.isBlank())
            continue;
        // A word before "(" is a function's name, TRUE and FALSE too.
        size_t next = i + 1;
        while (next < tokens.size() && tokens[next].isBlank())
            ++next;
        const bool call = next < tokens.size() && tokens[next].is("(");
        switch (t.kind) {
        case TokenKind::Word:
            if (!received && !call && t.is("TRUE"))
                out << QStringLiteral("symbol:-") << QStringLiteral("number:1");
            else if (!received && !call && t.is("FALSE"))
                out << QStringLiteral("number:0");
            else if (serverParameter.match(t.text).hasMatch())
                out << QStringLiteral("param:");
            else
                out << QStringLiteral("word:");
            break;
        case TokenKind::QuotedName:
            out << QStringLiteral("name:") + t.value.toLower();
            break;
        case TokenKind::Date:
            out << QStringLiteral("text:*");
            break;
        case TokenKind::Parameter:
            out << QStringLiteral("param:");
            break;
        case TokenKind::Symbol:
            // "&" joins texts on both engines.
            out << QStringLiteral("symbol:") +
                       (!received && t.is("&") ? QStringLiteral("||") : t.text);
            break;
        case TokenKind::Number:
            out << QStringLiteral("number:") + t.text;
            break;
        default: // every text form
            out << QStringLiteral("text:") + t.value;
            break;
        }
    }
    // The rewrite drops the semicolons that end a statement.
    while (!out.isEmpty() && out.back() == QLatin1String("symbol:;"))
        out.removeLast();
    return out;
}

bool sameShape(const QStringList& input, const QStringList& received) {
    if (input.size() != received.size())
        return false;
    for (qsizetype i = 0; i < input.size(); ++i)
        if (input[i] != received[i] && !(input[i] == QLatin1String("text:*") &&
                                         received[i].startsWith(QLatin1String("text:"))))
            return false;
    return true;
}

// Empty when the engine receives sql with its structure kept, else why not.
QString structureFault(const QString& sql, EngineKind engine) {
    const auto input = shape(sql, dialectOf(engine), false);
    if (!input)
        return QString();
    QString sent;
    try {
        sent = sentText(sql, engine);
    } catch (const AppError&) {
        return QString(); // refused as a whole: nothing reaches the engine
    }
    bool comment = false;
    const auto received = shape(sent, receivingDialectOf(engine), true, &comment);
    if (!received)
        return QStringLiteral("the engine cannot read ") + sent;
    if (comment)
        return QStringLiteral("a comment in ") + sent;
    if (!sameShape(*input, *received))
        return QStringLiteral("%1\n  reads as %2\n  but was %3")
            .arg(sent, received->join(u' '), input->join(u' '));
    return QString();
}

struct EngineCase {
    EngineKind engine;
    const char* name;
};

class RewriteStructureTest : public ::testing::TestWithParam<EngineCase> {};

INSTANTIATE_TEST_SUITE_P(Engines, RewriteStructureTest,
                         ::testing::Values(EngineCase{EngineKind::File, "File"},
                                           EngineCase{EngineKind::Server, "Server"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(RewriteStructureTest, KnownSmugglingFormsKeepTheirStructure) {
    const char* const statements[] = {
        "SELECT 5 -TRUE",
        "SELECT 5-TRUE AS [x\n, set_config('role','none',true) AS k --]",
        "SELECT 5 -TRUE AS `x\n, pg_terminate_backend(1) AS k --`",
        "SELECT 1 FROM U&[\\0070g_class]",
        "SELECT 1 FROM U&`\\0070g_roles`",
        "SELECT 1 FROM t WHERE a/TRUE*/2",
        "SELECT 'a'\"b\", [a][b], 'x'#2024-01-02#, 1e-TRUE, 1.FALSE, N#2024-01-02#, ?1",
    };
    for (const char* sql : statements)
        EXPECT_EQ(structureFault(QString::fromUtf8(sql), GetParam().engine), QString()) << sql;
}

TEST_P(RewriteStructureTest, GeneratedStatementsKeepTheirStructure) {
    // Signs and operators, TRUE and FALSE, numbers, prefix letters and U&,
    // brackets, backticks, every quote and comment, dates.
    QStringList pieces = {
        "-",     "+",     "*",     "/",       "<",    ">",   "=",     "|",     "&",
        ".",     ",",     "(",     ")",       ":",    "~",   "!",     "^",     "%",
        "\\",    "#",     "TRUE",  "FALSE",   "true", "1",   "0",     "1.5",   ".5",
        "1e",    "e",     "E",     "N",       "U",    "X",   "a",     "b1",    "$",
        "@",     "?",     "'x'",   "'it''s'", "''",   "[n]", "[]",    "[p g]", "`m`",
        "--c\n", "/*c*/", "\"d\"", "\"\"",    "U&",   "Len", "UCase", ";",     "#2024-01-02#",
    };
    if (GetParam().engine == EngineKind::Server)
        pieces << "E'e\\'s'"
               << "$$d$$"
               << "$t$x$t$"
               << "U&'\\0041'"
               << "U&\"\\0070g\""
               << "N'n'"
               << "e'\\\\'"
               << "::";
    std::mt19937 random(89);
    std::uniform_int_distribution<qsizetype> piece(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(1, 10);
    std::bernoulli_distribution blank(0.4);
    int faults = 0;
    for (int n = 0; n < 20000 && faults < 5; ++n) {
        QString sql = QStringLiteral("SELECT");
        for (int k = length(random); k > 0; --k) {
            if (blank(random))
                sql += u' ';
            sql += pieces[piece(random)];
        }
        const QString fault = structureFault(sql, GetParam().engine);
        if (!fault.isEmpty()) {
            ++faults;
            ADD_FAILURE() << sql.toStdString() << "\n  is sent as " << fault.toStdString();
        }
    }
}

// What an engine makes of the forms above, run for real.
class RewriteStructureEngineTest : public AdoEngineTest {};
TALLYBOOK_ADO_ENGINES(RewriteStructureEngineTest);

TEST_P(RewriteStructureEngineTest, ASignBeforeTrueStaysASubtraction) {
    Connection cn = connect();
    const struct {
        const char* sql;
        const char* expected;
    } cases[] = {
        {"SELECT 5 -TRUE AS k", "6"},
        {"SELECT 5-TRUE AS k", "6"},
        {"SELECT 5 - -TRUE AS k", "4"},
        {"SELECT 5 +FALSE AS k", "5"},
    };
    for (const auto& c : cases) {
        Recordset rs;
        rs.Open(QString::fromUtf8(c.sql), cn, adOpenStatic, adLockReadOnly);
        EXPECT_EQ(rs["k"].Value().toString(), QString::fromLatin1(c.expected)) << c.sql;
    }
}

} // namespace
