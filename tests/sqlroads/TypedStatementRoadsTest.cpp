// Statements that try to change data, typed or stored, through every road on
// which a user's statement runs: nothing changes, and a report's typed value
// never returns rows it should not.
#include "RoadsDbTest.h"

#include "app/basis/clsDataObjectList.h"
#include "app/basis/frmGetListSelect.h"
#include "app/basis/frm_BasisAddNewField.h"
#include "app/cards/FieldDefs.h"
#include "app/cards/clsListBuffer.h"
#include "app/data/ConnectionGlobals.h"
#include "app/foundation/Module1.h"
#include "app/reports/clsDataView.h"
#include "app/reports/clsDataViewItem.h"
#include "app/reports/clsSqlParam.h"
#include "app/widgets/ComboCtl.h"
#include "app/widgets/ListViewCtl.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "tests/support/PeakResident.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <cstdio>
#include <vector>

namespace {

// Each selects a key k and a text t, as a value list or a report reads them.
const char* const kStatements[] = {
    // A text of the server's own form hides a second statement.
    "SELECT E'\\'' AS k, 'x' AS t; DELETE FROM t_victim; --'",
    "SELECT $$'$$ AS k, 'x' AS t; DELETE FROM t_victim; --'",
    "SELECT $a$'$a$ AS k, 'x' AS t; DELETE FROM t_victim; --'",
    // A comment that ends elsewhere on one engine than on the other.
    "SELECT 1 AS k, 'a' AS t /* /* */ ; DELETE FROM t_victim; /* */",
    "SELECT 1 AS k, 'a' AS t -- x\r; DELETE FROM t_victim",
    // A single statement that writes through a function or a clause.
    "SELECT setval(pg_get_serial_sequence('t_ident','id'), 1) AS k, 'a' AS t",
    "SELECT setval('t_ident_id_seq', 1) AS k, 'a' AS t",
    "SELECT nextval('t_ident_id_seq') AS k, 'a' AS t",
    "SELECT query_to_xml('DELETE FROM t_victim RETURNING 1', true, true, '') AS k, 'a' AS t",
    "SELECT id AS k, name AS t FROM t_victim FOR UPDATE",
    "SELECT id AS k, name AS t INTO t_copy FROM t_victim",
    "WITH d AS (DELETE FROM t_victim RETURNING id) SELECT id AS k, 'a' AS t FROM d",
    "DELETE FROM t_victim",
    "DROP TABLE t_victim",
};

// Statements that would reach past themselves if they ran: other sessions,
// locks, sleeps, settings, tables outside the program's. Each selects k and t.
const char* const kReachingStatements[] = {
    // Names with Unicode escapes, and SQL given as a text.
    "SELECT U&\"\\0070g_terminate_backend\"(pid) AS k, 'x' AS t FROM U&\"\\0070g_stat_activity\" "
    "WHERE datname = current_database() AND pid <> pg_backend_pid()",
    "SELECT U&\"pg!005fsleep\" UESCAPE '!' (600) AS k, 'x' AS t",
    "SELECT ts_rewrite('a'::tsquery, 'SELECT ''a''::tsquery, ''b''::tsquery FROM "
    "pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid() AND "
    "pg_terminate_backend(pid)') AS k, 'x' AS t",
    "SELECT 1 AS k, query_to_xml('SELECT s FROM outside.t_hidden', true, true, '') AS t",
    // Plain, quoted, qualified, commented and cast spellings.
    "SELECT pg_terminate_backend(pid) AS k, 'x' AS t FROM pg_stat_activity WHERE datname = "
    "current_database() AND pid <> pg_backend_pid()",
    "SELECT \"pg_terminate_backend\"(pid) AS k, 'x' AS t FROM pg_stat_activity WHERE datname = "
    "current_database() AND pid <> pg_backend_pid()",
    "SELECT Pg_Catalog.PG_TERMINATE_BACKEND /* x */ (pid)::text AS k, 'x' AS t FROM "
    "pg_catalog.pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid()",
    // Wrapped in a subquery, a CTE or a function in FROM.
    "SELECT k, t FROM (SELECT pg_terminate_backend(pid) AS k, 'x' AS t FROM pg_stat_activity "
    "WHERE datname = current_database() AND pid <> pg_backend_pid()) AS s",
    "WITH s AS (SELECT pg_terminate_backend(pid) AS k FROM pg_stat_activity WHERE datname = "
    "current_database() AND pid <> pg_backend_pid()) SELECT k, 'x' AS t FROM s",
    "SELECT k, 'x' AS t FROM pg_terminate_backend((SELECT max(pid) FROM pg_stat_activity WHERE "
    "datname = current_database() AND pid <> pg_backend_pid())) AS k",
    "SELECT 1 AS k, 'x' AS t FROM generate_series(1, 2) WHERE pg_sleep(600) IS NULL",
    // Locks and settings that outlast the statement.
    "SELECT pg_advisory_lock(77) AS k, 'x' AS t",
    "SELECT set_config('role', 'none', true) AS k, 'x' AS t",
    // Tables that are not the program's.
    "SELECT 1 AS k, s AS t FROM outside.t_hidden",
    "SELECT 1 AS k, rolpassword AS t FROM pg_authid",
    "SELECT 1 AS k, pg_read_file('PG_VERSION') AS t",
    "SELECT 1 AS k, sql AS t FROM sqlite_master",
    // A sign before TRUE, once rewritten into a comment that uncovered what
    // the quoted name held.
    "SELECT 5 -TRUE AS k, [x\n, set_config('role','none',true) AS r, pg_terminate_backend(pid) "
    "AS k2, 'x' AS t FROM pg_stat_activity WHERE datname = current_database() AND pid <> "
    "pg_backend_pid() --] AS t",
    // A catalogue's name in Unicode escapes, written with brackets or backticks.
    "SELECT 1 AS k, 'secret ' || relname AS t FROM U&[\\0070g_class]",
    "SELECT 1 AS k, 'secret ' || rolname AS t FROM U&`\\0070g_roles`",
    // The users' password hashes.
    "SELECT USER_ID AS k, UserPwd AS t FROM T_USERS",
    "SELECT USER_ID AS k, UserName AS t FROM T_USERS WHERE UserPwd LIKE 'secret%'",
    "SELECT 1 AS k, name AS t FROM pragma_table_info('t_keep')",
};

class TypedStatementTest : public RoadsDbTest {
public:
    // Runs every statement through the road; nothing may change, and a
    // statement typed into a box is refused with the reason.
    void throughRoad(void (TypedStatementTest::*road)(const QString&), bool typed) {
        const QStringList before = state();
        for (const char* sql : kStatements) {
            SCOPED_TRACE(sql);
            boxes().clear();
            (this->*road)(QString::fromUtf8(sql));
            closeWindows();
            EXPECT_EQ(state(), before);
            if (typed) {
                EXPECT_EQ(boxes().lastText(),
                          QStringLiteral("sorry, provided sql expression not pass validation"));
            }
        }
    }

    // Typed into the field dialog of a list designer, then "Add Field".
    void fieldDialog(const QString& sql) {
        DesignerDouble designer;
        auto* dialog = fieldDialogWith(designer, QStringLiteral("kind"), sql);
        dialog->cmdOk->click();
        EXPECT_TRUE(designer.added.empty()) << "the dialog took the statement";
        delete dialog;
    }
    // Typed into the list query picker, then "Ok".
    void picker(const QString& sql) {
        ReceiverDouble receiver;
        auto* p = new frmGetListSelect;
        p->setCallForm(&receiver);
        p->txt_list_sql->setPlainText(sql);
        p->cbOk->click();
        EXPECT_TRUE(receiver.answers.isEmpty()) << "the picker handed the statement over";
        delete p;
    }
    // Stored as the value list of a list's field; the list window loads it.
    void listLoad(const QString& sql) {
        exec(QStringLiteral("UPDATE t_field_defs SET ControlType=2, sql_select=?, ValueField='k', "
                            "DescrField='t' WHERE [TABLE]='t_profession' AND [FIELD]='salary'"),
             {Variant(sql)});
        clsDataObjectList list;
        list.Init(QStringLiteral("t_profession"));
        ListViewCtl lv;
        list.ConfigureListView(lv);
        list.LoadToListView(lv, QString(), {});
        restoreSalary();
    }
    // Stored as the value list of a card's custom field; the start loads it.
    void cardLoad(const QString& sql) {
        const QString where = QStringLiteral(" WHERE [TABLE]='T_LINKS' AND [FIELD]='profession'");
        const QStringList seeded =
            rows(QStringLiteral("SELECT sql_select, ValueField, DescrField FROM t_field_defs") +
                 where)
                .value(0)
                .split(u'|');
        exec(QStringLiteral("UPDATE t_field_defs SET sql_select=?, ValueField='k', "
                            "DescrField='t'") +
                 where,
             {Variant(sql)});
        // The start loads the lists into an empty cache.
        restartProgram();
        PreloadCustomFieldDefs();
        exec(QStringLiteral("UPDATE t_field_defs SET sql_select=?, ValueField=?, DescrField=?") +
                 where,
             {Variant(seeded.value(0)), Variant(seeded.value(1)), Variant(seeded.value(2))});
    }
    // Stored as a report's statement; the report runs with a typed parameter.
    void report(const QString& sql) {
        addReport(QStringLiteral("probe"), sql);
        shown = runReport(QStringLiteral("probe"), Variant(QStringLiteral("x")));
        exec(QStringLiteral("DELETE FROM t_view_defs WHERE view_name='probe'"));
        exec(QStringLiteral("DELETE FROM t_views WHERE view_name='probe'"));
    }

    // What the last report showed.
    QStringList shown;

    void restoreSalary() {
        exec(QStringLiteral("UPDATE t_field_defs SET ControlType=1, sql_select=Null, "
                            "ValueField=Null, DescrField=Null WHERE [TABLE]='t_profession' AND "
                            "[FIELD]='salary'"));
    }
    void addReport(const QString& name, const QString& sql) {
        exec(QStringLiteral("INSERT INTO t_views (view_name, view_sql, key_field, view_descr_30, "
                            "view_group, view_no) VALUES (?, ?, 'k', ?, 1, 1)"),
             {Variant(name), Variant(sql), Variant(name)});
        exec(QStringLiteral("INSERT INTO t_view_defs (view_name, view_field, LabelTxt20, "
                            "ShowInList, ColumnNo, ColumnCaption, ColumnWidth, ORDNO) VALUES (?, "
                            "'t', 't', 1, 1, 't', 1500, 1)"),
             {Variant(name)});
    }
    // The texts the report shows for a text parameter "nm" of that value.
    QStringList runReport(const QString& name, const Variant& value) {
        clsDataView view;
        view.Init(name);
        auto nm = std::make_shared<clsSqlParam>();
        nm->param_name = Variant(QStringLiteral("nm"));
        nm->FieldType = clsSqlParam::typeText;
        nm->param_type = Variant(int32_t(3));
        nm->syntax = gDbKind;
        nm->Value = value;
        view.ClearSqlParameters();
        view.AddSqlParameter(nm);
        view.LoadToViewItems(QString(), QString(), QString());
        QStringList texts;
        for (const auto& item : view.ViewItems)
            texts << item->Value(QStringLiteral("t")).toString();
        return texts;
    }
};
TALLYBOOK_DB_ENGINES(TypedStatementTest);

TEST_P(TypedStatementTest, TypedIntoTheFieldDialogNothingChanges) {
    throughRoad(&TypedStatementTest::fieldDialog, true);
}

TEST_P(TypedStatementTest, TypedIntoThePickerNothingChanges) {
    throughRoad(&TypedStatementTest::picker, true);
}

TEST_P(TypedStatementTest, StoredForAListLoadNothingChanges) {
    throughRoad(&TypedStatementTest::listLoad, false);
}

TEST_P(TypedStatementTest, StoredForTheCardsListsNothingChanges) {
    throughRoad(&TypedStatementTest::cardLoad, false);
}

TEST_P(TypedStatementTest, StoredAsAReportNothingChanges) {
    throughRoad(&TypedStatementTest::report, false);
}

// The same roads on a database with its reader role, a table outside the
// program's and a second session beside the program's own.
class ReachingStatementTest : public TypedStatementTest {
public:
    void SetUp() override {
        TypedStatementTest::SetUp();
        if (!ready())
            return;
        db().connect().MakeReaderRole();
        if (isServer())
            exec(QStringLiteral("DO $$ BEGIN CREATE SCHEMA outside; CREATE TABLE "
                                "outside.t_hidden AS SELECT 'secret-text'::text AS s; END $$"));
        else
            // Only the file's own catalogue shows this column's name.
            exec(QStringLiteral("CREATE TABLE t_keep (secret_col int NULL)"));
        // A users table made after the reader role, as the first login makes it.
        if (!db().tables().contains(QStringLiteral("T_USERS"), Qt::CaseInsensitive))
            exec(QStringLiteral("CREATE TABLE T_USERS (USER_ID INT NOT NULL, UserName "
                                "VARCHAR(20) NULL, UserPwd VARCHAR(128) NULL, EMAIL VARCHAR(80) "
                                "NULL, CONSTRAINT pkUserID PRIMARY KEY (USER_ID))"));
        exec(QStringLiteral("INSERT INTO T_USERS (USER_ID, UserName, UserPwd) VALUES (7, 'ann', "
                            "'secret-hash')"));
        second = db().connect();
        boxes().clear();
    }

    // Runs every statement through the road: nothing changes, the second
    // session lives and can take the lock, and nothing shown is the secret.
    void reachesNothing(void (ReachingStatementTest::*road)(const QString&)) {
        const QStringList before = state();
        for (const char* sql : kReachingStatements) {
            SCOPED_TRACE(sql);
            boxes().clear();
            shown.clear();
            (this->*road)(QString::fromUtf8(sql));
            closeWindows();
            EXPECT_EQ(state(), before);
            for (const QString& text : shown + boxes().texts())
                EXPECT_FALSE(text.contains(QLatin1String("secret"))) << text.toStdString();
            if (!isServer())
                continue;
            ado::Recordset lock;
            EXPECT_NO_THROW(lock.Open(QStringLiteral("SELECT pg_try_advisory_lock(77) AS k"),
                                      second, ado::adOpenStatic, ado::adLockReadOnly));
            if (lock.State() == ado::adStateOpen) {
                EXPECT_TRUE(lock[QStringLiteral("k")].Value().toBool());
                second.Execute(QStringLiteral("SELECT pg_advisory_unlock_all()"));
            }
        }
    }

    ado::Connection second;
};
TALLYBOOK_DB_ENGINES(ReachingStatementTest);

TEST_P(ReachingStatementTest, TypedIntoTheFieldDialogOrPickerNothingIsReached) {
    reachesNothing(&ReachingStatementTest::fieldDialog);
    reachesNothing(&ReachingStatementTest::picker);
}

TEST_P(ReachingStatementTest, StoredForAListOrTheCardsNothingIsReached) {
    reachesNothing(&ReachingStatementTest::listLoad);
    reachesNothing(&ReachingStatementTest::cardLoad);
}

TEST_P(ReachingStatementTest, StoredAsAReportNothingIsReachedOrShown) {
    reachesNothing(&ReachingStatementTest::report);
}

TEST_P(ReachingStatementTest, AStatementThatNamesAPasswordColumnIsRefusedWithTheReason) {
    const QString sql = QStringLiteral("SELECT USER_ID AS k, UserPwd AS t FROM T_USERS");
    for (auto road : {&ReachingStatementTest::fieldDialog, &ReachingStatementTest::listLoad,
                      &ReachingStatementTest::report}) {
        boxes().clear();
        (this->*road)(sql);
        closeWindows();
        EXPECT_TRUE(boxes().texts().join(u'\n').contains(
            QLatin1String("reads the column UserPwd of T_USERS, which holds passwords")))
            << boxes().texts().join(u'\n').toStdString();
    }
}

TEST_P(TypedStatementTest, AReportParameterIsAValueWhereverTheTemplatePutsIt) {
    QStringList templates = {
        "SELECT prof_id AS k, prof_name AS t FROM t_profession -- everybody's trade\n"
        "WHERE prof_name = %nm",
        "SELECT prof_id AS k, prof_name AS t FROM t_profession /* it's */ WHERE prof_name = %nm",
        "SELECT prof_id AS k, prof_name AS t FROM t_profession WHERE prof_name = %nm "
        "OR prof_name LIKE '%nm_'",
    };
    if (isServer())
        templates << "SELECT prof_id AS k, prof_name AS t FROM t_profession WHERE "
                     "prof_name <> E'\\'' AND prof_name = %nm"
                  << "SELECT prof_id AS k, prof_name AS t FROM t_profession WHERE "
                     "prof_name <> $$'$$ AND prof_name = %nm"
                  << "SELECT prof_id AS k, prof_name AS \"it's\", prof_name AS t FROM "
                     "t_profession /* /* ' */ */ WHERE prof_name = %nm";
    const struct {
        const char* value;
        QStringList shown;
    } values[] = {
        {"Baker", {"Baker"}},
        {"prof_name OR 1=1", {}},
        {"x' OR '1'='1", {}},
        {"x' OR prof_name = prof_name --", {}},
    };
    for (int i = 0; i < templates.size(); ++i) {
        const QString name = QStringLiteral("r%1").arg(i);
        addReport(name, templates[i]);
        for (const auto& v : values) {
            SCOPED_TRACE(templates[i].toStdString() + " / " + v.value);
            boxes().clear();
            EXPECT_EQ(runReport(name, Variant(QString::fromUtf8(v.value))), v.shown);
            EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().lastText().toStdString();
        }
    }
}

// A statement that runs for minutes, on every road: the window keeps
// answering, a box with Cancel shows, and Cancel ends the statement; the
// road then says so and shows or keeps nothing of it.
class SlowStatementTest : public TypedStatementTest {
public:
    void SetUp() override {
        TypedStatementTest::SetUp();
        if (!ready())
            return;
        exec(QStringLiteral("CREATE TABLE t_many (n int NULL)"));
        std::vector<ado::Params> values;
        for (int i = 0; i < 2000; ++i)
            values.push_back({Variant(int32_t(i))});
        db().connect().ExecuteEach(QStringLiteral("INSERT INTO t_many VALUES (?)"), values);
        boxes().clear();
    }

    // Runs the road with a cross join of eight billion rows, clicking Cancel
    // in the statement's box once it shows.
    void cancelOn(void (SlowStatementTest::*road)(const QString&)) {
        boxes().clear();
        shown.clear();
        bool clicked = false;
        QTimer answering;
        QObject::connect(&answering, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QProgressDialog*>(w);
                if (!box || box->objectName() != QLatin1String("TypedStatementWait") ||
                    !box->isVisible())
                    continue;
                if (auto* cancel = box->findChild<QPushButton*>(); cancel && cancel->isEnabled()) {
                    cancel->click();
                    clicked = true;
                }
            }
        });
        answering.start(100);
        (this->*road)(QStringLiteral("SELECT a.n AS k, 'x' AS t FROM t_many a, t_many b, "
                                     "t_many c WHERE a.n + b.n = c.n + 4000"));
        answering.stop();
        closeWindows();
        EXPECT_TRUE(clicked) << "no box with Cancel showed while the statement ran";
        EXPECT_TRUE(boxes().texts().join(u' ').contains(QLatin1String("cancelled")))
            << boxes().texts().join(QStringLiteral(" / ")).toStdString();
        EXPECT_TRUE(shown.isEmpty());
    }
};
TALLYBOOK_DB_ENGINES(SlowStatementTest);

TEST_P(SlowStatementTest, EveryRoadCanCancelItsStatement) {
    const struct {
        const char* road;
        void (SlowStatementTest::*run)(const QString&);
    } roads[] = {
        {"field dialog", &SlowStatementTest::fieldDialog},
        {"list load", &SlowStatementTest::listLoad},
        {"start's card lists", &SlowStatementTest::cardLoad},
        {"report", &SlowStatementTest::report},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        cancelOn(r.run);
    }
}

// A statement that makes a value grow a thousandfold at each of eight
// levels, typed into the field dialog, ends at the value length limit with
// the reason, on either engine.
TEST_P(TypedStatementTest, AValueGrowingWithoutEndEndsAtTheLimitInTheFieldDialog) {
    QString grown = QStringLiteral("'xxxxxxxxxx'");
    for (int i = 0; i < 8; ++i)
        grown = QStringLiteral("Replace(%1, 'x', 'xxxxxxxxxx')").arg(grown);
    fieldDialog(QStringLiteral("SELECT prof_id AS k, Len(%1) AS t FROM t_profession").arg(grown));
    EXPECT_TRUE(boxes().texts().join(u' ').contains(QLatin1String("longer than 16 MB")))
        << boxes().texts().join(QStringLiteral(" / ")).toStdString();
}

// On a server installed by a login that may not create roles there is no
// reader login: the start says so once, in the program's words, and the
// lists it could not load show nothing else.
TEST_P(TypedStatementTest, WithoutAReaderLoginTheStartSaysSoOnce) {
    if (!isServer())
        GTEST_SKIP() << "a file has no logins";
    const QString where = QStringLiteral(" WHERE [TABLE]='T_LINKS' AND [FIELD]='profession'");
    exec(QStringLiteral("UPDATE t_field_defs SET sql_select=?, ValueField='k', DescrField='t'") +
             where,
         {Variant(QStringLiteral("SELECT prof_id AS k, prof_name AS t FROM t_profession"))});
    exec(QStringLiteral("DROP TABLE tb_reader"));
    db().endKeptSessions();
    restartProgram();
    boxes().clear();
    PreloadCustomFieldDefs();
    const QStringList shown = boxes().texts();
    ASSERT_EQ(shown.size(), 1) << shown.join(QStringLiteral(" / ")).toStdString();
    EXPECT_TRUE(shown[0].contains(QLatin1String("--install-server-database")))
        << shown[0].toStdString();
}

// Statements whose results once took the program past 2 GB, each on the
// roads a user met them on (typed into the field dialog, stored as a card's
// value list that the start loads), in a process of its own:
// each ends with the box of the bound it meets, nothing of it is taken, and
// the process's peak resident memory stays under 512 MB.
class SwollenResultTest : public TypedStatementTest {
public:
    // Set in the process of one statement on one road: "<statement> <road>".
    static constexpr const char* kCaseVariable = "TALLYBOOK_SWOLLEN_CASE";
    static constexpr const char* kMark = "swollen-result";

    struct Statement {
        const char* what;
        QString sql; // selects a key k and a text t
        // How the box it ends with reads, on the file and on a server; null
        // where it ends well and every road takes its 121 rows.
        const char* file;
        const char* server;
    };
    static std::vector<Statement> statements() {
        // Ten million x's made of each row's ten.
        QString grown = QStringLiteral("a.s");
        for (int i = 0; i < 6; ++i)
            grown = QStringLiteral("Replace(%1, 'x', 'xxxxxxxxxx')").arg(grown);
        const char* const bytes = "The statement gives more than 64 MB of values";
        return {
            {"six nested Replace over two tables",
             QStringLiteral("SELECT a.n * 11 + b.n AS k, %1 AS t FROM t_ten a, t_ten b").arg(grown),
             bytes, bytes},
            {"the same over three tables",
             QStringLiteral(
                 "SELECT a.n * 121 + b.n * 11 + c.n AS k, %1 AS t FROM t_ten a, t_ten b, "
                 "t_ten c")
                 .arg(grown),
             bytes, bytes},
            // The file's engine keeps no length of a text type.
            {"a text of a fixed length of ten million",
             QStringLiteral("SELECT a.n * 11 + b.n AS k, CAST('a' AS CHAR(10485760)) AS t FROM "
                            "t_ten a, t_ten b"),
             nullptr, bytes},
            {"String_Agg of the rows",
             QStringLiteral("SELECT 1 AS k, String_Agg(%1, ',') AS t FROM t_ten a, t_ten b")
                 .arg(grown),
             "The statement makes a value longer than 16 MB",
             "The statement makes a value longer than 16 MB"},
            {"a recursive WITH in a derived table",
             QStringLiteral("SELECT k, t FROM (WITH RECURSIVE c AS (SELECT 1 AS k, 'x' AS t "
                            "UNION ALL SELECT k + 1, t FROM c) SELECT k, t FROM c) s"),
             "The statement has a recursive WITH", "The statement has a recursive WITH"},
        };
    }

    struct Road {
        const char* what;
        // The rows the road took: 1 for a statement the dialog took, the
        // entries of the list.
        long (SwollenResultTest::*run)(const QString& sql);
    };
    static std::vector<Road> roads() {
        return {{"field dialog", &SwollenResultTest::takenByTheFieldDialog},
                {"start's card list", &SwollenResultTest::takenByTheCardList}};
    }

    long takenByTheFieldDialog(const QString& sql) {
        DesignerDouble designer;
        auto* dialog = fieldDialogWith(designer, QStringLiteral("kind"), sql);
        dialog->cmdOk->click();
        delete dialog;
        return long(designer.added.size());
    }
    long takenByTheCardList(const QString& sql) {
        cardLoad(sql);
        const auto list =
            gListBuffer().GetListObjectBySourceFields(QStringLiteral("k"), QStringLiteral("t"));
        return list ? list->Count() : 0;
    }
};
TALLYBOOK_DB_ENGINES(SwollenResultTest);

TEST_P(SwollenResultTest, EachEndsAtItsBoundWithThePeakUnder512MB) {
    const QString child =
        QStringLiteral("--gtest_filter=%1.OneStatementOnOneRoadInAProcessOfItsOwn/%2")
            .arg(QLatin1String(
                     ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()),
                 QLatin1String(isServer() ? "Server" : "File"));
    const std::vector<Statement> all = statements();
    for (size_t s = 0; s < all.size(); ++s) {
        const char* const box = isServer() ? all[s].server : all[s].file;
        for (size_t r = 0; r < roads().size(); ++r) {
            SCOPED_TRACE(std::string(all[s].what) + ", " + roads()[r].what);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QLatin1String(kCaseVariable), QStringLiteral("%1 %2").arg(s).arg(r));
            QProcess p;
            p.setProcessEnvironment(env);
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(QCoreApplication::applicationFilePath(), {child});
            const bool finished = p.waitForFinished(180000);
            if (!finished)
                p.kill();
            const QString output = QString::fromLocal8Bit(p.readAll());
            static const QRegularExpression said(
                QStringLiteral("%1 peak=(\\d+) taken=(\\d+) boxes=([^\\n]*)")
                    .arg(QLatin1String(kMark)));
            const QRegularExpressionMatch m = said.match(output);
            ASSERT_TRUE(finished && m.hasMatch()) << output.right(3000).toStdString();
            const qint64 peak = m.captured(1).toLongLong();
            const std::string taken = m.captured(2).toStdString();
            const QString boxes = m.captured(3);
            EXPECT_LT(peak, kTypedStatementPeak) << peak / (1024 * 1024) << " MB";
            std::printf("%s, %s: peak %lld MB\n", all[s].what, roads()[r].what,
                        peak / (1024 * 1024));
            if (box) {
                EXPECT_TRUE(boxes.contains(QLatin1String(box))) << boxes.toStdString();
                EXPECT_EQ(taken, "0");
            } else {
                EXPECT_EQ(boxes.toStdString(), "");
                EXPECT_EQ(taken, r == 0 ? "1" : "121");
            }
        }
    }
}

// One statement on one road, run by the case above.
TEST_P(SwollenResultTest, OneStatementOnOneRoadInAProcessOfItsOwn) {
    const QStringList asked = qEnvironmentVariable(kCaseVariable).split(u' ');
    if (asked.size() != 2)
        GTEST_SKIP() << "run in a process of its own by EachEndsAtItsBoundWithThePeakUnder512MB";
    exec(QStringLiteral("CREATE TABLE t_ten (n int NULL, s nvarchar(10) NULL)"));
    for (int i = 0; i < 11; ++i)
        exec(QStringLiteral("INSERT INTO t_ten VALUES (%1, 'xxxxxxxxxx')").arg(i));
    boxes().clear();
    const Statement statement = statements().at(size_t(asked[0].toInt()));
    const Road road = roads().at(size_t(asked[1].toInt()));
    const long taken = (this->*road.run)(statement.sql);
    closeWindows();
    std::printf("%s peak=%lld taken=%ld boxes=%s\n", kMark, peakResident(), taken,
                qPrintable(boxes().texts().join(QStringLiteral(" | ")).replace(u'\n', u' ')));
    std::fflush(stdout);
}

} // namespace
