#include "ProgramDatabaseTest.h"

#include "ProgramDatabase.h"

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
    globals::resetAll();
    LOAD_DEFALT();
    UseAsMainDatabase(m_db);
    ASSERT_TRUE(ConnectAsTheProgram());
}
