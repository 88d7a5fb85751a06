/*
 * Checks the form control that wraps the folder chooser's engine: its saved properties, the events
 * it passes on and the item it hands back. The control has no engine until its properties are read
 * in run mode, which the fixture does before it sets the root. Dialog tests go through run, which
 * waits for Initialized and then plays the user from a zero timer while Browse is still running.
 */
#include "ShellHome.h"

#include "FolderBrowseDialog.h"
#include "QBrowse.h"
#include "controls/shellpath/KnownFolders.h"
#include "controls/shellpath/ShellPath.h"
#include "platform/core/AppError.h"
#include "platform/core/PropertyBag.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>

using namespace shellpath;

namespace {

// A form with the browse control on it, loaded in run mode.
class QBrowseTest : public ShellHomeTest {
protected:
    void SetUp() override {
        ShellHomeTest::SetUp();
        for (const char* dir : {"top/alpha", "top/beta"})
            ASSERT_TRUE(QDir().mkpath(at(QString::fromLatin1(dir))));
        top = at(QStringLiteral("top"));
        form = std::make_unique<QWidget>();
        form->resize(400, 300);
        // The form is the control's Qt parent and deletes it, so the fixture keeps a plain pointer
        // and must not delete it.
        browse = new QBrowse(form.get());
        // An empty bag gives every property its default, and true asks for run mode, which creates
        // the engine. The root is set afterwards, since reading the bag would put the default
        // back.
        browse->ReadProperties(PropertyBag(), true);
        browse->setRootFolder(QUserDefinedPath);
        browse->setRootFolderPath(top);
    }

    // Runs Browse; act plays the user once the dialog shows and must close it.
    bool run(const std::function<void(FolderBrowseDialog&)>& act) {
        // The timer lets the dialog finish its setup and the start selection before act runs.
        const auto connection = QObject::connect(browse, &QBrowse::Initialized, [&] {
            QTimer::singleShot(0, [&] {
                auto* dialog = qobject_cast<FolderBrowseDialog*>(browse->hWnd());
                ASSERT_NE(dialog, nullptr);
                act(*dialog);
                // An open dialog would keep Browse from returning, so it is closed here after the
                // failure is noted.
                if (dialog->isVisible()) {
                    ADD_FAILURE() << "the dialog was left open";
                    dialog->reject();
                }
            });
        });
        const bool chosen = browse->Browse();
        // act is held by reference and ends with this call, so the handler must not stay for the
        // next run.
        QObject::disconnect(connection);
        return chosen;
    }

    // Selects by item list, so the folder need not be visible in the tree. If OK is off the click
    // does nothing, and run then reports the dialog as left open.
    static void choose(FolderBrowseDialog& dialog, const QString& path) {
        dialog.SetSelection(ShellPidlFromPath(path));
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    }

    QString top;
    std::unique_ptr<QWidget> form;
    QBrowse* browse = nullptr;
};

} // namespace

TEST_F(QBrowseTest, OptionsReachTheDialogAndTheChoiceComesBack) {
    browse->setCaption(QStringLiteral("Scan folder"));
    // The line break must reach the label as it is; the labels gathered below are searched for the
    // same text.
    browse->setPrompt(QStringLiteral("Where do\r\nscans go?"));
    browse->setInitialFolder(QStringLiteral("  ") + at(QStringLiteral("top/beta")) + u' ');
    browse->setStartUpPosition(QBrowse::Manual);
    browse->setLeftDialogPos(100);
    browse->setTopDialogPos(50);
    browse->setShowEditBox(false);
    browse->setUseExtendedUI(true);
    EXPECT_EQ(browse->InitialFolder(), at(QStringLiteral("top/beta")));

    QString title, start;
    QPoint place;
    // Each starts as the opposite of what is expected, so a lambda that never ran cannot pass.
    bool editBox = true, newFolder = false;
    QStringList labels;
    const std::shared_ptr<ShellItem> empty = browse->SelectedItem();
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(run([&](FolderBrowseDialog& d) {
        title = d.windowTitle();
        start = ShellPathFromPidl(d.selectedItem());
        place = d.pos();
        // Without ShowEditBox the dialog has no edit box at all and returns null, so code that
        // uses it has to check first.
        editBox = d.editBox() != nullptr;
        newFolder = d.newFolderButton() != nullptr;
        for (const QLabel* label : d.findChildren<QLabel*>())
            labels << label->text();
        d.reject();
    }));
    EXPECT_EQ(title, QStringLiteral("Scan folder"));
    EXPECT_EQ(start, at(QStringLiteral("top/beta")));
    EXPECT_EQ(place, QPoint(100, 50));
    EXPECT_FALSE(editBox);
    EXPECT_TRUE(newFolder);
    EXPECT_TRUE(labels.contains(QStringLiteral("Where do\r\nscans go?")));
    EXPECT_EQ(browse->SelectedItem(), empty) << "a cancelled dialog keeps the item";
    EXPECT_EQ(browse->hWnd(), nullptr) << "a closed dialog is gone: no handle to it stays";

    // This dialog still starts at top/beta, so alpha can only come from the selection made in
    // choose.
    EXPECT_TRUE(run([&](FolderBrowseDialog& d) { choose(d, at(QStringLiteral("top/alpha"))); }));
    const std::shared_ptr<ShellItem> first = browse->SelectedItem();
    EXPECT_EQ(first->Name(), at(QStringLiteral("top/alpha")));
    EXPECT_EQ(first, browse->BrowseObj()->SelectedItem()) << "the engine's own result item";
    EXPECT_TRUE(run([&](FolderBrowseDialog& d) { choose(d, top); }));
    // The engine keeps a single result item and writes each choice into it. A host that holds on
    // to the item sees its name change from top/alpha to top here, so it must copy the name to
    // keep an old choice.
    EXPECT_EQ(browse->SelectedItem(), first);
    EXPECT_EQ(first->Name(), top) << "one item, refilled";
    EXPECT_FALSE(run([](FolderBrowseDialog& d) { d.reject(); }));
    EXPECT_EQ(first->Name(), top);
}

TEST_F(QBrowseTest, AVirtualFolderIsNeverHandedBackAsAPath) {
    // The buttons at their defaults, the desktop at the root, and a host that
    // would let OK through on every item.
    browse->setRootFolder(QDesktop);
    // Sets true at every notification, so OK can be off below only if the dialog overrules the
    // host.
    QObject::connect(browse, &QBrowse::SelectionChanged, [](ShellItem*, bool* ok) { *ok = true; });
    QString shown;
    bool okOnComputer = true;
    EXPECT_FALSE(run([&](FolderBrowseDialog& d) {
        d.SetSelection(ItemIdList(ShellRoot::Computer));
        shown = DisplayNameOf(d.selectedItem());
        okOnComputer = d.okButton()->isEnabled();
        // The button should be off and the click without effect. The dialog is then rejected,
        // whereas an accepted one would make run return true and fail the test.
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        if (d.isVisible())
            d.reject();
    }));
    EXPECT_EQ(shown, QStringLiteral("Computer"));
    EXPECT_FALSE(okOnComputer);
    EXPECT_NE(browse->SelectedItem()->Name(), QStringLiteral("Computer"));
    // A folder on disk is chosen as ever.
    EXPECT_TRUE(run([&](FolderBrowseDialog& d) { choose(d, top); }));
    EXPECT_EQ(browse->SelectedItem()->Name(), top);
}

TEST_F(QBrowseTest, EventsComeInsideBrowseWithTheEnginesReferences) {
    // One list for all three events, so their order is checked along with their content.
    QStringList events;
    QObject::connect(browse, &QBrowse::Initialized, [&] {
        events << QStringLiteral("Initialized");
        // The handle is already set when Initialized arrives; run depends on this too.
        EXPECT_NE(browse->hWnd(), nullptr);
    });
    QObject::connect(browse, &QBrowse::SelectionChanged, [&](ShellItem* item, bool* okEnabled) {
        events << QStringLiteral("SelectionChanged ") + item->Name();
        EXPECT_TRUE(*okEnabled);
        // The item passed is the engine's current item, which follows the selection, and not the
        // result item that changes on OK.
        EXPECT_EQ(item, browse->BrowseObj()->CurrentItem().get());
        // The host turns OK off inside the top folder only.
        *okEnabled = item->Name() != top;
        browse->SetStatusText(QStringLiteral("status ") + item->DisplayName());
    });
    QObject::connect(browse, &QBrowse::ValidationFailed, [&](const QString& path, bool* keepOpen) {
        events << QStringLiteral("ValidationFailed ") + path;
        EXPECT_TRUE(*keepOpen);
        *keepOpen = false;
    });
    bool okAtTop = true, okBelow = false;
    QString status;
    EXPECT_FALSE(run([&](FolderBrowseDialog& d) {
        // The start selection has been notified by now, so this reads the host's answer for top.
        okAtTop = d.okButton()->isEnabled();
        status = d.findChild<QLabel*>(QString::fromLatin1(kStatusTextName))->text();
        d.SetSelection(ShellPidlFromPath(at(QStringLiteral("top/alpha"))));
        okBelow = d.okButton()->isEnabled();
        // Typed after the move to alpha, where OK is on again, so that the click goes through and
        // validation is reached.
        d.editBox()->setText(QStringLiteral("nowhere"));
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
    }));
    EXPECT_FALSE(okAtTop);
    EXPECT_TRUE(okBelow);
    EXPECT_EQ(status, QStringLiteral("status top"));
    EXPECT_EQ(events, (QStringList{"Initialized", "SelectionChanged " + top,
                                   "SelectionChanged " + at(QStringLiteral("top/alpha")),
                                   "ValidationFailed nowhere"}));

    // With a ReturnOnly option the host's answer does not count.
    browse->setReturnOnlyFSDirs(true);
    // The handler is still connected and still answers false for top, yet OK stays on because top
    // is a real folder.
    EXPECT_FALSE(run([&](FolderBrowseDialog& d) {
        okAtTop = d.okButton()->isEnabled();
        d.reject();
    }));
    EXPECT_TRUE(okAtTop);
}

TEST_F(QBrowseTest, SavedStateRoundTripsTrimsAndLeavesDefaultsOut) {
    // Made apart from the fixture's control and never given an engine, since saving and loading
    // need none.
    QBrowse placed(form.get());
    placed.InitProperties();
    PropertyBag empty;
    placed.WriteProperties(empty);
    // A control with nothing changed saves no keys at all; the message lists those that slipped
    // in.
    EXPECT_TRUE(empty.Keys().isEmpty()) << empty.Keys().join(u',').toStdString();

    // Every value from here on differs from its default. One that matched would be left out of the
    // bag, and the count below would fall short.
    placed.setReturnOnlyFSDirs(true);
    placed.setReturnOnlyComputers(true);
    placed.setReturnOnlyPrinters(true);
    placed.setIncludeFiles(true);
    placed.setDontGoBelowDomain(true);
    placed.setShowCurrentPath(false);
    placed.setShowEditBox(false);
    placed.setValidatePath(false);
    placed.setUseExtendedUI(true);
    placed.setRootFolder(QDrives);
    placed.setRootFolderPath(QStringLiteral("/srv"));
    placed.setInitialFolder(QStringLiteral("/srv/a"));
    placed.setCaption(QStringLiteral(" Caption "));
    placed.setPrompt(QStringLiteral(" Prompt "));
    placed.setStartUpPosition(QBrowse::CenterScreen);
    placed.setTopDialogPos(7);
    placed.setLeftDialogPos(9);
    placed.setForeColor(0x80000012);
    placed.setSingleSel(true);
    placed.setHotTracking(true);
    placed.setHasButtons(false);
    placed.setHasLines(false);
    placed.setLinesAtRoot(false);
    placed.setHideSelection(true);
    placed.setFullRowSelect(true);
    placed.setToolTips(false);
    placed.setBorderStyle(0);
    placed.SetFont(QFont(QStringLiteral("Serif"), 19));
    // Set on purpose although it is not saved: a window pointer means nothing in a later run.
    placed.setHWndOwner(form.get());
    PropertyBag bag;
    placed.WriteProperties(bag);
    // There are 29 setter calls above, and all but the owner are saved, which makes 28.
    EXPECT_EQ(bag.Keys().size(), 28);
    EXPECT_FALSE(bag.Contains(QStringLiteral("hWndOwner")));
    // Blanks in a caption are kept, unlike those around a path.
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("Caption")), QVariant(QStringLiteral(" Caption ")));

    QBrowse loaded(form.get());
    loaded.ReadProperties(bag, false);
    EXPECT_EQ(loaded.BrowseObj(), nullptr) << "no engine in design mode";
    PropertyBag again;
    loaded.WriteProperties(again);
    // Saving the loaded control again and comparing key by key covers both directions, so a
    // property that is written but not read back shows up here.
    for (const QString& key : bag.Keys())
        EXPECT_EQ(again.ReadProperty(key), bag.ReadProperty(key)) << key.toStdString();
    // The number comes back unchanged, with its high bit, and is not turned into a plain colour.
    EXPECT_EQ(loaded.ForeColor(), 0x80000012u);

    // Saved paths with blanks around them load trimmed.
    PropertyBag blanks;
    blanks.WriteProperty(QStringLiteral("InitialFolder"), QStringLiteral("  /srv/b "));
    blanks.WriteProperty(QStringLiteral("RootFolderPath"), QStringLiteral(" /srv  "));
    // Reads into the control that already holds the first bag. ShowEditBox was false there and is
    // missing here, so it must return to true and not keep its old value.
    loaded.ReadProperties(blanks, false);
    EXPECT_EQ(loaded.InitialFolder(), QStringLiteral("/srv/b"));
    EXPECT_EQ(loaded.RootFolderPath(), QStringLiteral("/srv"));
    EXPECT_TRUE(loaded.ShowEditBox()) << "a missing property takes its default";
}

TEST_F(QBrowseTest, WithoutAnEngineTheDialogCallsFail) {
    QBrowse fresh(form.get());
    // Before an engine exists there is no item, whereas a control in run mode has one even before
    // the first choice.
    EXPECT_EQ(fresh.SelectedItem(), nullptr);
    for (const auto& call : std::initializer_list<std::function<void()>>{
             [&] { fresh.Browse(); }, [&] { fresh.GetSpecialFolderPath(QDesktop); },
             [&] { fresh.SetCurrentPath(top); }, [&] { fresh.SetStatusText(top); }}) {
        // Each call has its own try, so all four must throw; with a shared one the first error
        // would hide the rest.
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const AppError& e) {
            EXPECT_EQ(e.Number(), 91);
        }
    }
    // In run mode the same calls work; outside Browse they do nothing.
    EXPECT_EQ(browse->GetSpecialFolderPath(QProfile), userHome());
    browse->SetCurrentPath(top);
    browse->SetStatusText(top);
    // The owner was never set in the fixture, so the control has taken it from its parent form.
    EXPECT_EQ(browse->BrowseObj()->hWndOwner, form.get()) << "the host form owns the dialog";
}

TEST_F(QBrowseTest, ItsFaceIsTheLogoWhateverTheSize) {
    // The control must undo a size given to it and return to 32 by 32, the size of its face.
    browse->resize(200, 120);
    EXPECT_EQ(browse->size(), QSize(32, 32));
    EXPECT_FALSE(browse->picLogo()->pixmap().isNull());
}
