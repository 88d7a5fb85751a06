#include "CardsDbTest.h"

#include "ProgramDatabase.h"

#include "app/cards/clsField.h"
#include "app/cards/clsListBuffer.h"
#include "app/controls/ComboCtl.h"
#include "app/data/ConnectionGlobals.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/RegistrySettings.h"

void CardsDbTest::SetUp() {
    TallybookTest::SetUp();
    ResetConnectionGlobals();
    ResetLangGlobals();
    ResetListBuffer();
    LOAD_DEFALT();
    if (isServer())
        TALLYBOOK_NEED_TEST_SERVER();
    CreateUpgradedDatabase(m_db, GetParam(), home().path(QStringLiteral("main.db")));
    UseAsMainDatabase(m_db);
    ASSERT_TRUE(ConnectAsTheProgram());
    boxes().clear();
}

void CardsDbTest::TearDown() {
    ResetListBuffer();
    ResetConnectionGlobals();
    ResetLangGlobals();
    TallybookTest::TearDown();
}

int32_t CardsDbTest::dialect() const {
    return isServer() ? clsField::dialectServer : clsField::dialectFile;
}

void CardsDbTest::makeColors(const QStringList& colorRows) {
    exec(QStringLiteral("CREATE TABLE t_colors (id nvarchar(10) NULL, name nvarchar(50) NULL)"));
    for (const QString& row : colorRows) {
        const QStringList parts = row.split(QLatin1Char('='));
        exec(QStringLiteral("INSERT INTO t_colors (id, name) VALUES (?, ?)"),
             {parts.value(0) == QLatin1String("<null>") ? Variant::null() : Variant(parts.value(0)),
              parts.value(1) == QLatin1String("<null>") ? Variant::null()
                                                        : Variant(parts.value(1))});
    }
}

QStringList comboTexts(const ComboCtl& combo) {
    QStringList out;
    for (const auto& item : combo.Items())
        out << item->Text;
    return out;
}
