#pragma once

#include "platform/ado/AdoConstants.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include "tests/support/EngineDatabase.h"
#include "tests/support/TallybookTest.h"
#include "tests/widgets/QtPrinters.h"

#include <QString>
#include <QStringList>

// A fresh, empty database reached through the layer. Shorthands open a new
// connection each time, as the program does; rows show Null as the empty text.
class AdoTest : public TallybookTest {
protected:
    ado::Connection connect() const { return m_db.connect(); }
    long exec(const QString& sql, const ado::Params& values = {}) const {
        return m_db.exec(sql, values);
    }
    QStringList rows(const QString& sql, const ado::Params& values = {}) const {
        return m_db.rows(sql, values, QString());
    }
    // The first column's texts.
    QStringList column(const QString& sql, const ado::Params& values = {}) const;
    const EngineDatabase& db() const { return m_db; }
    EngineDatabase& db() { return m_db; }

private:
    EngineDatabase m_db;
};

// A file in the test's home.
class AdoFileTest : public AdoTest {
protected:
    void SetUp() override;
    QString dbPath() const { return db().path(); }
};

// The same suite on each engine: a file, or a database of its own on the
// test server.
class AdoEngineTest : public AdoTest, public ::testing::WithParamInterface<DbEngine> {
protected:
    void SetUp() override;
    bool isServer() const { return GetParam() == DbEngine::Server; }
    // The statement in the dialect the program writes for this engine.
    QString pick(const QString& file, const QString& server) const {
        return isServer() ? server : file;
    }
};

#define TALLYBOOK_ADO_ENGINES(Suite) TALLYBOOK_DB_ENGINES(Suite)

// The error number a call throws, or 0 when it throws none.
template <typename F> long errorOf(F&& f) {
    try {
        f();
    } catch (const AppError& e) {
        return e.Number();
    }
    return 0;
}
