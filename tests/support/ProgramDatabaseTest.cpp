#include "ProgramDatabaseTest.h"

#include "ProgramDatabase.h"

#include "app/foundation/LangTable.h"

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
