/*
 * Implements the fixtures that the data tests build on: a home with default texts, helpers that
 * make and inspect database files, and a variant that runs on each engine. The static helpers open
 * the file anew for each call, so they see what is stored there and share no connection with the
 * code under test.
 */
#include "DataTest.h"

#include "app/data/ConfigTable.h"
#include "app/data/ConnectionGlobals.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/RegistrySettings.h"
#include "platform/core/GlobalsReset.h"

const QString DataTest::kJet = QStringLiteral("Microsoft.Jet.OLEDB.4.0");

void DataTest::SetUp() {
    TallybookTest::SetUp();
    LOAD_DEFALT();
}

void DataTest::restartProgram() {
    globals::resetAll();
    // The load must follow the reset, which puts every global back to its start value.
    LOAD_DEFALT();
}

void DataTest::TearDown() {
    TallybookTest::TearDown();
}

namespace {
// The result is returned by value, since db is gone once this function ends.
template <typename F> auto onFile(const QString& path, F&& f) {
    EngineDatabase db;
    db.useFile(path);
    return f(db);
}
} // namespace

QString DataTest::makeDatabase(const QString& name, const QStringList& statements) {
    EngineDatabase db;
    db.create(DbEngine::File, home().path(name));
    db.execAll(statements);
    return db.path();
}

// Both places are needed: InitConnectionConstants reads the stored settings, while cDbConnect
// takes the provider straight from the global.
void DataTest::useMainDatabase(const QString& path, const QString& provider) {
    RegSetDbLocation(path);
    RegSetOleDbProvider(provider);
    gDbPath = path;
    gOleDbProvider = provider;
}

void DataTest::exec(const QString& path, const QStringList& statements, const ado::Params& params) {
    ado::Connection cn = onFile(path, [](const EngineDatabase& db) { return db.connect(); });
    // The same parameters go to every statement, so a list that uses them must hold statements
    // taking the same ones.
    for (const QString& s : statements)
        cn.Execute(s, params);
}

QStringList DataTest::rows(const QString& path, const QString& sql) {
    return onFile(path, [&](const EngineDatabase& db) { return db.rows(sql); });
}

QStringList DataTest::columns(const QString& path, const QString& table) {
    return onFile(path, [&](const EngineDatabase& db) { return db.columns(table); });
}

QStringList DataTest::tables(const QString& path) {
    return onFile(path, [](const EngineDatabase& db) { return db.tables(); });
}

void DataEngineTest::SetUp() {
    DataTest::SetUp();
    if (isServer())
        TALLYBOOK_NEED_TEST_SERVER();
}

void DataEngineTest::create(EngineDatabase& db, const QString& fileName) {
    db.create(GetParam(), home().path(fileName));
}

void DataEngineTest::makeMainDatabase(const QStringList& statements) {
    create(main, QStringLiteral("main.db"));
    // An empty list asks for the supplied tables, not for a database without tables.
    if (statements.isEmpty())
        SupplyTables(main);
    else
        main.execAll(statements);
    UseAsMainDatabase(main);
}
