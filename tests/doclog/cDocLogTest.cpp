#include "DocLogDbTest.h"
#include "LogCatcher.h"
#include "ProgramDatabase.h"

#include "app/cards/DocLogForm.h"
#include "app/cards/cDocLog.h"
#include "app/data/ConnectionGlobals.h"
#include "app/data/DB_CONNECT.h"
#include "app/data/dbUpdate.h"
#include "app/doccard/HistoryFilter.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/RegistrySettings.h"
#include "app/widgets/ListItem.h"
#include "app/widgets/ListViewCtl.h"
#include "app/widgets/SlicedListFill.h"
#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <functional>

namespace {

const QDateTime kWhen_cDocLogTest(QDate(2024, 5, 6), QTime(10, 15, 42));

class cDocLogTest : public DocLogDbTest {
protected:
    // An opening as the main window reports it.
    static bool open(cDocLog& log, const QString& path, const QDateTime& when = kWhen_cDocLogTest,
                     const QString& user = QStringLiteral("ann"),
                     const QString& machine = QStringLiteral("PC1")) {
        log.path = path;
        log.DATE_ID = Variant(when);
        log.User = user;
        log.MACHINE = machine;
        return log.Add();
    }

    // A list with the viewer's five columns.
    static void defineColumns(ListViewCtl& list, int count = 5) {
        for (int i = 0; i < count; ++i)
            list.ColumnHeaders().Add();
    }
    static QStringList listed(ListViewCtl& list) {
        QStringList out;
        for (int i = 1; i <= list.ListItems().Count(); ++i) {
            const ListItem* item = list.ListItems().Item(Variant(int32_t(i)));
            QStringList cells{item->Text()};
            for (int c = 1; c < list.ColumnHeaders().Count(); ++c)
                cells << item->SubItems(c);
            out << cells.join(u'|');
        }
        return out;
    }
    // The paths the viewer lists for its boxes' texts.
    QStringList find(const QString& from, const QString& to, const QString& user,
                     const QString& path) {
        cDocLog log;
        ListViewCtl list;
        defineColumns(list);
        log.LoadDocLog(list, DocLogForm::BuildLogFilter(from, to, user, path));
        QStringList paths;
        for (const QString& row : listed(list))
            paths << row.section(u'|', 1, 1);
        return paths;
    }
};

TEST_P(cDocLogTest, AnOpeningWritesOneRowWithItsFieldsAndKeepsItsSeconds) {
    cDocLog log;
    EXPECT_TRUE(open(log, QStringLiteral("/docs/Plan.v2.xls")));
    EXPECT_EQ(log.Name, QStringLiteral("Plan.v2"));
    EXPECT_EQ(log.NewID, 1) << "the first row of an empty log";
    // Two openings in the same second, and one without user or computer.
    EXPECT_TRUE(open(log, QStringLiteral("/docs/Plan.v2.xls")));
    EXPECT_TRUE(open(log, QStringLiteral("/docs/b.txt"), kWhen_cDocLogTest, QString(), QString()));
    EXPECT_EQ(
        logRows(QStringLiteral("LOG_ID, LINK_ID, NAME, DATE_ID, SysUser, MACHINE, PATH, NOTE")),
        (QStringList{"1|0|Plan.v2|06-05-2024 10:15:42|ann|PC1|/docs/Plan.v2.xls|<null>",
                     "2|0|Plan.v2|06-05-2024 10:15:42|ann|PC1|/docs/Plan.v2.xls|<null>",
                     "3|0|b|06-05-2024 10:15:42|<null>|<null>|/docs/b.txt|<null>"}));
    EXPECT_TRUE(boxes().texts().isEmpty());
}

TEST_P(cDocLogTest, PathsComeBackAsWrittenWithTheirNames) {
    const struct {
        const char* path;
        const char* name; // "<null>": no name
    } cases[] = {
        {"/docs/O'Brien's plan.doc", "O'Brien's plan"},
        {"/docs/100% done_v1.txt", "100% done_v1"},
        {"/מסמכים/חוזה שכירות.pdf", "חוזה שכירות"},
        {"/docs/say \"hi\"; DROP TABLE T_LOG.txt", "say \"hi\"; DROP TABLE T_LOG"},
        {"/docs/README", "README"},
    };
    cDocLog log;
    QStringList expected;
    for (const auto& c : cases) {
        EXPECT_TRUE(open(log, QString::fromUtf8(c.path))) << c.path;
        expected << QString::fromUtf8(c.path) + u'|' + QString::fromUtf8(c.name);
    }
    EXPECT_EQ(logRows(QStringLiteral("PATH, NAME")), expected);

    // A name that is all extension: an empty text in the file, none on the server.
    EXPECT_TRUE(open(log, QStringLiteral("/home/ann/.profile")));
    EXPECT_EQ(logRows(QStringLiteral("NAME")).last(),
              isServer() ? QStringLiteral("<null>") : QString());
}

// Another program writes the id this one just read before its row lands.
class RacingDocLog : public cDocLog {
public:
    explicit RacingDocLog(const EngineDatabase& db) : m_db(db) {}
    Variant GetNewID() override {
        const Variant id = cDocLog::GetNewID();
        if (!m_raced && HasValueOf(id)) {
            m_raced = true;
            m_db.exec(QStringLiteral("INSERT INTO T_LOG (LOG_ID, PATH) VALUES (?, ?)"),
                      {id, Variant(QStringLiteral("/other/program.doc"))});
        }
        return id;
    }

private:
    static bool HasValueOf(const Variant& v) { return !v.isEmptyOrNull(); }
    const EngineDatabase& m_db;
    bool m_raced = false;
};

TEST_P(cDocLogTest, AnIdTakenMeanwhileMovesTheRowToTheNextOne) {
    for (const bool statement : {false, true}) {
        RacingDocLog log(this->log());
        log.path =
            statement ? QStringLiteral("/docs/second.doc") : QStringLiteral("/docs/first.doc");
        log.DATE_ID = Variant(kWhen_cDocLogTest);
        EXPECT_TRUE(statement ? log.AddUseSql() : log.AddUseJet());
    }
    EXPECT_EQ(logRows(QStringLiteral("LOG_ID, PATH")),
              (QStringList{"1|/other/program.doc", "2|/docs/first.doc", "3|/other/program.doc",
                           "4|/docs/second.doc"}));
    EXPECT_TRUE(boxes().texts().isEmpty());
}

// The rows of many new files go in together: consecutive ids, one try after
// an id another writer took, the event members left alone.
TEST_P(cDocLogTest, ARunOfRowsGoesInTogetherPastAnIdTakenMeanwhile) {
    RacingDocLog log(this->log());
    log.path = QStringLiteral("/docs/opened.doc");
    const std::vector<cDocLog::Row> rows = {
        {7, QStringLiteral("/build/a.o"), Variant(kWhen_cDocLogTest), QStringLiteral("ann"),
         QStringLiteral("PC1"), QString()},
        {7, QStringLiteral("/build/b.tar.gz"), Variant(kWhen_cDocLogTest), QString(), QString(),
         QStringLiteral("kept")},
        {7, QStringLiteral("/build/c"), Variant(kWhen_cDocLogTest), QStringLiteral("ann"),
         QString(), QString()},
    };
    EXPECT_TRUE(log.AddRows(rows));
    EXPECT_EQ(logRows(QStringLiteral("LOG_ID, LINK_ID, NAME, SysUser, MACHINE, PATH, NOTE")),
              (QStringList{"1|<null>|<null>|<null>|<null>|/other/program.doc|<null>",
                           "2|7|a|ann|PC1|/build/a.o|<null>",
                           "3|7|b.tar|<null>|<null>|/build/b.tar.gz|kept",
                           "4|7|c|ann|<null>|/build/c|<null>"}));
    EXPECT_EQ(log.path, QStringLiteral("/docs/opened.doc"));
    EXPECT_TRUE(log.AddRows({}));
    EXPECT_TRUE(boxes().texts().isEmpty());
}

// A run of new files' rows: one connection serves every write and id read of
// the run, holds nothing between writes, and goes when the run ends or fails.
TEST_P(cDocLogTest, AKeptConnectionServesARunAndHoldsNothingBetweenWrites) {
    const auto row = [](const char* path) {
        return std::vector<cDocLog::Row>{
            {0, QString::fromLatin1(path), Variant(kWhen), QString(), QString(), QString()}};
    };
    const auto backends = [this] {
        return log().rows(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE "
                                         "datname = current_database() AND pid <> "
                                         "pg_backend_pid() ORDER BY pid"));
    };
    const QStringList before = isServer() ? backends() : QStringList();
    cDocLog doclog;
    doclog.KeepOpen(true);
    qsizetype opened = 0;
    const auto counted = [&](const std::function<void()>& work) {
        LogCatcher ado(QStringLiteral("tallybook.ado.debug=true"));
        work();
        opened += ado.texts(QStringLiteral("tallybook.ado"))
                      .filter(QRegularExpression(QStringLiteral("^opening ")))
                      .size();
    };
    counted([&] { EXPECT_TRUE(doclog.AddRows(row("/run/a.o"))); });
    // Another writer between two writes of the run is not held up.
    addLogRow(10, kWhen, QStringLiteral("bob"), QStringLiteral("/other/b.doc"));
    counted([&] {
        EXPECT_TRUE(doclog.AddRows(row("/run/c.o")));
        EXPECT_TRUE(open(doclog, QStringLiteral("/docs/opened.doc")));
    });
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(logRows(QStringLiteral("LOG_ID, PATH")),
              (QStringList{"1|/run/a.o", "10|/other/b.doc", "11|/run/c.o", "12|/docs/opened.doc"}));

    if (isServer()) {
        // The kept connection is lost: that write fails, the next connects anew.
        const QStringList during = backends();
        for (const QString& pid : during)
            if (!before.contains(pid))
                log().exec(QStringLiteral("SELECT pg_terminate_backend(?, 10000)"),
                           {Variant(pid.toInt())});
        EXPECT_FALSE(doclog.AddRows(row("/run/lost.o")));
        EXPECT_EQ(boxes().texts().size(), 1) << "the lost connection is told once";
        boxes().clear();
        EXPECT_TRUE(doclog.AddRows(row("/run/d.o")));
        EXPECT_EQ(logRows().last(), QStringLiteral("/run/d.o"));
        doclog.KeepOpen(false);
        // Let go, its session is the pool's: ending the pool's sessions ends
        // it, which it would not while the run still held it.
        log().endKeptSessions();
        // A closed connection's server process ends a moment later. One that
        // was there before may have ended too (it was closing as the test
        // began, or was the pool's): only one the run added counts.
        const auto added = [&] {
            QStringList extra = backends();
            extra.removeIf([&](const QString& pid) { return before.contains(pid); });
            return extra;
        };
        QDeadlineTimer gone(10000);
        while (!added().isEmpty() && !gone.hasExpired())
            QThread::msleep(20);
        EXPECT_EQ(added(), QStringList()) << "the run's connection was let go";
    } else {
        // The options point the log at another file: the rows go there.
        EngineDatabase other;
        CreateUpgradedDatabase(other, DbEngine::File, home().path(QStringLiteral("other.db")),
                               SuppliedDatabase::Log);
        doclog.LogLocation = other.path();
        EXPECT_TRUE(doclog.AddRows(row("/run/moved.o")));
        EXPECT_EQ(other.rows(QStringLiteral("SELECT PATH FROM T_LOG")),
                  QStringList{"/run/moved.o"});
        EXPECT_TRUE(QFileInfo::exists(other.path() + QStringLiteral("-wal")));
        // Let go, the file is written back and its journal removed.
        doclog.KeepOpen(false);
        EXPECT_FALSE(QFileInfo::exists(other.path() + QStringLiteral("-wal")));
    }
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
}

TEST_P(cDocLogTest, WithoutALogLocationNothingIsWrittenOrListed) {
    RegSetLogLocation(QString());
    cDocLog log;
    EXPECT_FALSE(log.IsValidLogLocation());
    EXPECT_FALSE(open(log, QStringLiteral("/docs/a.doc")));
    EXPECT_TRUE(log.GetNewID().isEmpty());

    // The setting is read once: a location given later by the settings is
    // not seen; one the options dialog hands over is.
    RegSetLogLocation(QStringLiteral("late"));
    EXPECT_FALSE(log.ValidateConnect());

    ListViewCtl list;
    defineColumns(list);
    list.ListItems().Add(Variant(), Variant(), QStringLiteral("kept"));
    log.LoadDocLog(list, {});
    EXPECT_EQ(boxes().texts(), QStringList{cDocLog::kNoLogDatabase});
    EXPECT_EQ(list.ListItems().Count(), 1) << "the list stays as it was";
    EXPECT_TRUE(logRows().isEmpty());

    // No database reached yet: no dialect to write in.
    cDocLog reached;
    gDbKind = 0;
    EXPECT_FALSE(open(reached, QStringLiteral("/docs/a.doc")));
    EXPECT_TRUE(logRows().isEmpty());
}

TEST_P(cDocLogTest, ListsShowTheRowsOldestFirst) {
    addLogRow(1, QDateTime(QDate(2024, 3, 11), QTime(9, 5, 59)), QStringLiteral("ann"),
              QStringLiteral("/a/late.doc"));
    addLogRow(2, QDateTime(QDate(2024, 3, 10), QTime(18, 30)), QStringLiteral("bob"),
              QStringLiteral("/a/early.doc"));
    // Texts beyond Latin-1, and midnight.
    addLogRow(3, QDateTime(QDate(2024, 3, 12), QTime(0, 0)), QStringLiteral("אנה"),
              QStringLiteral("/מסמכים/חוזה.pdf"));
    cDocLog log;
    ListViewCtl list;
    defineColumns(list);
    ado::SqlCondition filter;
    filter.add(QStringLiteral("LOG_ID>?"), {Variant(int32_t(0))});
    log.LoadDocLog(list, filter);
    EXPECT_EQ(listed(list), (QStringList{"10-03-2024 18:30|/a/early.doc|n2|bob|PC1",
                                         "11-03-2024 09:05|/a/late.doc|n1|ann|PC1",
                                         "12-03-2024 00:00|/מסמכים/חוזה.pdf|n3|אנה|PC1"}));
    EXPECT_EQ(list.ListItems().Item(Variant(int32_t(1)))->SmallIcon().toString(),
              QStringLiteral("Record"));

    ListViewCtl brief;
    defineColumns(brief, 3);
    log.LoadBriefHistoryLog(brief, filter);
    EXPECT_EQ(listed(brief), (QStringList{"10-03-2024 18:30|bob|PC1", "11-03-2024 09:05|ann|PC1",
                                          "12-03-2024 00:00|אנה|PC1"}));
    EXPECT_TRUE(boxes().texts().isEmpty());
}

// A card's opening history is that of its own file: a name that differs by
// case is another file.
TEST_P(cDocLogTest, TheHistoryOfAPathListsItsOpeningsAlone) {
    const QDateTime when(QDate(2024, 3, 11), QTime(9, 5));
    addLogRow(1, when, QStringLiteral("ann"), QStringLiteral("/docs/report.pdf"));
    addLogRow(2, when.addSecs(60), QStringLiteral("bob"), QStringLiteral("/docs/Report.pdf"));
    addLogRow(3, when.addSecs(120), QStringLiteral("cid"), QStringLiteral("/docs/report.pdf"));
    cDocLog log;
    ListViewCtl brief;
    defineColumns(brief, 3);
    log.LoadBriefHistoryLog(
        brief, BuildHistoryFilter(QStringLiteral("/docs/report.pdf"), gComputerName.toString()));
    EXPECT_EQ(listed(brief), (QStringList{"11-03-2024 09:05|ann|PC1", "11-03-2024 09:07|cid|PC1"}));
    EXPECT_TRUE(boxes().texts().isEmpty());
}

TEST_P(cDocLogTest, ABigListComesInSlicesOldestFirstAndANewFindReplacesIt) {
    for (int id = 1; id <= 5; ++id)
        addLogRow(id, kWhen_cDocLogTest.addSecs(-60 * id),
                  id % 2 ? QStringLiteral("ann") : QStringLiteral("bob"),
                  QStringLiteral("/a/%1.doc").arg(id));
    SlicedListFill::SetSliceRows(2);
    cDocLog log;
    ListViewCtl list;
    defineColumns(list);
    const auto finish = [&] {
        QDeadlineTimer deadline(10000);
        while (SlicedListFill::Of(list) && !deadline.hasExpired())
            QCoreApplication::processEvents();
    };
    const auto paths = [&] {
        QStringList out;
        for (const QString& row : listed(list))
            out << row.section(u'|', 1, 1);
        return out;
    };
    ado::SqlCondition all;
    all.add(QStringLiteral("LOG_ID>?"), {Variant(int32_t(0))});
    log.LoadDocLog(list, all);
    EXPECT_EQ(paths(), (QStringList{"/a/5.doc", "/a/4.doc"})) << "the first slice";
    finish();
    EXPECT_EQ(paths(), (QStringList{"/a/5.doc", "/a/4.doc", "/a/3.doc", "/a/2.doc", "/a/1.doc"}));

    // A find while the rows of the one before still come lists its own rows alone.
    log.LoadDocLog(list, all);
    ASSERT_TRUE(SlicedListFill::Of(list));
    log.LoadDocLog(
        list, DocLogForm::BuildLogFilter(QString(), QString(), QStringLiteral("ann"), QString()));
    finish();
    EXPECT_EQ(paths(), (QStringList{"/a/5.doc", "/a/3.doc", "/a/1.doc"}));
    EXPECT_TRUE(boxes().texts().isEmpty());
}

TEST_P(cDocLogTest, TheWholeLogIsListedOnlyWhenTheUserAgrees) {
    addLogRow(1, kWhen_cDocLogTest, QStringLiteral("ann"), QStringLiteral("/a/one.doc"));
    cDocLog log;
    ListViewCtl list;
    defineColumns(list);
    list.ListItems().Add(Variant(), Variant(), QStringLiteral("kept"));

    boxes().answer(vbCancel);
    log.LoadDocLog(list, {});
    EXPECT_EQ(boxes().texts(), QStringList{cDocLog::kUnfilteredQuestion});
    EXPECT_EQ(boxes().boxes().front().flags, vbOKCancel | vbExclamation);
    EXPECT_EQ(listed(list), QStringList{"kept||||"});

    boxes().answer(vbOK);
    log.LoadDocLog(list, {});
    EXPECT_EQ(listed(list), QStringList{"06-05-2024 10:15|/a/one.doc|n1|ann|PC1"});
}

TEST_P(cDocLogTest, FiltersTakeWholeDaysTheUserAndAPathPartAsTyped) {
    const QString ann = QStringLiteral("ann");
    const auto at = [](int day, int h, int m, int s) {
        return QDateTime(QDate(2024, 3, day), QTime(h, m, s));
    };
    addLogRow(1, at(9, 23, 59, 59), ann, QStringLiteral("/a/before.doc"));
    addLogRow(2, at(10, 0, 0, 0), ann, QStringLiteral("/a/first.doc"));
    addLogRow(3, at(12, 23, 59, 59), ann, QStringLiteral("/a/last.doc"));
    addLogRow(4, at(13, 0, 0, 0), ann, QStringLiteral("/a/after.doc"));
    addLogRow(5, at(11, 12, 0, 0), QStringLiteral("bob"), QStringLiteral("/a/bob.doc"));
    addLogRow(6, at(11, 12, 0, 0), QStringLiteral("ANN"), QStringLiteral("/a/100%_sure.doc"));
    addLogRow(7, at(11, 12, 0, 0), ann, QStringLiteral("/a/1000 sure.doc"));
    addLogRow(8, at(11, 12, 0, 0), ann, QStringLiteral("/a/x\\y.doc"));

    const struct {
        const char* name;
        const char* from;
        const char* to;
        const char* user;
        const char* path;
        QStringList found;
    } cases[] = {
        {"a range of days, midnight to midnight",
         "10-03-2024",
         "12-03-2024",
         "",
         "",
         {"/a/first.doc", "/a/bob.doc", "/a/100%_sure.doc", "/a/1000 sure.doc", "/a/x\\y.doc",
          "/a/last.doc"}},
        {"one day",
         "11-03-2024",
         "11-03-2024",
         "",
         "",
         {"/a/bob.doc", "/a/100%_sure.doc", "/a/1000 sure.doc", "/a/x\\y.doc"}},
        {"from a day on", "12-03-2024", "", "", "", {"/a/last.doc", "/a/after.doc"}},
        {"up to a day", "", "9-3-2024", "", "", {"/a/before.doc"}},
        {"a user in any letter case",
         "11-03-2024",
         "11-03-2024",
         "Ann",
         "",
         {"/a/100%_sure.doc", "/a/1000 sure.doc", "/a/x\\y.doc"}},
        {"wildcards taken as themselves", "", "", "", "100%_", {"/a/100%_sure.doc"}},
        {"a backslash taken as itself", "", "", "", "x\\y", {"/a/x\\y.doc"}},
        {"user and path", "", "", "bob", "BOB.", {"/a/bob.doc"}},
        {"nobody", "", "", "carol", "", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(find(QString::fromUtf8(c.from), QString::fromUtf8(c.to),
                       QString::fromUtf8(c.user), QString::fromUtf8(c.path)),
                  c.found)
            << c.name;
    EXPECT_TRUE(boxes().texts().isEmpty());
}

TEST_P(cDocLogTest, ABoxThatHoldsNoDateIsRefusedBeforeAnyQuery) {
    for (const char* text : {"31-02-2024", "someday"}) {
        try {
            DocLogForm::BuildLogFilter(QString(), QString::fromUtf8(text), QString(), QString());
            ADD_FAILURE() << text << " was taken as a date";
        } catch (const AppError& e) {
            EXPECT_EQ(e.Number(), 13) << text;
            EXPECT_EQ(e.Description(), QStringLiteral("\"%1\" is not a date.").arg(text));
        }
    }
}

TEST_P(cDocLogTest, TheUpgradeIndexesTheLogForTheViewerOnce) {
    const QString where = GetLogLocation();
    for (const char* index : {"idxLogUserDate", "idxLogDate", "idxLogPath"})
        EXPECT_TRUE(IndexExists(where, QStringLiteral("T_LOG"), QString::fromLatin1(index)))
            << index;
    EXPECT_TRUE(UpgradeDatabaseSchema()) << "a second run finds the indexes made";
    EXPECT_TRUE(boxes().texts().isEmpty());
}

TALLYBOOK_DB_ENGINES(cDocLogTest);

class cDocLogFileTest : public TallybookTest {};

TEST_F(cDocLogFileTest, AnUnreachableLogLosesTheRowAndSaysWhyOnce) {
    LOAD_DEFALT();
    gOleDbProvider = QStringLiteral("Microsoft.Jet.OLEDB.4.0");
    gDbKind = 1;
    RegSetLogLocation(home().path(QStringLiteral("gone/log.db")));
    cDocLog log;
    log.path = QStringLiteral("/docs/a.doc");
    log.DATE_ID = Variant(kWhen_cDocLogTest);
    EXPECT_FALSE(log.Add());
    // The box names the file it could not reach.
    EXPECT_EQ(boxes().texts(),
              QStringList{QStringLiteral("Invalid Database Or Invalid Location\r\n\r\n") +
                          QDir::toNativeSeparators(home().path(QStringLiteral("gone/log.db")))});
}

} // namespace
