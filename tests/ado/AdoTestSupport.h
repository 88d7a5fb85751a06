#pragma once

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include "tests/support/TallybookTest.h"

#include <QString>

// A fresh database file in the test's home, and a connection open on it.
class AdoFileTest : public TallybookTest {
protected:
    void SetUp() override;
    QString dbPath() const { return m_path; }
    // A new connection on the test's file, as each operation of the program opens one.
    ado::Connection connect() const;
    // Runs a statement on a new connection.
    long exec(const QString& sql, const ado::Params& params = {}) const;
    // The values of the first column, in order, as text ("" for Null).
    QStringList column(const QString& sql, const ado::Params& params = {}) const;

private:
    QString m_path;
};

// The error number a call throws, or 0 when it throws none.
template <typename F> long errorOf(F&& f) {
    try {
        f();
    } catch (const AppError& e) {
        return e.Number();
    }
    return 0;
}
