#include "DocLogDbTest.h"

#include "ProgramDatabase.h"

#include "app/data/ConnectionGlobals.h"
#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/RegistrySettings.h"
#include "app/foundation/SystemHelpers.h"

void DocLogDbTest::SetUp() {
    ProgramDatabaseTest::SetUp();
    if (!ready())
        return;
    if (isServer()) {
        RegSetLogLocation(QStringLiteral("server"));
    } else {
        CreateUpgradedDatabase(m_logFile, DbEngine::File, home().path(QStringLiteral("log.db")),
                               SuppliedDatabase::Log);
        RegSetLogLocation(m_logFile.path());
    }
    ASSERT_EQ(gDbKind, isServer() ? 2 : 1);
}

QStringList DocLogDbTest::logRows(const QString& columns) const {
    return log().rows(QStringLiteral("SELECT ") + columns +
                      QStringLiteral(" FROM T_LOG ORDER BY LOG_ID"));
}

void DocLogDbTest::addLogRow(int32_t id, const QDateTime& when, const QString& user,
                             const QString& path) {
    log().exec(QStringLiteral("INSERT INTO T_LOG (LOG_ID, LINK_ID, NAME, DATE_ID, SysUser, "
                              "MACHINE, PATH) VALUES (?, 0, ?, ?, ?, ?, ?)"),
               {Variant(id), Variant(QStringLiteral("n%1").arg(id)), Variant(when), Variant(user),
                Variant(QStringLiteral("PC1")), Variant(path)});
}
