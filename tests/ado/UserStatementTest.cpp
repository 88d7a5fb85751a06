// Statements users write reach each engine as the engine reads them: every
// text and comment form of both engines is found, a second statement never
// hides in one, and inside a read-only scope nothing can change.
#include "AdoTestSupport.h"

#include "platform/ado/ReadOnlyScope.h"
#include "platform/ado/RowReader.h"
#include "platform/ado/SqlKeywords.h"
#include "platform/ado/SqlTokenizer.h"
#include "platform/ado/Transaction.h"

using namespace ado;

namespace {

// The tokens that are not blank, as "kind:value".
QStringList tokenKinds(const QString& sql, SqlDialect dialect) {
    static const char* const kNames[] = {"space", "comment", "word",  "name",   "text",
                                         "etext", "dtext",   "qtext", "number", "date",
                                         "param", "symbol",  "utext"};
    QStringList out;
    for (const Token& t : tokenize(sql, dialect))
        if (!t.isBlank())
            out << QString::fromLatin1(kNames[int(t.kind)]) + u':' + t.value;
    return out;
}

TEST(SqlTokenizerTest, EveryTextAndCommentFormIsReadAsItsEngineReadsIt) {
    const struct {
        const char* what;
        SqlDialect dialect;
        const char* sql;
        QStringList tokens;
    } cases[] = {
        {"an escape text on the server",
         SqlDialect::TSql,
         "SELECT E'it\\'s' , 1",
         {"word:SELECT", "etext:it's", "symbol:", "number:"}},
        {"the same letters on the file engine",
         SqlDialect::Jet,
         "SELECT E'it\\' , 1",
         {"word:SELECT", "word:E", "text:it\\", "symbol:", "number:"}},
        {"escapes of an escape text",
         SqlDialect::TSql,
         "E'\\n\\t\\x41\\101\\u00e9\\\\\\q'''",
         {"etext:\n\tAA\u00e9\\q'"}},
        {"escaped bytes read as UTF-8", SqlDialect::TSql, "e'\\303\\251'", {"etext:\u00e9"}},
        {"a dollar-quoted text",
         SqlDialect::TSql,
         "SELECT $$it's; DELETE$$",
         {"word:SELECT", "dtext:it's; DELETE"}},
        {"a tagged dollar-quoted text holds another tag",
         SqlDialect::TSql,
         "$a$ $$ ' $b$ $a$",
         {"dtext: $$ ' $b$ "}},
        {"a dollar sign that opens no text",
         SqlDialect::TSql,
         "$1 + a$b$",
         {"word:$1", "symbol:", "word:a$b$"}},
        {"block comments nest on the server",
         SqlDialect::TSql,
         "a /* x /* y */ 'z */ b",
         {"word:a", "word:b"}},
        {"and not on the file engine", SqlDialect::Jet, "a /* x /* y */ b", {"word:a", "word:b"}},
        {"a line comment ends at a carriage return on the server",
         SqlDialect::TSql,
         "a -- x\rb",
         {"word:a", "word:b"}},
        {"but not on the file engine", SqlDialect::Jet, "a -- x\rb\nc", {"word:a", "word:c"}},
        {"a double-quoted name on the server", SqlDialect::TSql, "\"it\"\"s\"", {"name:it\"s"}},
        {"a double-quoted text on the file engine",
         SqlDialect::Jet,
         "\"it\"\"s\"",
         {"qtext:it\"s"}},
        {"a name with Unicode escapes on the server",
         SqlDialect::TSql,
         "SELECT U&\"\\0070g_sleep\"(1)",
         {"word:SELECT", "name:pg_sleep", "symbol:", "number:", "symbol:"}},
        {"a text with its own escape character",
         SqlDialect::TSql,
         "u&'d!0061t!+000061 !!''' UESCAPE '!'",
         {"utext:data !'"}},
        {"an escape clause after comments",
         SqlDialect::TSql,
         "U&\"a*0062\" /* c */ uescape -- d\n '*' , 1",
         {"name:ab", "symbol:", "number:"}},
        {"a surrogate pair and a doubled escape",
         SqlDialect::TSql,
         "U&'\\D83D\\DE00\\\\'",
         {"utext:\U0001F600\\"}},
        {"no escape clause: a word after the text",
         SqlDialect::TSql,
         "U&'a' uescaped",
         {"utext:a", "word:uescaped"}},
        {"the file engine reads U, & and a text",
         SqlDialect::Jet,
         "U&\"\\0070\"",
         {"word:U", "symbol:", "qtext:\\0070"}},
    };
    for (const auto& c : cases) {
        QStringList got = tokenKinds(QString::fromUtf8(c.sql), c.dialect);
        // Symbols and numbers by kind only.
        for (QString& t : got)
            if (t.startsWith(QLatin1String("symbol:")) || t.startsWith(QLatin1String("number:")))
                t = t.section(u':', 0, 0) + u':';
        EXPECT_EQ(got, c.tokens) << c.what;
    }
}

TEST(SqlTokenizerTest, UnreadableTextsAreRefused) {
    const struct {
        SqlDialect dialect;
        const char* sql;
    } cases[] = {
        {SqlDialect::TSql, "SELECT E'open"},
        {SqlDialect::TSql, "SELECT E'\\'"},
        {SqlDialect::TSql, "SELECT $a$ open $b$"},
        {SqlDialect::TSql, "SELECT /* /* */"},
        {SqlDialect::TSql, "SELECT E'\\uD800'"},
        {SqlDialect::TSql, "SELECT E'\\u12'"},
        {SqlDialect::TSql, "SELECT E'\\377'"},
        {SqlDialect::TSql, "SELECT E'\\000'"},
        {SqlDialect::Jet, "SELECT 'a"},
        {SqlDialect::Jet, "SELECT /* a"},
        {SqlDialect::TSql, "SELECT U&'\\00'"},
        {SqlDialect::TSql, "SELECT U&'\\D83D'"},
        {SqlDialect::TSql, "SELECT U&'\\DE00'"},
        {SqlDialect::TSql, "SELECT U&'\\0000'"},
        {SqlDialect::TSql, "SELECT U&'\\+110000'"},
        {SqlDialect::TSql, "SELECT U&\"\""},
        {SqlDialect::TSql, "SELECT U&\"a\" UESCAPE 'ab'"},
        {SqlDialect::TSql, "SELECT U&\"a\" UESCAPE '+'"},
        {SqlDialect::TSql, "SELECT U&\"a\" UESCAPE x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf([&] { tokenize(QString::fromUtf8(c.sql), c.dialect); }), errCommandSyntax)
            << c.sql;
    EXPECT_EQ(errorOf([] { tokenize(QStringLiteral("SELECT 1") + QChar(0), SqlDialect::Jet); }),
              errCommandSyntax);
}

TEST(SqlKeywordsTest, KeywordsOfEitherEngineAreKnownInAnyCase) {
    const struct {
        const char* word;
        bool keyword;
    } cases[] = {
        {"user", true},  {"Current_Date", true}, {"select", true},     {"KEY", true},
        {"ilike", true}, {"varchar", true},      {"prof_name", false}, {"salary", false},
        {"name", false}, {"auName", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isKeyword(QString::fromLatin1(c.word)), c.keyword) << c.word;
}

class UserStatementTest : public AdoEngineTest {
protected:
    void SetUp() override {
        AdoEngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec("CREATE TABLE t_victim (id int NOT NULL, name nvarchar(10) NULL, CONSTRAINT "
             "pk_t_victim PRIMARY KEY (id))");
        for (int i = 1; i <= 3; ++i)
            exec("INSERT INTO t_victim (id, name) VALUES (?, 'v')", {Variant(int32_t(i))});
        exec("CREATE TABLE t_ident (id int NOT NULL IDENTITY(1,1), name nvarchar(10) NULL, "
             "CONSTRAINT pk_t_ident PRIMARY KEY (id))");
        exec("INSERT INTO t_ident (name) VALUES ('a')");
        exec("INSERT INTO t_ident (name) VALUES ('b')");
    }

    // What must stay whatever a statement asked for.
    QStringList state() const {
        QStringList out = rows("SELECT id, name FROM t_victim ORDER BY id");
        out << db().tables().join(u',');
        return out;
    }
    // The id the next row of t_ident gets; the row goes again.
    QString nextIdentity() {
        exec("INSERT INTO t_ident (name) VALUES ('probe')");
        const QStringList ids = column("SELECT id FROM t_ident WHERE name='probe'");
        exec("DELETE FROM t_ident WHERE name='probe'");
        return ids.join(u',');
    }
};
TALLYBOOK_ADO_ENGINES(UserStatementTest);

TEST_P(UserStatementTest, ATextOfAnyFormNeverHidesASecondStatement) {
    const QStringList before = state();
    const char* const statements[] = {
        "SELECT E'\\'' AS prof_id, 'x' AS prof_name; DELETE FROM t_victim; --'",
        "SELECT $$'$$ AS prof_id, 'x' AS prof_name; DELETE FROM t_victim; --'",
        "SELECT $a$'$a$ AS prof_id, 'x' AS prof_name; DELETE FROM t_victim; --'",
        "SELECT 1 AS k /* a */ ; DELETE FROM t_victim; /* b */",
        "SELECT 1 AS k -- a\r; DELETE FROM t_victim",
    };
    Connection cn = connect();
    for (const char* sql : statements) {
        SCOPED_TRACE(sql);
        // Refused, or read as the engine reads it: either way nothing goes.
        errorOf([&] { cn.Execute(QString::fromUtf8(sql)); });
        Recordset rs;
        errorOf([&] { rs.Open(QString::fromUtf8(sql), cn, adOpenStatic); });
        EXPECT_EQ(state(), before);
    }
}

TEST_P(UserStatementTest, AnEscapedOrDollarQuotedTextStaysAText) {
    if (!isServer())
        GTEST_SKIP() << "the forms are the server's";
    Connection cn = connect();
    Recordset rs;
    rs.Open("SELECT E'it\\'s; DELETE FROM t_victim; --' AS a, $q$it's$q$ AS b /* /* */ */", cn,
            adOpenStatic);
    EXPECT_EQ(rs["a"].Value().toString(), "it's; DELETE FROM t_victim; --");
    EXPECT_EQ(rs["b"].Value().toString(), "it's");
}

TEST_P(UserStatementTest, InsideAReadOnlyScopeNothingChanges) {
    const QStringList before = state();
    const QString identity = nextIdentity();
    Connection cn = connect();
    QStringList writes = {
        "INSERT INTO t_victim (id, name) VALUES (9, 'new')",
        "UPDATE t_victim SET name='x'",
        "DELETE FROM t_victim",
        "DROP TABLE t_victim",
        "CREATE TABLE t_made (id int NULL)",
    };
    if (isServer())
        writes << "SELECT setval(pg_get_serial_sequence('t_ident','id'), 1) AS k"
               << "SELECT nextval(pg_get_serial_sequence('t_ident','id')) AS k"
               << "SELECT id FROM t_victim FOR UPDATE";
    for (const QString& sql : writes) {
        SCOPED_TRACE(sql.toStdString());
        {
            ReadOnlyScope scope(cn);
            EXPECT_NE(errorOf([&] { cn.Execute(sql); }), 0);
        }
        Recordset rs;
        EXPECT_NE(errorOf([&] { rs.OpenReadOnly(sql, cn); }), 0);
        EXPECT_EQ(rs.State(), adStateClosed);
        // A server's rows stream: its refusal may come with the first row.
        EXPECT_NE(errorOf([&] {
                      RowReader read(cn, sql, {}, RowReader::Source::User);
                      while (read.Next()) {
                      }
                  }),
                  0);
    }
    {
        ReadOnlyScope scope(cn);
        Recordset rs;
        rs.Open("SELECT COUNT(*) AS n FROM t_victim", cn, adOpenStatic);
        EXPECT_EQ(rs["n"].Value().toInt(), 3) << "reading works";
    }
    EXPECT_EQ(state(), before);
    EXPECT_EQ(nextIdentity(), QString::number(identity.toInt() + 1));
    // After the scope the connection writes again.
    cn.Execute("UPDATE t_victim SET name='w' WHERE id=1");
    EXPECT_EQ(column("SELECT name FROM t_victim WHERE id=1"), QStringList{"w"});
}

TEST_P(UserStatementTest, AReadOnlyRecordsetReadsAndCannotBeEdited) {
    Connection cn = connect();
    for (int cursor : {adOpenForwardOnly, adOpenStatic}) {
        SCOPED_TRACE(cursor);
        Recordset rs;
        rs.OpenReadOnly("SELECT id, name FROM t_victim ORDER BY id", cn, {}, cursor);
        EXPECT_EQ(rs["id"].Value().toInt(), 1);
        EXPECT_NE(errorOf([&] { rs["name"] = QStringLiteral("x"); }), 0);
        // Reading it again, as a move back does, stays inside a scope.
        rs.MoveLast();
        rs.MoveFirst();
        EXPECT_EQ(rs["id"].Value().toInt(), 1);
        rs.Close();
    }
    // The connection was left out of any transaction and writes.
    EXPECT_FALSE(cn.inTransaction());
    cn.Execute("UPDATE t_victim SET name='w' WHERE id=2");
}

// What a connection may read follows changes of the design made meanwhile by
// another session: a table made since is read, one dropped is refused.
TEST_P(UserStatementTest, ReadsInScopesFollowTheDesignOfTheMoment) {
    Connection cn = connect();
    const auto userRows = [&cn](const char* sql) {
        QStringList texts;
        RowReader read(cn, QString::fromLatin1(sql), {}, RowReader::Source::User);
        while (read.Next())
            texts << QString::fromUtf8(read.Utf8(0));
        return texts;
    };
    EXPECT_EQ(userRows("SELECT COUNT(*) AS n FROM t_victim"), QStringList{"3"});
    exec("CREATE TABLE t_later (k int NULL)");
    exec("INSERT INTO t_later (k) VALUES (7)");
    EXPECT_EQ(userRows("SELECT k FROM t_later"), QStringList{"7"});
    Recordset rs;
    rs.OpenReadOnly("SELECT k FROM t_later", cn, {}, adOpenStatic);
    EXPECT_EQ(rs["k"].Value().toInt(), 7);
    rs.Close();
    exec("DROP TABLE t_later");
    EXPECT_NE(errorOf([&] { userRows("SELECT k FROM t_later"); }), 0);
    EXPECT_NE(errorOf([&] { rs.OpenReadOnly("SELECT k FROM t_later", cn, {}, adOpenStatic); }), 0);
}

TEST_P(UserStatementTest, AScopeIsRefusedInsideATransactionOnTheServer) {
    Connection cn = connect();
    Transaction tx(cn);
    cn.Execute("UPDATE t_victim SET name='t' WHERE id=1");
    if (isServer()) {
        EXPECT_EQ(errorOf([&] { ReadOnlyScope scope(cn); }), errGeneric);
    } else {
        ReadOnlyScope scope(cn);
        EXPECT_NE(errorOf([&] { cn.Execute("DELETE FROM t_victim"); }), 0);
    }
    tx.Commit();
    EXPECT_EQ(column("SELECT name FROM t_victim WHERE id=1"), QStringList{"t"});
}

} // namespace
