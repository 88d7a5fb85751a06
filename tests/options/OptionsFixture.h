#pragma once

#include "TallybookTest.h"

#include "app/options/F_Options.h"
#include "app/options/IOptionsHost.h"
#include "app/widgets/TreeCtl.h"
#include "tests/support/EngineDatabase.h"

#include <QPointer>
#include <QString>

// The main window as the dialog sees it: no owner, and a folder tree of
// three folders under "Files" (Clients with Acme below it, and Archive).
class FakeOptionsHost : public IOptionsHost {
public:
    FakeOptionsHost();
    QWidget* OwnerWindow() override { return nullptr; }
    TreeCtl* MainFolderTree() override { return &tree; }
    TreeCtl tree;
};

// A test home with an upgraded main database file, nobody logged in, two
// printers, and the options dialog opened on demand.
class OptionsTest : public TallybookTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads a fresh twin (2 left to right, 1 right to left).
    F_Options& open(uint8_t direction = 2);
    void closeForms();
    // A text value under the application key, stored as the program stores it.
    static void store(const QString& valueName, const QString& text);
    static void forget(const QString& valueName);

    // The engine of the main database.
    virtual DbEngine engine() const { return DbEngine::File; }

    EngineDatabase m_db;
    FakeOptionsHost m_host;
    QPointer<F_Options> m_form;
};

// The same on each engine, for what the dialog reads of the database.
class OptionsDbTest : public OptionsTest, public ::testing::WithParamInterface<DbEngine> {
protected:
    DbEngine engine() const override { return GetParam(); }
};
