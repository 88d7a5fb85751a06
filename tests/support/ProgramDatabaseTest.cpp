/*
 * Gives each test an upgraded main database and the program connected to it. The order is the same
 * throughout: database first, then the settings that name it, then the connection.
 */
#include "ProgramDatabaseTest.h"

#include "ProgramDatabase.h"

#include "app/data/dbUpdate.h"
#include "app/foundation/LangTable.h"
#include "platform/core/GlobalsReset.h"

void ProgramDatabaseTest::SetUp() {
    TallybookTest::SetUp();
    LOAD_DEFALT();
    if (isServer())
        TALLYBOOK_NEED_TEST_SERVER();
    CreateUpgradedDatabase(m_db, GetParam(), home().path(QStringLiteral("main.db")));
    UseAsMainDatabase(m_db);
    ASSERT_TRUE(ConnectAsTheProgram());
    boxes().clear();
}

void ProgramDatabaseTest::restartProgram() {
    // The reset also drops the loaded texts and gDbPath, so both are set again before connecting;
    // m_db and its data stay.
    globals::resetAll();
    LOAD_DEFALT();
    UseAsMainDatabase(m_db);
    ASSERT_TRUE(ConnectAsTheProgram());
}

void ProgramDatabaseTest::useCLocaleServerDatabase() {
    ASSERT_TRUE(isServer());
    m_db.createCLocaleServerDatabase();
    SupplyTables(m_db);
    UseAsMainDatabase(m_db);
    QStringList failed;
    // An ASSERT leaves only this function, so a caller checks ready() before going on.
    ASSERT_TRUE(UpgradeDatabaseSchema(&failed));
    ASSERT_TRUE(failed.isEmpty()) << failed.join(',').toStdString();
    ASSERT_TRUE(ConnectAsTheProgram());
}
