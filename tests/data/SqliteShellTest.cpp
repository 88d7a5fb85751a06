#include "DataTest.h"

#include "app/data/Installation.h"
#include "app/foundation/RegistrySettings.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

// The program's database read with the stock sqlite3 shell, with and without
// the extension that brings the program's collations and functions.
class SqliteShellTest : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        m_shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        ASSERT_FALSE(m_shell.isEmpty()) << "the sqlite3 shell is not installed (scripts/setup.sh)";
        ASSERT_TRUE(InstallDatabasesIfNeeded()) << boxes().texts().join("/").toStdString();
        m_db.useFile(RegGetDbLocation());
    }

    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };

    // Runs the shell on a database (the program's main one unless named),
    // one statement per argument.
    Run shell(const QStringList& statements, bool withExtension = true,
              const QString& database = QString()) const {
        QStringList args{QStringLiteral("-batch")};
        if (withExtension)
            args << QStringLiteral("-cmd")
                 << QStringLiteral(".load '%1'").arg(QString::fromUtf8(TALLYBOOK_SQLITE_EXTENSION));
        args << (database.isEmpty() ? m_db.path() : database) << statements;
        QProcess p;
#ifdef TALLYBOOK_ASAN_RUNTIME
        // The shell is not ours: its leaks are not looked for.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TALLYBOOK_ASAN_RUNTIME));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
        p.setProcessEnvironment(env);
#endif
        p.start(m_shell, args);
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
                QString::fromUtf8(p.readAllStandardError()).trimmed()};
    }

    QString m_shell;
    EngineDatabase m_db;
};

TEST_F(SqliteShellTest, WithoutTheExtensionTheCollationsAreUnknown) {
    const Run run = shell({QStringLiteral("PRAGMA integrity_check")}, false);
    EXPECT_TRUE(run.err.contains("no such collation sequence") ||
                run.out.contains("no such collation sequence"))
        << run.out.toStdString() << run.err.toStdString();
}

// Both databases pass the integrity check, and every table can be read in
// the order of all its columns, which compares by the program's collations.
TEST_F(SqliteShellTest, TheProgramsDatabasesPassTheIntegrityCheckAndEveryTableReads) {
    for (const QString& file : {RegGetDbLocation(), GetLogLocation()}) {
        SCOPED_TRACE(file.toStdString());
        const Run check = shell({QStringLiteral("PRAGMA integrity_check")}, true, file);
        EXPECT_EQ(check.exitCode, 0) << check.err.toStdString();
        EXPECT_EQ(check.out, "ok") << check.err.toStdString();

        EngineDatabase db;
        db.useFile(file);
        const QStringList tables = db.tables();
        EXPECT_FALSE(tables.isEmpty());
        for (const QString& table : tables) {
            SCOPED_TRACE(table.toStdString());
            QStringList order;
            for (int i = 1; i <= db.columns(table).size(); ++i)
                order << QString::number(i);
            const Run read = shell({QStringLiteral("SELECT * FROM [%1] ORDER BY %2")
                                        .arg(table, order.join(QLatin1Char(',')))},
                                   true, file);
            EXPECT_EQ(read.exitCode, 0) << read.err.toStdString();
            EXPECT_TRUE(read.err.isEmpty()) << read.err.toStdString();
        }
    }
    EXPECT_TRUE(m_db.tables().contains("T_FOLDERS"));
    EXPECT_TRUE(m_db.tables().contains("T_LINKS"));
}

// Names compared without regard to case (accented and Hebrew letters
// included) come out of the shell in the program's own order, and its
// functions and LIKE answer as in the program.
TEST_F(SqliteShellTest, TheShellSortsAndMatchesAsTheProgramDoes) {
    const char* names[] = {"beta",  "Alpha", "ÉCOLE", "école", "Zeta", "alpha",   "Äpfel",
                           "äpfel", "שלום",  "Beta",  "z",     "ZZ",   "epsilon", "Émile"};
    int id = 1000;
    for (const char* name : names)
        m_db.exec(QStringLiteral("INSERT INTO T_FOLDERS (FOLDER_ID, FATHER_ID, FOLDER_NAME) "
                                 "VALUES (?, 0, ?)"),
                  {Variant(int32_t(++id)), Variant(QString::fromUtf8(name))});
    struct Case {
        const char* name;
        QString sql;
    };
    const Case cases[] = {
        {"order by the name's collation", "SELECT FOLDER_NAME FROM T_FOLDERS WHERE FOLDER_ID > "
                                          "1000 ORDER BY FOLDER_NAME, FOLDER_ID"},
        {"equal names regardless of case",
         "SELECT FOLDER_ID FROM T_FOLDERS WHERE FOLDER_NAME = 'ÄPFEL' ORDER BY FOLDER_ID"},
        {"like regardless of case",
         "SELECT FOLDER_ID FROM T_FOLDERS WHERE FOLDER_NAME LIKE 'éc%' ORDER BY FOLDER_ID"},
        {"the program's functions",
         "SELECT jet_ucase(FOLDER_NAME) || '/' || jet_len(FOLDER_NAME) FROM T_FOLDERS "
         "WHERE FOLDER_ID = 1003"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList program = m_db.rows(c.sql);
        ASSERT_FALSE(program.isEmpty());
        const Run run = shell({c.sql});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out.split(QLatin1Char('\n')), program);
    }
}

} // namespace
