#include "DataTest.h"

#include "OnThrowawayServer.h"

#include "app/data/ConnectionGlobals.h"
#include "app/data/dbUpdate.h"
#include "app/foundation/RegistrySettings.h"
#include "platform/ado/AdoConstants.h"
#include "tests/support/DatabaseTemplate.h"
#include "tests/support/RaisedError.h"

#include <QDateTime>
#include <QDir>

#include <array>
#include <memory>
#include <thread>

namespace {

// What a test can see of a database: its tables with their columns and
// rows, its columns' types and its indexes (the database's own name aside).
QStringList contentOf(const EngineDatabase& db) {
    QStringList out;
    QStringList tables = db.tables();
    tables.sort(Qt::CaseInsensitive);
    for (const QString& table : tables) {
        out << table + QStringLiteral(": ") + db.columns(table).join(u',');
        QStringList rows = db.rows(QStringLiteral("SELECT * FROM ") + table);
        rows.sort();
        for (const QString& row : rows)
            out << table + QStringLiteral(" row ") + row;
    }
    const ado::Connection cn = db.connect();
    for (const int schema : {ado::adSchemaColumns, ado::adSchemaIndexes}) {
        ado::Recordset rs = cn.OpenSchema(schema);
        QStringList lines;
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList fields;
            for (int i = 0; i < rs.FieldCount(); ++i)
                if (rs.Fields(i).Name() != QLatin1String("TABLE_CATALOG") &&
                    rs.Fields(i).Name() != QLatin1String("INDEX_CATALOG"))
                    fields << rs.Fields(i).Value().toString();
            lines << fields.join(u'|');
        }
        lines.sort();
        out += lines;
    }
    return out;
}

struct CopyCase {
    DbEngine engine;
    SuppliedDatabase which;
};

std::string copyCaseName(const ::testing::TestParamInfo<CopyCase>& info) {
    return std::string(info.param.engine == DbEngine::File ? "File" : "Server") +
           (info.param.which == SuppliedDatabase::Main ? "Main" : "Log");
}

class DatabaseTemplateCopyTest : public DataTest, public ::testing::WithParamInterface<CopyCase> {
protected:
    void SetUp() override {
        DataTest::SetUp();
        if (GetParam().engine == DbEngine::Server)
            TALLYBOOK_NEED_TEST_SERVER();
    }
};

// A copy must hold exactly what a test's own supply and upgrade would make:
// the fixtures start from copies and no longer run the upgrade themselves.
TEST_P(DatabaseTemplateCopyTest, ACopyHoldsWhatSupplyAndUpgradeMake) {
    const auto [engine, which] = GetParam();
    EngineDatabase made, main;
    if (which == SuppliedDatabase::Main) {
        made.create(engine, home().path(QStringLiteral("made.db")));
        SupplyTables(made);
        UseAsMainDatabase(made);
    } else {
        // The upgrade reaches the log through the main database.
        main.create(engine, home().path(QStringLiteral("main.db")));
        SupplyTables(main);
        made.create(engine, home().path(QStringLiteral("made.db")));
        SupplyTables(made, SuppliedDatabase::Log);
        RegSetLogLocation(made.path());
        UseAsMainDatabase(main);
    }
    QStringList failed;
    ASSERT_TRUE(UpgradeDatabaseSchema(&failed));
    ASSERT_TRUE(failed.isEmpty()) << failed.join(u',').toStdString();

    EngineDatabase copy;
    CreateUpgradedDatabase(copy, engine, home().path(QStringLiteral("copy.db")), which);
    const QStringList expected = contentOf(made);
    ASSERT_GT(expected.size(), 10);
    EXPECT_EQ(contentOf(copy), expected);
    if (engine == DbEngine::File) {
        EXPECT_EQ((QFile::permissions(copy.path()) &
                   (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther))
                      .toInt(),
                  0)
            << "owner-only, as the program makes it";
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, DatabaseTemplateCopyTest,
                         ::testing::Values(CopyCase{DbEngine::File, SuppliedDatabase::Main},
                                           CopyCase{DbEngine::Server, SuppliedDatabase::Main},
                                           CopyCase{DbEngine::File, SuppliedDatabase::Log}),
                         copyCaseName);

// The template databases of the test server, half-made ones included.
QStringList serverTemplates() {
    EngineDatabase admin;
    admin.useServerDatabase(QStringLiteral("postgres"));
    QStringList names =
        admin.rows(QStringLiteral("SELECT datname FROM pg_database WHERE datname LIKE 'tbt%'"));
    names.sort();
    return names;
}

QString failToMake(const EngineDatabase& db) {
    db.exec(QStringLiteral("CREATE TABLE half_made (id INT)"));
    return QStringLiteral("no room left for the rest");
}

const DatabaseTemplate kBroken{"broken", failToMake};
[[maybe_unused]] const bool kBrokenAdded = database_template::add(kBroken);

// On a server and in a cache of their own, which the tests may empty.
class DatabaseTemplateMakingTest : public OnThrowawayServer<DataTest>,
                                   public ::testing::WithParamInterface<DbEngine> {
protected:
    void SetUp() override {
        OnThrowawayServer<DataTest>::SetUp();
        if (IsSkipped())
            return;
        home().set("TALLYBOOK_TEST_CACHE", home().path(QStringLiteral("cache")));
        // The suite's server serves every case of one run: each starts bare.
        EngineDatabase admin;
        admin.useServerDatabase(QStringLiteral("postgres"));
        for (const QString& name : serverTemplates())
            admin.execAll({QStringLiteral("ALTER DATABASE %1 IS_TEMPLATE 0").arg(name),
                           QStringLiteral("DROP DATABASE %1").arg(name)});
    }
    bool isServer() const { return GetParam() == DbEngine::Server; }
    // The templates the server or the cache holds, half-made ones included.
    QStringList kept() {
        if (isServer())
            return serverTemplates();
        return QDir(home().path(QStringLiteral("cache/")) + database_template::key())
            .entryList(QDir::Files, QDir::Name);
    }
    QString expectedTemplate() const {
        return isServer() ? QStringLiteral("tbt_main_") + database_template::key()
                          : QStringLiteral("main.db");
    }
};

// Test programs started together all find no template at first: one makes
// it, the others wait for it, and every copy is whole.
TEST_P(DatabaseTemplateMakingTest, CopiesAskedAtOnceMakeOneTemplate) {
    std::array<std::unique_ptr<EngineDatabase>, 4> copies;
    std::array<QString, 4> errors;
    std::vector<std::thread> threads;
    for (size_t i = 0; i < copies.size(); ++i) {
        copies[i] = std::make_unique<EngineDatabase>();
        const QString path = home().path(QStringLiteral("copy%1.db").arg(i));
        threads.emplace_back([&, i, path] {
            errors[i] =
                raisedBy([&] { CreateUpgradedDatabase(*copies[i], GetParam(), path); }).description;
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (size_t i = 0; i < copies.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(errors[i], QString());
        if (!errors[i].isEmpty())
            continue;
        EXPECT_EQ(copies[i]->rows(QStringLiteral("SELECT PERMIT_E FROM T_PERMITS ORDER BY 1")),
                  (QStringList{QStringLiteral("Administrator"), QStringLiteral("General User")}));
    }
    EXPECT_EQ(kept(), QStringList{expectedTemplate()});
}

// A maker that fails says why, leaves nothing half made behind, and the
// next copy of a sound template is not held up by it.
TEST_P(DatabaseTemplateMakingTest, AFailedMakingSaysWhyAndKeepsNothing) {
    EngineDatabase db;
    const QString path = home().path(QStringLiteral("broken.db"));
    const RaisedError error =
        raisedBy([&] { database_template::copyTo(db, kBroken, GetParam(), path); });
    EXPECT_TRUE(error.description.contains(QLatin1String("no room left for the rest")))
        << error.description.toStdString();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(kept(), QStringList());

    EngineDatabase sound;
    CreateUpgradedDatabase(sound, GetParam(), home().path(QStringLiteral("sound.db")));
    EXPECT_EQ(kept(), QStringList{expectedTemplate()});
}

INSTANTIATE_TEST_SUITE_P(Engines, DatabaseTemplateMakingTest,
                         ::testing::Values(DbEngine::File, DbEngine::Server), dbEngineName);

class ServerTemplateKeepingTest : public OnThrowawayServer<DataTest> {};

// The templates of older code leave a long-lived server once nobody has made
// them for a day; a recent one may still serve another checkout's run.
TEST_F(ServerTemplateKeepingTest, OtherCodesTemplatesGoOnceStale) {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const struct {
        const char* name;
        qint64 madeSecondsAgo;
    } others[] = {{"tbt_main_00000000000000aa", 3 * 24 * 3600}, {"tbt_main_00000000000000bb", 600}};
    for (const auto& other : others) {
        EngineDatabase admin;
        admin.useServerDatabase(QStringLiteral("postgres"));
        admin.exec(QStringLiteral("CREATE DATABASE ") + QLatin1String(other.name));
        admin.exec(QStringLiteral("ALTER DATABASE %1 WITH IS_TEMPLATE 1 ALLOW_CONNECTIONS 0")
                       .arg(QLatin1String(other.name)));
        admin.exec(QStringLiteral("COMMENT ON DATABASE %1 IS '%2'")
                       .arg(QLatin1String(other.name))
                       .arg(now - other.madeSecondsAgo));
    }
    EngineDatabase copy;
    CreateUpgradedDatabase(copy, DbEngine::Server, QString());

    QStringList expected{QStringLiteral("tbt_main_00000000000000bb"),
                         QStringLiteral("tbt_main_") + database_template::key()};
    expected.sort();
    EXPECT_EQ(serverTemplates(), expected);
}

} // namespace
