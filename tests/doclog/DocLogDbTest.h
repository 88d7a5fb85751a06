#pragma once

#include "ProgramDatabaseTest.h"

#include "platform/core/Variant.h"

#include <QString>
#include <QStringList>

// The program's main database on each engine, upgraded, with its opening
// log: a log file of its own beside the embedded database, the main
// database's T_LOG on the server (where "Log" only switches the log on).
class DocLogDbTest : public ProgramDatabaseTest {
protected:
    void SetUp() override;

    // The database that holds T_LOG.
    const EngineDatabase& log() const { return isServer() ? db() : m_logFile; }
    // T_LOG rows, oldest written first: the columns asked for, "|" between
    // them, Null as "<null>".
    QStringList logRows(const QString& columns = QStringLiteral("PATH")) const;
    // A row written beside the program.
    void addLogRow(int32_t id, const QDateTime& when, const QString& user, const QString& path);

private:
    EngineDatabase m_logFile;
};
