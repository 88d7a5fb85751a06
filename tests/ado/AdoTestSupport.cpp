#include "AdoTestSupport.h"

#include <QCoreApplication>
#include <QUuid>

ado::Connection TestDatabase::connect() const {
    ado::Connection cn;
    cn.Open(params);
    return cn;
}

long TestDatabase::exec(const QString& sql, const ado::Params& values) const {
    return connect().Execute(sql, values);
}

QStringList TestDatabase::rows(const QString& sql, const ado::Params& values) const {
    ado::Recordset rs;
    rs.Open(sql, connect(), values, ado::adOpenForwardOnly, ado::adLockReadOnly);
    QStringList out;
    for (; !rs.Eof(); rs.MoveNext()) {
        QStringList fields;
        for (int i = 0; i < rs.FieldCount(); ++i)
            fields << rs.Fields(i).Value().toString();
        out << fields.join(u'|');
    }
    return out;
}

QStringList TestDatabase::column(const QString& sql, const ado::Params& values) const {
    QStringList out;
    for (const QString& row : rows(sql, values))
        out << row.section(u'|', 0, 0);
    return out;
}

void AdoFileTest::SetUp() {
    TallybookTest::SetUp();
    m_db.params.provider = QStringLiteral("Microsoft.Jet.OLEDB.4.0");
    m_db.params.dataSource = home().root() + QStringLiteral("/test.mdb");
    ado::Connection::CreateDatabaseFile(m_db.params.dataSource);
}

std::string engineName(const ::testing::TestParamInfo<TestEngine>& info) {
    return info.param == TestEngine::File ? "File" : "Server";
}

void AdoEngineTest::SetUp() {
    TallybookTest::SetUp();
    if (!isServer()) {
        m_db.params.provider = QStringLiteral("Microsoft.Jet.OLEDB.4.0");
        m_db.params.dataSource = home().root() + QStringLiteral("/test.mdb");
        ado::Connection::CreateDatabaseFile(m_db.params.dataSource);
        return;
    }
    const QString host = qEnvironmentVariable("TALLYBOOK_PG_HOST");
    if (host.isEmpty()) {
        if (qEnvironmentVariable("TALLYBOOK_REQUIRE_PG") == QLatin1String("1"))
            FAIL() << "TALLYBOOK_REQUIRE_PG=1 but no test server (TALLYBOOK_PG_HOST) is set";
        GTEST_SKIP() << "no test server";
    }
    m_db.params.provider = QStringLiteral("SQLOLEDB");
    m_db.params.server = host;
    m_db.params.port = qEnvironmentVariable("TALLYBOOK_PG_PORT");
    m_db.params.user = qEnvironmentVariable("TALLYBOOK_PG_USER");
    m_db.params.database = QStringLiteral("postgres");
    m_serverDatabase = QStringLiteral("tb_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
    m_db.exec(QStringLiteral("CREATE DATABASE ") + m_serverDatabase);
    m_db.params.database = m_serverDatabase;
}

void AdoEngineTest::TearDown() {
    if (!m_serverDatabase.isEmpty()) {
        TestDatabase admin = m_db;
        admin.params.database = QStringLiteral("postgres");
        try {
            admin.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + m_serverDatabase +
                       QStringLiteral(" WITH (FORCE)"));
        } catch (const AppError&) {
        }
    }
    TallybookTest::TearDown();
}
