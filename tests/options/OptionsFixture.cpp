/*
 * Builds the surroundings the options tests run in and takes them down again. The order in SetUp
 * matters: the database must be created and named as the main one before the program connects to
 * it. A dialog comes from Load(), and closeForms() ends both twins, so open() always starts from a
 * new one.
 */
#include "OptionsFixture.h"

#include "app/data/ConnectionGlobals.h"
#include "app/foundation/CommonDialog.h"
#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/RegistrySettings.h"
#include "app/users/CurrentUser.h"
#include "app/widgets/mPrinters.h"
#include "platform/registry/Registry.h"
#include "tests/support/ProgramDatabase.h"

#include <QCoreApplication>
#include <QEvent>

FakeOptionsHost::FakeOptionsHost() {
    tree.Add(QString(), tvwLast, "R", "Files");
    tree.Add("R", tvwChild, "N1", "Clients");
    tree.Add("N1", tvwChild, "N2", "Acme");
    tree.Add("R", tvwChild, "N3", "Archive");
}

void OptionsTest::SetUp() {
    TallybookTest::SetUp();
    LOAD_DEFALT();
    gLanguage = 1;
    if (engine() == DbEngine::Server)
        TALLYBOOK_NEED_TEST_SERVER();
    CreateUpgradedDatabase(m_db, engine(), home().path(QStringLiteral("main.db")));
    UseAsMainDatabase(m_db);
    ASSERT_TRUE(ConnectAsTheProgram());
    SetPrinterNamesSource([] { return QStringList{"Office Laser", "PDF Writer"}; });
    // Tests that expect no message box must not count one raised during the setup.
    boxes().clear();
}

void OptionsTest::TearDown() {
    closeForms();
    setFileDialogRunner({});
    F_ACTIVEX::Unload();
    TallybookTest::TearDown();
}

F_Options& OptionsTest::open(uint8_t direction) {
    closeForms();
    m_form = F_Options::Load(direction, &m_host);
    return *m_form;
}

void OptionsTest::closeForms() {
    for (uint8_t direction : {1, 2})
        if (F_Options* form = F_Options::Loaded(direction))
            form->close();
    // A deleteLater() waits for the event loop; sending it here destroys closed dialogs before the
    // next Load().
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void OptionsTest::store(const QString& valueName, const QString& text) {
    RegWriteValue(HKEY_LOCAL_MACHINE, kRegAppKey, REG_SZ, valueName, Variant(text));
}

void OptionsTest::forget(const QString& valueName) {
    registry::deleteValue(HKEY_LOCAL_MACHINE, kRegAppKey, valueName);
}
