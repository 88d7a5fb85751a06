#pragma once

#include "platform/ado/AdoConstants.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include "tests/controls/QtPrinters.h"
#include "tests/support/TallybookTest.h"

#include <QString>
#include <QStringList>

// A database the tests reach through the layer: how to connect, and
// shorthands that open a new connection each time, as the program does.
class TestDatabase {
public:
    ado::ConnectionParams params;

    ado::Connection connect() const;
    long exec(const QString& sql, const ado::Params& values = {}) const;
    // Every row as its fields' texts joined by "|" ("" for Null).
    QStringList rows(const QString& sql, const ado::Params& values = {}) const;
    // The first column's texts.
    QStringList column(const QString& sql, const ado::Params& values = {}) const;
};

// A fresh database file in the test's home.
class AdoFileTest : public TallybookTest {
protected:
    void SetUp() override;
    QString dbPath() const { return m_db.params.dataSource; }
    ado::Connection connect() const { return m_db.connect(); }
    long exec(const QString& sql, const ado::Params& values = {}) const {
        return m_db.exec(sql, values);
    }
    QStringList rows(const QString& sql, const ado::Params& values = {}) const {
        return m_db.rows(sql, values);
    }
    QStringList column(const QString& sql, const ado::Params& values = {}) const {
        return m_db.column(sql, values);
    }

private:
    TestDatabase m_db;
};

// The engines a shared suite runs on.
enum class TestEngine { File, Server };
std::string engineName(const ::testing::TestParamInfo<TestEngine>& info);

// A fresh, empty database on each engine: a file, or a database of its own
// on the test server (TALLYBOOK_PG_HOST, _PORT, _USER). Without a server
// the server cases are skipped, unless TALLYBOOK_REQUIRE_PG=1 makes them fail.
class AdoEngineTest : public TallybookTest, public ::testing::WithParamInterface<TestEngine> {
protected:
    void SetUp() override;
    void TearDown() override;
    bool isServer() const { return GetParam() == TestEngine::Server; }
    // The statement in the dialect the program writes for this engine.
    QString pick(const QString& file, const QString& server) const {
        return isServer() ? server : file;
    }
    ado::Connection connect() const { return m_db.connect(); }
    long exec(const QString& sql, const ado::Params& values = {}) const {
        return m_db.exec(sql, values);
    }
    QStringList rows(const QString& sql, const ado::Params& values = {}) const {
        return m_db.rows(sql, values);
    }
    QStringList column(const QString& sql, const ado::Params& values = {}) const {
        return m_db.column(sql, values);
    }
    const TestDatabase& db() const { return m_db; }

private:
    TestDatabase m_db;
    QString m_serverDatabase;
};

#define TALLYBOOK_ADO_ENGINES(Suite)                                                               \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite,                                                       \
                             ::testing::Values(TestEngine::File, TestEngine::Server), engineName)

// The error number a call throws, or 0 when it throws none.
template <typename F> long errorOf(F&& f) {
    try {
        f();
    } catch (const AppError& e) {
        return e.Number();
    }
    return 0;
}
