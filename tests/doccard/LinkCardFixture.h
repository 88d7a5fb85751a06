#pragma once

#include "ProgramDatabaseTest.h"

#include "app/doccard/LinkCardHost.h"
#include "app/docmodel/cFoldTree.h"
#include "app/docmodel/cLinkList.h"
#include "app/widgets/TreeCtl.h"
#include "platform/core/Variant.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <memory>

class F_LinkCard;

// The main window as the card sees it: a folder tree filled from the
// database and the automatic card raise.
class TestCardHost : public ILinkCardHost {
public:
    TreeCtl tree;
    bool autoRaise = true;
    TreeCtl* MainFolderTree() override { return &tree; }
    bool IsAutoRiseLinkCard() const override { return autoRaise; }
    void SetAutoRiseLinkCard(bool raise) override { autoRaise = raise; }
    cDocLog* DocLog() override { return nullptr; }
};

// A fresh, upgraded main database on each engine with two folders, three
// topics, two authors, two professions and custom fields of every type
// (text, whole number, date, decimal, and lists of texts and of numbers);
// a link list bound to a list control with the main window's columns; the
// card registered for both directions. The user is an administrator.
class LinkCardTest : public ProgramDatabaseTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Stores a link in folder 1 and returns its id.
    int32_t addLink(const QString& name, const QString& path, int32_t number = 7);

    // The hand-over of the list's current record to the card of a direction.
    F_LinkCard* showCard(Qt::LayoutDirection direction);
    // Loads folder 1 into the list and shows the card of that link's row.
    F_LinkCard* showStoredCard(int32_t linkId, Qt::LayoutDirection direction = Qt::LeftToRight);
    // The record of a new document in folder 1, as the intake fills it.
    void fillNewDocument(const QString& path);
    // The editor of a custom field on the card, typed into as a user does.
    static void typeInto(F_LinkCard& card, const QString& field, const QString& text);
    static QWidget* editorOf(F_LinkCard& card, const QString& field);
    // The card is still loaded (not unloaded).
    static bool isOpen(Qt::LayoutDirection direction);

    std::shared_ptr<TestCardHost> host;
    std::unique_ptr<lvPwCtl> list;
    std::shared_ptr<cLinkList> links;
    QWidget caller;
};
