/*
 * Drives a folder-tree control on a real form against real folders on disk. The fixture makes a
 * small set of folders and a control loaded in run mode; Create then brings up a dialog inside the
 * control, and the tests act through the control, that dialog, or synthetic key and drop events.
 * Results are read back from the control's properties and signals, from the rows of the tree
 * widget and from the disk. The tree exists only between Create and Destroy, so rows can be looked
 * up only in that span.
 */
#include "AllocationCount.h"
#include "ShellHome.h"

#include "FolderBrowseDialog.h"
#include "MComCtl32.h"
#include "QTree.h"
#include "controls/shellpath/KnownFolders.h"
#include "controls/shellpath/ShellPath.h"
#include "platform/core/AppError.h"
#include "platform/core/PropertyBag.h"

#include <QApplication>
#include <QDialog>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include <memory>

using namespace shellpath;

namespace {

// A form with the tree control on it, loaded in run mode and shown.
class QTreeTest : public ShellHomeTest {
protected:
    void SetUp() override {
        ShellHomeTest::SetUp();
        // Only alpha gets a sub-folder. Tests rely on it for a branch to open, and on gamma having
        // none so that its menu offers no Expand.
        for (const char* dir : {"top/alpha/inner", "top/Beta", "top/gamma"})
            ASSERT_TRUE(QDir().mkpath(at(QString::fromLatin1(dir))));
        top = at(QStringLiteral("top"));
        form = std::make_unique<QWidget>();
        form->resize(300, 400);
        // The form owns the control as its Qt parent, so the plain pointer must not be deleted
        // here and is dead once the form goes.
        tree = new QTree(form.get());
        tree->setGeometry(10, 10, 200, 300);
        PropertyBag bag;
        bag.WriteProperty(QStringLiteral("RootFolder"), qint32(QUserDefinedPath));
        bag.WriteProperty(QStringLiteral("RootFolderPath"), top);
        // The flag true loads the control in run mode. With false, Create makes no tree. The
        // properties go in before Create because the root is taken up there.
        tree->ReadProperties(bag, true);
        form->show();
    }
    void TearDown() override {
        form.reset();
        // Objects handed to deleteLater go only when their deferred-delete events are delivered,
        // and no event loop runs between tests. The null receiver means the events of all objects,
        // so nothing lingers into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ShellHomeTest::TearDown();
    }

    // Null while there is no tree, since the cast passes a null hWnd() through. The two row
    // helpers below use the result unchecked and so need a created tree.
    QTreeWidget* view() const { return qobject_cast<QTreeWidget*>(tree->hWnd()); }
    QString selected() const { return tree->SelectedItem()->Name(); }
    // Finds a row by its tooltip, which holds the full path; the visible text is only the folder's
    // name and could occur twice. Returns null when the folder has no row.
    QTreeWidgetItem* item(const QString& path) const {
        for (QTreeWidgetItemIterator it(view()); *it; ++it) {
            if ((*it)->toolTip(0) == path)
                return *it;
        }
        return nullptr;
    }
    // Walks the rows in closed branches too, so a name in this list means that the row exists, not
    // that it can be seen.
    QStringList shownNames() const {
        QStringList names;
        for (QTreeWidgetItemIterator it(view()); *it; ++it)
            names << (*it)->text(0);
        return names;
    }

    QString top;
    std::unique_ptr<QWidget> form;
    QTree* tree = nullptr;
};

} // namespace

// Follows one control through its whole life: idle, created, created twice, resized, destroyed
// twice and created again.
TEST_F(QTreeTest, CreateEmbedsTheTreeAloneThenDestroyEndsIt) {
    QStringList events;
    // The lambdas hold references to locals that are gone by the time TearDown deletes the form.
    // That works only as long as ending the tree raises no signal, which is checked further down.
    QObject::connect(tree, &QTree::Initialized, [&] {
        events << QStringLiteral("Initialized");
        EXPECT_NE(tree->hWnd(), nullptr) << "the tree is in place when Initialized comes";
    });
    QObject::connect(tree, &QTree::SelectionChanged,
                     [&] { events << QStringLiteral("SelectionChanged ") + selected(); });
    // Keeping this pointer holds the idle item alive, so the later comparison with the embedded
    // item cannot be fooled by a reused address.
    const std::shared_ptr<ShellItem> idle = tree->SelectedItem();
    EXPECT_TRUE(idle->Name().isEmpty());
    EXPECT_EQ(tree->hWnd(), nullptr);

    tree->Create();
    // The order matters: the tree is ready first, and only then is the root reported as the first
    // selection.
    EXPECT_EQ(events, (QStringList{"Initialized", "SelectionChanged " + top}));
    FolderBrowseDialog* dialog = tree->dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isWindow()) << "a child of the control, without a frame";
    EXPECT_EQ(dialog->parentWidget(), tree);
    // Coordinates are relative to the control, so its own offset of 10, 10 on the form does not
    // appear; only its size of 200 by 300 does.
    EXPECT_EQ(dialog->geometry(), QRect(0, 0, 200, 300));
    EXPECT_EQ(view()->geometry(), QRect(0, 0, 200, 300));
    EXPECT_TRUE(view()->isVisible());
    // Qt keeps hidden and disabled apart, and a hidden button may still be enabled, so both states
    // are checked.
    for (QPushButton* button : {dialog->okButton(), dialog->cancelButton()}) {
        EXPECT_FALSE(button->isVisible());
        EXPECT_FALSE(button->isEnabled());
    }
    EXPECT_FALSE(tree->picLogo()->isVisible()) << "only the tree shows in run mode";
    EXPECT_NE(tree->SelectedItem(), idle) << "the engine's own item while embedded";

    // A second activation changes nothing.
    tree->Create();
    EXPECT_EQ(tree->dialog(), dialog);
    EXPECT_EQ(events.size(), 2);

    // Resizing the control resizes the tree with it.
    tree->resize(180, 250);
    EXPECT_EQ(view()->geometry(), QRect(0, 0, 180, 250));

    tree->Destroy();
    EXPECT_EQ(tree->hWnd(), nullptr);
    EXPECT_EQ(tree->dialog(), nullptr);
    // With the tree gone the control still hands out an item, an empty one, so callers in run mode
    // need no null check.
    EXPECT_TRUE(selected().isEmpty());
    EXPECT_EQ(events.size(), 2) << "destroying raises nothing";
    // Ending a control that has no tree must be harmless.
    tree->Destroy();

    // Created again: a new tree that reads the folders anew.
    ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("top/delta"))));
    tree->Create();
    ASSERT_NE(tree->dialog(), nullptr);
    EXPECT_NE(tree->dialog(), dialog);
    EXPECT_TRUE(shownNames().contains(QStringLiteral("delta")));
}

TEST_F(QTreeTest, SelectionByPathOpensTheTreeDownToIt) {
    // Without a tree nothing happens.
    tree->SetCurrentPath(at(QStringLiteral("top/alpha")));
    EXPECT_EQ(tree->SelectedItem()->Name(), QString());

    tree->Create();
    // Counting starts after Create, which reports the root as a selection of its own. The jump to
    // the inner folder must then count once, although alpha is opened on the way.
    int changes = 0;
    QObject::connect(tree, &QTree::SelectionChanged, [&] { ++changes; });
    const QString inner = at(QStringLiteral("top/alpha/inner"));
    tree->SetCurrentPath(inner);
    EXPECT_EQ(selected(), inner);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(item(at(QStringLiteral("top/alpha")))->isExpanded());
    EXPECT_EQ(view()->currentItem(), item(inner));
    // No widget has the focus when the test window is not active. The view stands in for that
    // case, so only focus on some other widget fails.
    EXPECT_EQ(QApplication::focusWidget() ? QApplication::focusWidget() : view(), view());
    EXPECT_FALSE(tree->dialog()->okButton()->isEnabled()) << "every selection keeps OK off";

    // A path outside the root or missing leaves the selection.
    for (const QString& path : {QStringLiteral("/"), at(QStringLiteral("top/missing"))}) {
        // The first path exists but lies above the root; the second lies under the root but names
        // no folder.
        tree->SetCurrentPath(path);
        EXPECT_EQ(selected(), inner) << path.toStdString();
    }
}

// A control that was never loaded in run mode: Create does nothing, reading the selection gives a
// null pointer rather than an empty item, and calls that need the engine throw.
TEST_F(QTreeTest, WithoutAnEngineTheControlIsInert) {
    QTree placed;
    placed.InitProperties();
    placed.Create();
    EXPECT_EQ(placed.hWnd(), nullptr);
    EXPECT_EQ(placed.SelectedItem(), nullptr);
    // The control itself is never shown, so isVisible() would be false whatever the logo's state.
    // isVisibleTo() asks whether it would show along with its parent.
    EXPECT_TRUE(placed.picLogo()->isVisibleTo(&placed)) << "design mode shows the logo";
    for (const auto& call : std::initializer_list<std::function<void()>>{
             [&] { placed.SetCurrentPath(top); }, [&] { placed.GetSpecialFolderPath(QDesktop); }}) {
        // ADD_FAILURE records a failure when the call returns normally. An exception of another
        // type is not caught here and fails the test as well.
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const AppError& e) {
            EXPECT_EQ(e.Number(), 91);
        }
    }
    PropertyBag bag;
    // Loading with false is design mode, so even a loaded control makes no tree.
    placed.ReadProperties(bag, false);
    placed.Create();
    EXPECT_EQ(placed.hWnd(), nullptr);
}

TEST_F(QTreeTest, PutsStoreApplyAndReport) {
    tree->Create();
    QStringList reported;
    QObject::connect(tree, &QTree::PropertyChanged, [&](const QString& name) { reported << name; });
    // Every case must put a value that differs from the current one, or its first put would report
    // nothing. Two properties run against their style bit: HideSelection true clears
    // TVS_SHOWSELALWAYS, and ToolTips false sets TVS_NOTOOLTIPS. Colours carry red in the low
    // byte, so 0x0000FF is red and not blue.
    const struct {
        const char* name;
        std::function<void()> put;
        std::function<bool()> applied;
    } cases[] = {
        {"SingleSel", [&] { tree->setSingleSel(true); },
         [&] { return MComCtl32::TreeStyle(view()) & MComCtl32::TVS_SINGLEEXPAND; }},
        {"HotTracking", [&] { tree->setHotTracking(true); },
         [&] { return MComCtl32::TreeStyle(view()) & MComCtl32::TVS_TRACKSELECT; }},
        {"HasButtons", [&] { tree->setHasButtons(false); },
         [&] { return !(MComCtl32::TreeStyle(view()) & MComCtl32::TVS_HASBUTTONS); }},
        {"HasLines", [&] { tree->setHasLines(false); },
         [&] { return !(MComCtl32::TreeStyle(view()) & MComCtl32::TVS_HASLINES); }},
        {"LinesAtRoot", [&] { tree->setLinesAtRoot(false); },
         [&] { return !(MComCtl32::TreeStyle(view()) & MComCtl32::TVS_LINESATROOT); }},
        {"HideSelection", [&] { tree->setHideSelection(true); },
         [&] { return !(MComCtl32::TreeStyle(view()) & MComCtl32::TVS_SHOWSELALWAYS); }},
        {"FullRowSelect", [&] { tree->setFullRowSelect(true); },
         [&] { return MComCtl32::TreeStyle(view()) & MComCtl32::TVS_FULLROWSELECT; }},
        {"ToolTips", [&] { tree->setToolTips(false); },
         [&] { return MComCtl32::TreeStyle(view()) & MComCtl32::TVS_NOTOOLTIPS; }},
        {"BorderStyle", [&] { tree->setBorderStyle(0); },
         [&] { return !MComCtl32::TreeClientEdge(view()); }},
        {"ForeColor", [&] { tree->setForeColor(0x0000FF); },
         [&] { return view()->palette().color(QPalette::Text) == QColor(Qt::red); }},
        {"Font", [&] { tree->SetFont(QFont(QStringLiteral("Serif"), 17)); },
         [&] { return view()->font().pointSize() == 17; }},
        // These wait for the next Create.
        {"RootFolder", [&] { tree->setRootFolder(QDrives); }, [] { return true; }},
        {"IncludeFiles", [&] { tree->setIncludeFiles(true); }, [] { return true; }},
        {"DontGoBelowDomain", [&] { tree->setDontGoBelowDomain(true); }, [] { return true; }},
        {"RootFolderPath", [&] { tree->setRootFolderPath(QStringLiteral("  /else  ")); },
         [&] { return tree->RootFolderPath() == QLatin1String("/else"); }},
    };
    for (const auto& c : cases) {
        reported.clear();
        c.put();
        // Comparing the whole list also shows that a put reports its own name once and no other
        // property along with it.
        EXPECT_EQ(reported, QStringList{QString::fromLatin1(c.name)});
        EXPECT_TRUE(c.applied()) << c.name;
        // The second put must find the stored value equal. For RootFolderPath that means comparing
        // after trimming: "  /else  " is stored as "/else", and putting the padded text again
        // still reports nothing.
        c.put();
        const QStringList again = QString::fromLatin1(c.name) == QLatin1String("Font")
                                      ? QStringList{QStringLiteral("Font")}
                                      : QStringList();
        // mid(1) drops the report of the first put and leaves what the second one added. Only Font
        // reports again.
        EXPECT_EQ(reported.mid(1), again) << c.name << ": the same value again";
    }
    EXPECT_EQ(tree->RootFolder(), QDrives) << "stored; the shown tree keeps its root";
    EXPECT_EQ(view()->topLevelItem(0)->toolTip(0), top);

    reported.clear();
    // Unlike the table's properties other than Font, Enabled reports even when the value stays the
    // same, so two puts of false give two reports.
    tree->SetEnabled(false);
    EXPECT_FALSE(view()->isEnabled());
    tree->SetEnabled(false);
    EXPECT_EQ(reported, (QStringList{"Enabled", "Enabled"})) << "Enabled is always taken";
    tree->SetEnabled(true);
    EXPECT_TRUE(view()->isEnabled());
}

TEST_F(QTreeTest, SavedStateRoundTripsAndDefaultsAreLeftOut) {
    // A stack object with a parent: it dies at the end of the test, before TearDown deletes the
    // form, and takes itself off the form's list of children. In the other order the form would
    // delete it too.
    QTree placed(form.get());
    placed.InitProperties();
    PropertyBag empty;
    placed.WriteProperties(empty);
    EXPECT_TRUE(empty.Keys().isEmpty()) << empty.Keys().join(u',').toStdString();

    placed.setIncludeFiles(true);
    placed.setDontGoBelowDomain(true);
    placed.setRootFolder(QUserDefinedPath);
    placed.setRootFolderPath(QStringLiteral("/srv/docs"));
    placed.setForeColor(0x00FF00);
    placed.setSingleSel(true);
    placed.setHotTracking(true);
    placed.setHasButtons(false);
    placed.setHasLines(false);
    placed.setLinesAtRoot(false);
    placed.setHideSelection(true);
    placed.setFullRowSelect(true);
    placed.setToolTips(false);
    placed.setBorderStyle(0);
    placed.SetEnabled(false);
    placed.SetFont(QFont(QStringLiteral("Serif"), 21));
    PropertyBag bag;
    placed.WriteProperties(bag);
    // One key for each of the 16 puts above, as each moved its property away from the default. A
    // property left at its default would be missing from the bag.
    EXPECT_EQ(bag.Keys().size(), 16);

    QTree loaded(form.get());
    loaded.ReadProperties(bag, false);
    PropertyBag again;
    loaded.WriteProperties(again);
    for (const QString& key : bag.Keys())
        EXPECT_EQ(again.ReadProperty(key), bag.ReadProperty(key)) << key.toStdString();
    EXPECT_FALSE(loaded.Enabled());
    EXPECT_EQ(loaded.Font().pointSize(), 21);

    // Loading takes the text as saved; only a put trims it.
    PropertyBag blanks;
    blanks.WriteProperty(QStringLiteral("RootFolderPath"), QStringLiteral(" /x "));
    loaded.ReadProperties(blanks, false);
    EXPECT_EQ(loaded.RootFolderPath(), QStringLiteral(" /x "));
}

TEST_F(QTreeTest, ARenameOnDiskShowsAfterARefresh) {
    tree->Create();
    const QString inner = at(QStringLiteral("top/alpha/inner"));
    tree->SetCurrentPath(inner);
    QStringList seen;
    // The path is read at the moment of the signal, so the list shows what a host would see from
    // inside its handler.
    QObject::connect(tree, &QTree::SelectionChanged, [&] { seen << selected(); });

    // Another program renames the selected folder's parent.
    ASSERT_TRUE(QDir().rename(at(QStringLiteral("top/alpha")), at(QStringLiteral("top/omega"))));
    view()->setFocus();
    QTest::keyClick(view(), Qt::Key_F5);
    EXPECT_TRUE(shownNames().contains(QStringLiteral("omega")));
    EXPECT_FALSE(shownNames().contains(QStringLiteral("alpha")));
    // The selection was top/alpha/inner. After the rename neither inner nor alpha is found under
    // its old path, so the search climbs to the root, with one signal for the whole step.
    EXPECT_EQ(seen, QStringList{top}) << "the selection falls back to the nearest folder left";

    // A folder still there stays selected, its branch open.
    tree->SetCurrentPath(at(QStringLiteral("top/omega/inner")));
    seen.clear();
    ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("top/omega/inner/new"))));
    tree->dialog()->Refresh();
    // A refresh reports the selection once even when the path has not changed.
    EXPECT_EQ(seen, QStringList{at(QStringLiteral("top/omega/inner"))});
    EXPECT_TRUE(item(at(QStringLiteral("top/omega")))->isExpanded());
}

TEST_F(QTreeTest, RenameInPlace) {
    tree->Create();
    const QString beta = at(QStringLiteral("top/Beta"));
    tree->SetCurrentPath(beta);
    // The row is kept across all cases: a rename changes its text and does not replace the item.
    QTreeWidgetItem* row = item(beta);
    ASSERT_NE(row, nullptr);
    // The cases run in turn on the same folder. The refused ones leave it named Beta for the next,
    // so the one that succeeds has to come last.
    const struct {
        const char* typed;
        const char* onDisk; // the folder's name afterwards
        bool error;
    } cases[] = {
        {"gamma", "Beta", true}, // taken
        {"a/b", "Beta", true},   // no separators
        {"", "Beta", true},      // no name
        {"Bravo", "Bravo", false},
    };
    for (const auto& c : cases) {
        QTest::keyClick(view(), Qt::Key_F2);
        QLineEdit* editor = nullptr;
        for (QLineEdit* open : view()->findChildren<QLineEdit*>()) {
            if (open->isVisible())
                editor = open; // closed editors linger until deleted
        }
        ASSERT_NE(editor, nullptr) << c.typed;
        // Replaces the whole text in the editor, so an empty string really submits an empty name.
        editor->setText(QString::fromLatin1(c.typed));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the editor hands its text over later
        EXPECT_TRUE(QFileInfo(at(QStringLiteral("top/") + QLatin1String(c.onDisk))).isDir())
            << c.typed;
        // The last case follows three refusals, so it also shows that a successful rename clears
        // the earlier error.
        EXPECT_EQ(tree->dialog()->errorText().isEmpty(), !c.error) << c.typed;
        EXPECT_EQ(row->text(0), QString::fromLatin1(c.onDisk));
        if (c.error) {
            EXPECT_TRUE(tree->dialog()->errorLabel()->isVisible());
            EXPECT_LT(view()->height(), tree->height()) << "the reason shows under the tree";
        }
    }
    EXPECT_EQ(selected(), at(QStringLiteral("top/Bravo")));
    // The error line took its height from the tree; once the error is cleared the tree fills the
    // control again.
    EXPECT_EQ(view()->height(), tree->height());
}

TEST_F(QTreeTest, ContextMenuOfAFolderAndOfTheRoot) {
    tree->Create();
    const QString alpha = at(QStringLiteral("top/alpha"));
    tree->SetCurrentPath(alpha);
    // Lists the entries that can be chosen, in menu order. Separators and disabled entries are
    // skipped, so a disabled Expand counts as not offered.
    const auto enabled = [](QMenu* menu) {
        QStringList on;
        for (QAction* a : menu->actions()) {
            if (!a->isSeparator() && a->isEnabled())
                on << a->text();
        }
        return on;
    };
    // The caller owns the returned menu. It is never popped up; its actions are read and triggered
    // directly.
    std::unique_ptr<QMenu> menu(tree->dialog()->contextMenuFor(item(alpha)));
    EXPECT_EQ(enabled(menu.get()), (QStringList{"Expand", "New Folder", "Rename", "Refresh"}));
    for (QAction* a : menu->actions()) {
        if (a->text() == QLatin1String("New Folder"))
            a->trigger();
    }
    EXPECT_TRUE(QFileInfo(at(QStringLiteral("top/alpha/New Folder"))).isDir());
    // The new folder becomes the selection, which also requires alpha's branch to have gained a
    // row for it.
    EXPECT_EQ(selected(), at(QStringLiteral("top/alpha/New Folder")));

    // A folder without sub-folders does not open.
    menu.reset(tree->dialog()->contextMenuFor(item(at(QStringLiteral("top/gamma")))));
    EXPECT_EQ(enabled(menu.get()), (QStringList{"New Folder", "Rename", "Refresh"}));
}

TEST_F(QTreeTest, FilesDroppedOntoAFolderGoIntoIt) {
    tree->Create();
    // The selection is set on a folder that is not the drop target, so a drop that selected its
    // target would be noticed.
    tree->SetCurrentPath(at(QStringLiteral("top/gamma")));
    const QString outside = at(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside + QStringLiteral("/folder/sub")));
    ASSERT_TRUE(makeFile(outside + QStringLiteral("/a.txt"), "A"));
    ASSERT_TRUE(makeFile(outside + QStringLiteral("/folder/sub/b.txt"), "B"));
    // Each call makes new data that the caller must own. The drag events only point at it, so it
    // has to outlive them.
    const auto urls = [&](const QStringList& names) {
        auto* data = new QMimeData;
        QList<QUrl> list;
        for (const QString& n : names)
            list << QUrl::fromLocalFile(outside + u'/' + n);
        data->setUrls(list);
        return data;
    };

    // A real drop onto the row of "alpha": copied, the source stays.
    QTreeWidgetItem* alphaRow = item(at(QStringLiteral("top/alpha")));
    // The row's rectangle is in viewport coordinates and the events go to the viewport, so the
    // point needs no mapping.
    const QPoint onAlpha = view()->visualItemRect(alphaRow).center();
    std::unique_ptr<QMimeData> data(urls({"a.txt", "folder"}));
    // Enter, move and drop are sent in the order Qt itself delivers them during a drag.
    QDragEnterEvent enter(onAlpha, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(view()->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(onAlpha, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(view()->viewport(), &move);
    EXPECT_TRUE(move.isAccepted());
    // The source offers both copy and move; with no modifier key held the tree settles on copy.
    EXPECT_EQ(move.dropAction(), Qt::CopyAction);
    QDropEvent drop(QPointF(onAlpha), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(view()->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_TRUE(QFileInfo(at(QStringLiteral("top/alpha/a.txt"))).isFile());
    EXPECT_TRUE(QFileInfo(at(QStringLiteral("top/alpha/folder/sub/b.txt"))).isFile());
    EXPECT_TRUE(QFileInfo(outside + QStringLiteral("/a.txt")).isFile());
    // The new sub-folder needs a row only if the branch is open; a closed one may read it later.
    EXPECT_TRUE(shownNames().contains(QStringLiteral("folder")) || !alphaRow->isExpanded());
    EXPECT_EQ(selected(), at(QStringLiteral("top/gamma"))) << "a drop does not select";

    // Refused drops: nothing of them lands.
    ASSERT_TRUE(makeFile(outside + QStringLiteral("/c.txt"), "C"));
    // The first case mixes a new file with a.txt, which the drop above already put into alpha. One
    // clash must refuse the whole drop, so c.txt may not land either. In the third case the target
    // lies inside the folder being dropped.
    const struct {
        QStringList names;
        QString folder;
        const char* why;
    } refused[] = {
        {{"c.txt", "a.txt"}, at(QStringLiteral("top/alpha")), "already holds"},
        {{"missing.txt"}, at(QStringLiteral("top/alpha")), "no longer exists"},
        {{"folder"}, outside + QStringLiteral("/folder/sub"), "into itself"},
    };
    FolderBrowseDialog* dialog = tree->dialog();
    for (const auto& r : refused) {
        std::unique_ptr<QMimeData> d(urls(r.names));
        dialog->SetSelection(ShellPidlFromPath(top));
        QTreeWidgetItem* target = nullptr;
        if (r.folder.startsWith(top)) {
            target = item(r.folder);
        } else {
            // A folder outside the root has no row: a made-up one names it.
            target = new QTreeWidgetItem(view());
            // The drop target is taken from the id list stored as text under Qt::UserRole; this
            // row has no name or tooltip to go by.
            target->setData(0, Qt::UserRole, ItemIdList(ShellRoot::Computer, r.folder).toText());
        }
        EXPECT_FALSE(dialog->dropFiles(target, *d, Qt::CopyAction)) << r.why;
        EXPECT_TRUE(dialog->errorText().contains(QLatin1String(r.why)))
            << dialog->errorText().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("top/alpha/c.txt"))));

    // A move takes the source away.
    std::unique_ptr<QMimeData> c(urls({"c.txt"}));
    // The refused drop left c.txt in its place outside, so it is still there to be moved.
    EXPECT_TRUE(dialog->dropFiles(item(at(QStringLiteral("top/Beta"))), *c, Qt::MoveAction));
    EXPECT_TRUE(QFileInfo(at(QStringLiteral("top/Beta/c.txt"))).isFile());
    EXPECT_FALSE(QFileInfo::exists(outside + QStringLiteral("/c.txt")));
    EXPECT_TRUE(dialog->errorText().isEmpty());
}

// The control holds a dialog inside the host's dialog. Escape has to pass through the inner one
// and reject the host, while Enter must close neither.
TEST_F(QTreeTest, EscapeInTheTreeReachesTheHostForm) {
    QDialog host;
    QTree* hosted = new QTree(&host);
    hosted->setGeometry(0, 0, 150, 200);
    hosted->ReadProperties(PropertyBag(), true);
    // The root is put after loading but before Create, since a root set later waits for the next
    // Create.
    hosted->setRootFolder(QUserDefinedPath);
    hosted->setRootFolderPath(top);
    host.show();
    hosted->Create();
    ASSERT_NE(hosted->hWnd(), nullptr);
    bool rejected = false;
    QObject::connect(&host, &QDialog::rejected, [&] { rejected = true; });
    hosted->hWnd()->setFocus();
    // Enter is tried first because Escape closes the host.
    QTest::keyClick(hosted->hWnd(), Qt::Key_Return);
    EXPECT_FALSE(rejected);
    EXPECT_NE(hosted->hWnd(), nullptr) << "Enter does not end the tree";
    QTest::keyClick(hosted->hWnd(), Qt::Key_Escape);
    EXPECT_TRUE(rejected);
}

TEST_F(QTreeTest, AFormWithTheTreeMadeAndClosedAgainLeavesNothing) {
    // The fixture's own form goes first so that it plays no part in the count. TearDown then
    // resets an empty pointer, which is harmless.
    form.reset();
    const QString inner = at(QStringLiteral("top/alpha/inner"));
    // The host either calls Destroy or just closes: both let everything go.
    const auto cycle = [&](bool destroy) {
        auto host = std::make_unique<QWidget>();
        auto* placed = new QTree(host.get());
        placed->setGeometry(0, 0, 150, 200);
        PropertyBag bag;
        bag.WriteProperty(QStringLiteral("RootFolder"), qint32(QUserDefinedPath));
        bag.WriteProperty(QStringLiteral("RootFolderPath"), top);
        placed->ReadProperties(bag, true);
        host->show();
        placed->Create();
        placed->SetCurrentPath(inner);
        EXPECT_EQ(placed->SelectedItem()->Name(), inner);
        if (destroy)
            placed->Destroy();
        // Deletes the control with the host. In the cycles without Destroy this alone has to end
        // the tree.
        host.reset();
        // The window system's own events for the closed form go first.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // Cycles 0 and 2 call Destroy and cycle 1 only closes, so both ways have run and one-time
    // allocations are made before the count is taken.
    for (int i = 0; i < 3; ++i)
        cycle(i % 2 == 0);
    const long before = allocation_count::live();
    // Fifty cycles go each way. One block lost per cycle would raise the count by 100, or by 50 if
    // only one way loses it.
    for (int i = 0; i < 100; ++i)
        cycle(i % 2 == 0);
    EXPECT_EQ(allocation_count::live(), before);
    // The count alone would not tell what was left, so any dialog still open as a window of its
    // own is looked for by type.
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<FolderBrowseDialog*>(window), nullptr) << "a dialog left behind";
}
