#pragma once

#include "EngineDatabase.h"
#include "TallybookTest.h"

#include <QString>
#include <QStringList>

// A fresh, upgraded main database on the engine of the case (the server one
// needs the test server), which the program reaches through its connection
// settings; default texts loaded and no box left from the set-up. A derived
// SetUp calls this one first and goes on only while ready().
class ProgramDatabaseTest : public TallybookTest, public ::testing::WithParamInterface<DbEngine> {
protected:
    void SetUp() override;

    // False when the set-up failed or the case was skipped (no test server).
    bool ready() const { return !IsSkipped() && !HasFatalFailure(); }
    bool isServer() const { return GetParam() == DbEngine::Server; }
    // The program's next start over the same database: every global back to
    // its start value, then connected again as the set-up left it.
    void restartProgram();
    // The program on a new upgraded server database in place of the
    // case's, whose locale is C: made here, as no template copies to
    // another locale.
    void useCLocaleServerDatabase();
    EngineDatabase& db() { return m_db; }
    const EngineDatabase& db() const { return m_db; }

    void exec(const QString& sql, const ado::Params& params = {}) const { m_db.exec(sql, params); }
    QStringList rows(const QString& sql, const ado::Params& params = {}) const {
        return m_db.rows(sql, params);
    }
    QStringList columns(const QString& table) const { return m_db.columns(table); }

private:
    EngineDatabase m_db;
};
