#pragma once

#include "platform/ado/Connection.h"
#include "platform/ado/ConnectionParams.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// The database engines a shared suite runs on.
enum class DbEngine { File, Server };

std::string dbEngineName(const ::testing::TestParamInfo<DbEngine>& info);
void PrintTo(DbEngine engine, std::ostream* os);

#define TALLYBOOK_DB_ENGINES(Suite)                                                                \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::Values(DbEngine::File, DbEngine::Server),  \
                             dbEngineName)

// Skips the calling test when no test server is set (TALLYBOOK_PG_HOST,
// _PORT, _USER), or fails it when TALLYBOOK_REQUIRE_PG=1 asks for one.
#define TALLYBOOK_NEED_TEST_SERVER()                                                               \
    do {                                                                                           \
        if (!EngineDatabase::serverConfigured()) {                                                 \
            if (EngineDatabase::serverRequired())                                                  \
                FAIL() << "TALLYBOOK_REQUIRE_PG=1 but no test server (TALLYBOOK_PG_HOST) is set";  \
            GTEST_SKIP() << "no test server";                                                      \
        }                                                                                          \
    } while (false)

// An empty database of its own on one engine: a new file, or a new database
// on the test server that is dropped again when this object goes. Every
// shorthand opens a connection of its own, as the program does.
class EngineDatabase {
public:
    EngineDatabase() = default;
    ~EngineDatabase();
    EngineDatabase(const EngineDatabase&) = delete;
    EngineDatabase& operator=(const EngineDatabase&) = delete;

    static bool serverConfigured();
    static bool serverRequired();
    // The test server's own database, for what a test does beside the program.
    static ado::ConnectionParams serverParams();

    // A new file at filePath, or a new database on the test server.
    void create(DbEngine engine, const QString& filePath);
    // A file that exists already.
    void useFile(const QString& filePath);
    // A database that exists already on the test server; it stays when this
    // object goes.
    void useServerDatabase(const QString& name);
    // Takes a new database on the test server as its own: dropped when this
    // object goes.
    void adoptServerDatabase(const QString& name);
    // A new empty database on the test server whose locale is C (character
    // classes and order), as its own: the one it had goes first.
    void createCLocaleServerDatabase();
    // A name no database of the test server has yet.
    static QString newServerDatabaseName();

    bool isServer() const { return m_engine == DbEngine::Server; }
    // The file's path; empty on the server.
    QString path() const { return m_params.dataSource; }
    const ado::ConnectionParams& params() const { return m_params; }

    ado::Connection connect() const;
    // Ends the kept sessions of this database: the next connection is a new
    // one, which is what sees a changed ALTER DATABASE ... SET.
    void endKeptSessions() const;
    long exec(const QString& sql, const ado::Params& values = {}) const;
    void execAll(const QStringList& statements) const;
    // Every row as its fields' texts joined by "|", null as nullText.
    QStringList rows(const QString& sql, const ado::Params& values = {},
                     const QString& nullText = QStringLiteral("<null>")) const;
    // Runs sql straight on the file, past the program's engine, which does
    // not take a trigger body's inner ";". A file only; a failure fails the
    // test.
    void execOnFile(const QString& sql) const;
    // The column names of a table, in order.
    QStringList columns(const QString& table) const;
    // The user tables (no views, no system tables).
    QStringList tables() const;

private:
    void dropOwnDatabase() noexcept;

    DbEngine m_engine = DbEngine::File;
    ado::ConnectionParams m_params;
    QString m_serverDatabase;
};
