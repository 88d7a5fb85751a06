#pragma once

#include "TallybookTest.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/core/Variant.h"
#include "tests/support/EngineDatabase.h"
#include "tests/support/ProgramDatabase.h"
#include "tests/widgets/QtPrinters.h"

#include <QString>
#include <QStringList>

#include <vector>

// A test home with real database files: globals reset, English texts loaded.
class DataTest : public TallybookTest {
public:
    static const QString kJet; // a file-engine provider name

protected:
    void SetUp() override;
    void TearDown() override;
    // The program's next start: every global back to its start value, the
    // default texts loaded again; the settings stay on disk.
    static void restartProgram();

    // A new database file in the test home, made by the given statements.
    QString makeDatabase(const QString& name, const QStringList& statements);
    // Points "DB Location", "OLEDB Provider" and gDbPath/gOleDbProvider at it.
    void useMainDatabase(const QString& path, const QString& provider = kJet);

    // Runs statements directly on a file, outside the code under test.
    static void exec(const QString& path, const QStringList& statements,
                     const ado::Params& params = {});
    // The rows of a query as texts, one "a|b|c" line per row.
    static QStringList rows(const QString& path, const QString& sql);
    static QStringList columns(const QString& path, const QString& table);
    // The user tables (no views, no system tables).
    static QStringList tables(const QString& path);
};

// The same on each engine: the databases are files in the test home, or
// databases of their own on the test server.
class DataEngineTest : public DataTest, public ::testing::WithParamInterface<DbEngine> {
protected:
    void SetUp() override;
    bool isServer() const { return GetParam() == DbEngine::Server; }
    // A new, empty database on this test's engine (a file of that name in
    // the test home on the file engine).
    void create(EngineDatabase& db, const QString& fileName);
    // The program's main database on this engine, made by the statements,
    // or holding the supplied tables before the upgrade when none are given.
    void makeMainDatabase(const QStringList& statements = {});

    EngineDatabase main;
};
