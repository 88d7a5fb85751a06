/*
 * Exercises the tree control as its host uses it: building by key and relationship, lookups,
 * removal, selection, mouse and key events, label editing and pictures. Nodes are handed out as
 * NodePtr references that may outlive both the node and the tree, and then report themselves as
 * removed. Indexes start at 1, follow the order of adding and close up after a removal. Changes
 * made through the node or tree methods raise no Expand or Collapse event, while the same changes
 * made in the inner view count as the user's. The editing tests extend the fixture with a host
 * that can refuse or answer an edit.
 */
#include "app/widgets/TreeCtl.h"
#include "platform/ui/ImageList.h"

#include "platform/core/AppError.h"
#include "platform/ui/Twips.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The folder tree the program builds: a root and three levels below it.
//   R Files
//     N1 Alpha
//       N11 Alpha-1
//         N111 Deep
//     N2 Beta
//     N3 Gamma
class TreeCtlTest : public ::testing::Test {
protected:
    // The order of adding fixes the indexes the tests rely on: R is 1, N1 2, N11 3, N111 4, N2 5
    // and N3 6. R gets no selected image, unlike the folders. Tests with a table of cases call
    // this again to start from a fresh tree.
    void SetUp() override {
        tree = std::make_unique<TreeCtl>();
        tree->resize(300, 400);
        tree->Add(QString(), tvwChild, "R", "Files", "DOC_DB");
        tree->Add("R", tvwChild, "N1", "Alpha", "FOLDER_CLS", "FOLDER_OPN");
        tree->Add("N1", tvwChild, "N11", "Alpha-1", "FOLDER_CLS", "FOLDER_OPN");
        tree->Add("N11", tvwChild, "N111", "Deep", "FOLDER_CLS", "FOLDER_OPN");
        tree->Add("R", tvwChild, "N2", "Beta", "FOLDER_CLS", "FOLDER_OPN");
        tree->Add("R", tvwChild, "N3", "Gamma", "FOLDER_CLS", "FOLDER_OPN");
    }

    void show() {
        tree->show();
        // Rows have reliable places and get painted only once the window is up. A failed assertion
        // here leaves this helper but not the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tree.get()));
    }

    // Texts of a node's children, in tree order, joined by ",".
    QString childTexts(const QString& key) const {
        QStringList texts;
        // Walks Child() and then Next(), so it follows the order of display and not the order of
        // adding.
        for (NodePtr n = tree->Node(key)->Child(); n; n = n->Next())
            texts << n->Text();
        return texts.join(',');
    }

    // The centre of a node's row, in viewport pixels; the node is made visible.
    QPoint rowCentre(const QString& key) const {
        // Has side effects: the ancestors are expanded and the view may scroll, so a point taken
        // earlier can be out of date after another call.
        NodePtr node = tree->Node(key);
        node->EnsureVisible();
        QTreeWidget* view = tree->view();
        QTreeWidgetItem* item = view->topLevelItem(0);
        // Walk the visible rows until the node's text.
        for (QTreeWidgetItem* i = item; i; i = view->itemBelow(i))
            if (i->text(0) == node->Text())
                return view->visualItemRect(i).center();
        return {};
    }

    // Returns the number of the AppError the call raised, or 0 when it raised none. Other
    // exceptions pass through and fail the test.
    static long errorOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const AppError& e) {
            return e.Number();
        }
        return 0;
    }

    std::unique_ptr<TreeCtl> tree;
};

TEST_F(TreeCtlTest, AddPlacesTheNodeByRelationship) {
    struct Case {
        int relationship;
        const char* relative;
        const char* expected; // children of R afterwards
    };
    // First and last go to the ends of the relative's siblings, wherever the relative stands,
    // while next and previous go right beside it. For a child the relative is the parent, and the
    // node is added at its end.
    const Case cases[] = {
        {tvwFirst, "N2", "New,Alpha,Beta,Gamma"}, {tvwLast, "N2", "Alpha,Beta,Gamma,New"},
        {tvwNext, "N2", "Alpha,Beta,New,Gamma"},  {tvwPrevious, "N2", "Alpha,New,Beta,Gamma"},
        {tvwNext, "N3", "Alpha,Beta,Gamma,New"},  {tvwPrevious, "N1", "New,Alpha,Beta,Gamma"},
        {tvwChild, "R", "Alpha,Beta,Gamma,New"},
    };
    for (const auto& c : cases) {
        SetUp();
        NodePtr added = tree->Add(c.relative, c.relationship, "X", "New");
        EXPECT_EQ(childTexts("R"), QString::fromUtf8(c.expected))
            << c.relationship << " " << c.relative;
        // Even a node placed first among its siblings gets 7, since six were added before it.
        EXPECT_EQ(added->Index(), 7) << "the index follows the order of adding";
        EXPECT_EQ(added->Parent()->Key(), QStringLiteral("R"));
    }
}

TEST_F(TreeCtlTest, AddWithoutRelativeMakesATopLevelNode) {
    NodePtr top = tree->Add(QString(), tvwChild, "R2", "Second root");
    EXPECT_FALSE(top->Parent());
    EXPECT_EQ(tree->Node("N111")->Root()->Key(), QStringLiteral("R"));
    // A top-level node is its own root; the walk up from N111 above ends at R and not at the other
    // top-level node.
    EXPECT_EQ(top->Root(), top);
    EXPECT_EQ(tree->Node("R")->Next(), top);
    // Nodes without a key may repeat; they are reached by index only.
    tree->Add("R", tvwChild, QString(), "anonymous");
    tree->Add("R", tvwChild, QString(), "anonymous");
    // Six from the fixture, the second root and two nodes without a key make nine.
    EXPECT_EQ(tree->Count(), 9);
    EXPECT_TRUE(tree->Node(9)->Key().isEmpty());
}

TEST_F(TreeCtlTest, FailedAddRaisesTheTrappedErrorAndChangesNothing) {
    struct Case {
        const char* what;
        std::function<void(TreeCtl&)> call;
        long error;
    };
    // Each call fails for one reason only. Those that name N100 use a key that is still free, so
    // the checks below can tell whether a failed call left it behind.
    const Case cases[] = {
        {"duplicate key", [](TreeCtl& t) { t.Add("R", tvwChild, "N2", "again"); },
         tvErrKeyNotUnique},
        {"duplicate root", [](TreeCtl& t) { t.Add(QString(), tvwChild, "R", "Files"); },
         tvErrKeyNotUnique},
        {"missing parent", [](TreeCtl& t) { t.Add("N99", tvwChild, "N100", "orphan"); },
         tvErrElementNotFound},
        {"bad relationship", [](TreeCtl& t) { t.Add("R", 9, "N100", "x"); }, tvErrInvalidArgument},
        {"index too high", [](TreeCtl& t) { t.AddAt(50, tvwChild, "N100", "x"); },
         tvErrIndexOutOfBounds},
    };
    for (const auto& c : cases) {
        SetUp();
        EXPECT_EQ(errorOf([&] { c.call(*tree); }), c.error) << c.what;
        EXPECT_EQ(tree->Count(), 6) << c.what;
        EXPECT_FALSE(tree->Exists("N100")) << c.what;
    }
}

TEST_F(TreeCtlTest, LookupsRaiseForMissingNodes) {
    // Valid indexes run from 1 to Count(), so with six nodes both 0 and 7 are out of bounds.
    EXPECT_EQ(errorOf([&] { tree->Node(0); }), tvErrIndexOutOfBounds);
    EXPECT_EQ(errorOf([&] { tree->Node(7); }), tvErrIndexOutOfBounds);
    EXPECT_EQ(errorOf([&] { tree->Node("N9"); }), tvErrElementNotFound);
    EXPECT_EQ(errorOf([&] { tree->Node("n1"); }), tvErrElementNotFound) << "keys are exact";
    // Find() answers a missing key with an empty reference where Node() raises an error.
    EXPECT_FALSE(tree->Find("N9"));
    EXPECT_EQ(tree->Node(1)->Key(), QStringLiteral("R"));
    EXPECT_EQ(tree->Node(6)->Text(), QStringLiteral("Gamma"));
}

TEST_F(TreeCtlTest, RemoveTakesTheBranchAndLaterIndexesMoveUp) {
    NodePtr alpha = tree->Node("N1");
    NodePtr deep = tree->Node("N111");
    NodePtr gamma = tree->Node("N3");
    ASSERT_EQ(gamma->Index(), 6);

    // Takes N1, N11 and N111 with it, so N2 moves from index 5 to 2 and N3 from 6 to 3.
    tree->Remove("N1");

    EXPECT_EQ(tree->Count(), 3);
    EXPECT_EQ(childTexts("R"), QStringLiteral("Beta,Gamma"));
    EXPECT_EQ(gamma->Index(), 3);
    EXPECT_EQ(tree->Node(2)->Key(), QStringLiteral("N2"));
    // References kept by a caller now read as removed.
    EXPECT_FALSE(alpha->IsValid());
    EXPECT_FALSE(deep->IsValid());
    // Asking a removed node raises tvErrNodeRemoved, but handing it to the tree as an argument
    // raises tvErrElementNotFound.
    EXPECT_EQ(errorOf([&] { alpha->Index(); }), tvErrNodeRemoved);
    EXPECT_EQ(errorOf([&] { deep->Text(); }), tvErrNodeRemoved);
    EXPECT_EQ(errorOf([&] { tree->Remove(alpha); }), tvErrElementNotFound);
    EXPECT_EQ(errorOf([&] { tree->Add(alpha, tvwChild, "N5", "x"); }), tvErrElementNotFound);
    // The keys of the branch are free again.
    tree->Add("R", tvwChild, "N11", "Back");
    // The key is used again but the old index is not: the node goes to the end, behind R, N2 and
    // N3.
    EXPECT_EQ(tree->Node("N11")->Index(), 4);

    // By index, this removes the root and everything below it.
    tree->Remove(1);
    EXPECT_EQ(tree->Count(), 0);
    EXPECT_FALSE(gamma->IsValid());
}

TEST_F(TreeCtlTest, ClearInvalidatesEveryNode) {
    NodePtr last = tree->Node("N3");
    tree->SetSelectedItem(last);
    tree->Clear();
    EXPECT_EQ(tree->Count(), 0);
    EXPECT_FALSE(last->IsValid());
    EXPECT_FALSE(tree->SelectedItem());
    EXPECT_FALSE(tree->Exists("R"));
    // A node that outlives its tree stays safe to ask.
    NodePtr survivor = tree->Add(QString(), tvwChild, "R", "Files");
    // The reference is now the only thing left of the tree. It must answer without reaching for
    // the control, which is gone.
    tree.reset();
    EXPECT_FALSE(survivor->IsValid());
    EXPECT_EQ(errorOf([&] { survivor->Key(); }), tvErrNodeRemoved);
}

TEST_F(TreeCtlTest, FamilyAndFullPath) {
    NodePtr beta = tree->Node("N2");
    EXPECT_EQ(beta->Previous()->Key(), QStringLiteral("N1"));
    EXPECT_EQ(beta->Next()->Key(), QStringLiteral("N3"));
    EXPECT_FALSE(tree->Node("N3")->Next());
    EXPECT_FALSE(tree->Node("N1")->Previous());
    EXPECT_EQ(beta->FirstSibling()->Key(), QStringLiteral("N1"));
    EXPECT_EQ(beta->LastSibling()->Key(), QStringLiteral("N3"));
    EXPECT_EQ(tree->Node("R")->Children(), 3);
    EXPECT_EQ(tree->Node("R")->Child()->Key(), QStringLiteral("N1"));
    EXPECT_EQ(beta->Children(), 0);
    EXPECT_FALSE(beta->Child());
    EXPECT_FALSE(tree->Node("R")->Parent());

    // The path joins the texts from the root down, here with the default backslash.
    EXPECT_EQ(tree->Node("N111")->FullPath(), QStringLiteral("Files\\Alpha\\Alpha-1\\Deep"));
    EXPECT_EQ(tree->Node("R")->FullPath(), QStringLiteral("Files"));
    // Neither the texts nor the separator are fixed in a node's path: both changes show the next
    // time it is asked for.
    tree->Node("N1")->SetText("Renamed");
    tree->SetPathSeparator("/");
    EXPECT_EQ(tree->Node("N11")->FullPath(), QStringLiteral("Files/Renamed/Alpha-1"));
}

TEST_F(TreeCtlTest, SelectionEnsureVisibleAndShownImage) {
    show();
    EXPECT_FALSE(tree->SelectedItem());
    int expands = 0;
    QObject::connect(tree.get(), &TreeCtl::Expand, [&](NodePtr) { ++expands; });

    NodePtr deep = tree->Node("N111");
    // Opens the ancestors N11, N1 and R, but not the node itself.
    deep->EnsureVisible();
    EXPECT_TRUE(tree->Node("N11")->Expanded());
    EXPECT_TRUE(tree->Node("N1")->Expanded());
    EXPECT_TRUE(tree->Node("R")->Expanded());
    EXPECT_FALSE(deep->Expanded());
    EXPECT_EQ(expands, 0) << "only the user's expanding is an event";

    // The image depends on state: the plain one at rest, the selected one while selected, the
    // expanded one while open. A node without an image for its state, such as R, shows its plain
    // one.
    EXPECT_EQ(deep->ShownImage(), QStringLiteral("FOLDER_CLS"));
    tree->SetSelectedItem(deep);
    EXPECT_EQ(tree->SelectedItem(), deep);
    EXPECT_TRUE(deep->Selected());
    EXPECT_EQ(deep->ShownImage(), QStringLiteral("FOLDER_OPN"));
    EXPECT_EQ(tree->Node("R")->ShownImage(), QStringLiteral("DOC_DB")) << "no selected image";

    // Selecting through a node also takes the selection from the one that had it; one node at most
    // is selected.
    tree->Node("N2")->SetSelected(true);
    EXPECT_FALSE(deep->Selected());
    EXPECT_EQ(deep->ShownImage(), QStringLiteral("FOLDER_CLS"));

    NodePtr alpha = tree->Node("N1");
    // N1 is still open from EnsureVisible() and is not selected, so the expanded image shows at
    // once and goes again when it is closed.
    alpha->SetExpandedImage("ROOT_FOLDER");
    EXPECT_EQ(alpha->ShownImage(), QStringLiteral("ROOT_FOLDER"));
    alpha->SetExpanded(false);
    EXPECT_EQ(alpha->ShownImage(), QStringLiteral("FOLDER_CLS"));

    tree->SetSelectedItem(nullptr);
    EXPECT_FALSE(tree->SelectedItem());
}

TEST_F(TreeCtlTest, RemovingTheSelectedNodeLeavesAValidSelection) {
    show();
    tree->Node("N3")->EnsureVisible();
    tree->SetSelectedItem(tree->Node("N2"));
    tree->Remove("N2");
    NodePtr selected = tree->SelectedItem();
    // Asserted, as the next lines go through the reference.
    ASSERT_TRUE(selected);
    EXPECT_TRUE(selected->IsValid());
    EXPECT_TRUE(selected->Selected());
    EXPECT_EQ(selected->Key(), QStringLiteral("N3")) << "the next sibling takes the selection";
    // Removing a node elsewhere leaves the selection where it is, or absent.
    tree->Add("R", tvwChild, "N4", "Delta");
    tree->Remove("N1");
    EXPECT_EQ(tree->SelectedItem(), selected);
    selected->SetSelected(false);
    // With nothing selected, a removal must not bring a selection back.
    tree->Remove("N4");
    EXPECT_FALSE(tree->SelectedItem());
    tree->Remove("R");
    EXPECT_FALSE(tree->SelectedItem());
}

TEST_F(TreeCtlTest, UserCollapseMovesAHiddenSelectionUpAndRaisesCollapse) {
    show();
    NodePtr deep = tree->Node("N111");
    deep->EnsureVisible();
    tree->SetSelectedItem(deep);
    std::vector<QString> collapsed;
    // Records the collapsed node and the node selected at that moment, as "collapsed/selected", so
    // that the order of the two changes can be checked.
    QObject::connect(tree.get(), &TreeCtl::Collapse, [&](NodePtr n) {
        // The selection has moved before the host hears of it.
        collapsed.push_back(n->Key() + "/" + tree->SelectedItem()->Key());
    });

    // What a click on the minus sign does.
    tree->view()->collapseItem(tree->view()->topLevelItem(0)->child(0));

    ASSERT_EQ(collapsed.size(), 1u);
    EXPECT_EQ(collapsed[0], QStringLiteral("N1/N1"));
    EXPECT_EQ(tree->SelectedItem()->Key(), QStringLiteral("N1"));

    // A selection outside the collapsed branch stays.
    tree->SetSelectedItem(tree->Node("N3"));
    // The branch has to be opened again first, or the next collapse would change nothing and raise
    // no event.
    tree->Node("N1")->SetExpanded(true);
    tree->view()->collapseItem(tree->view()->topLevelItem(0)->child(0));
    EXPECT_EQ(tree->SelectedItem()->Key(), QStringLiteral("N3"));
    // A collapse the program makes is no event.
    tree->Node("R")->SetExpanded(false);
    // Two in all, both from the view.
    EXPECT_EQ(collapsed.size(), 2u);
}

TEST_F(TreeCtlTest, ClickRaisesMouseEventsInOrderWithTwips) {
    show();
    std::vector<QString> events;
    double downX = -1, downY = -1;
    // The handler gets the button, the shift state and the point in twips. Left is button 1, right
    // is 2, and Shift alone is 1.
    QObject::connect(tree.get(), &TreeCtl::MouseDown, [&](int b, int s, double x, double y) {
        events.push_back(QStringLiteral("down %1 %2").arg(b).arg(s));
        downX = x;
        downY = y;
    });
    QObject::connect(tree.get(), &TreeCtl::MouseUp, [&](int b, int, double, double) {
        events.push_back(QStringLiteral("up %1").arg(b));
    });
    QObject::connect(tree.get(), &TreeCtl::NodeClick,
                     [&](NodePtr n) { events.push_back("node " + n->Key()); });
    QObject::connect(tree.get(), &TreeCtl::Click, [&] { events.push_back("click"); });

    const QPoint at = rowCentre("N2");
    // One call sends both press and release. NodeClick and Click come after MouseUp, in that
    // order.
    QTest::mouseClick(tree->view()->viewport(), Qt::LeftButton, Qt::ShiftModifier, at);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0], QStringLiteral("down 1 1"));
    EXPECT_EQ(events[1], QStringLiteral("up 1"));
    EXPECT_EQ(events[2], QStringLiteral("node N2"));
    EXPECT_EQ(events[3], QStringLiteral("click"));

    // The point is in twips of the control, and HitTest reads it back.
    const QPoint inControl = tree->view()->viewport()->mapTo(tree.get(), at);
    EXPECT_DOUBLE_EQ(downX, inControl.x() * 15.0);
    EXPECT_DOUBLE_EQ(downY, inControl.y() * 15.0);
    EXPECT_EQ(tree->HitTest(downX, downY)->Key(), QStringLiteral("N2"));

    // A right click and a click below the last row raise no node click.
    events.clear();
    QTest::mouseClick(tree->view()->viewport(), Qt::RightButton, {}, at);
    EXPECT_EQ(events, (std::vector<QString>{"down 2 0", "up 2"}));
    events.clear();
    // Two pixels above the lower edge: the few rows shown do not fill the height of 400, so no row
    // is there.
    const QPoint empty(at.x(), tree->view()->viewport()->height() - 2);
    QTest::mouseClick(tree->view()->viewport(), Qt::LeftButton, {}, empty);
    EXPECT_EQ(events, (std::vector<QString>{"down 1 0", "up 1", "click"}));
    EXPECT_FALSE(tree->HitTest(ui::TwipsFromPixels(empty.x()), ui::TwipsFromPixels(empty.y())));
    // Ten pixels outside the control, up and to the left.
    EXPECT_FALSE(tree->HitTest(-150, -150));

    // The plus/minus button of a node is no node: it collapses, and that is all.
    events.clear();
    QObject::connect(tree.get(), &TreeCtl::Collapse,
                     [&](NodePtr n) { events.push_back("collapse " + n->Key()); });
    // Called for its effect as well: it opens N1, so that there is a minus sign to click. The
    // place of N1 is read only after that.
    const QPoint alpha = rowCentre("N11");
    QTreeWidget* view = tree->view();
    // A row's rectangle starts after its indentation, so the button stands half an indentation to
    // the left of it.
    const QPoint button(view->visualItemRect(view->topLevelItem(0)->child(0)).left() -
                            view->indentation() / 2,
                        rowCentre("N1").y());
    ASSERT_GT(alpha.x(), button.x());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, button);
    // The collapse comes between press and release. Click is still raised, but not NodeClick.
    EXPECT_EQ(events, (std::vector<QString>{"down 1 0", "collapse N1", "up 1", "click"}));
    EXPECT_FALSE(tree->HitTest(ui::TwipsFromPixels(button.x()), ui::TwipsFromPixels(button.y())));
}

TEST_F(TreeCtlTest, APressOnEmptySpaceKeepsTheSelection) {
    show();
    tree->SetSelectedItem(tree->Node("N2"));
    const QPoint empty(rowCentre("N2").x(), tree->view()->viewport()->height() - 2);
    // The right button goes first, so a selection lost to either one is reported with that
    // button's number.
    for (const Qt::MouseButton button : {Qt::RightButton, Qt::LeftButton}) {
        QTest::mouseClick(tree->view()->viewport(), button, {}, empty);
        ASSERT_TRUE(tree->SelectedItem()) << "button " << button;
        EXPECT_EQ(tree->SelectedItem()->Key(), QStringLiteral("N2")) << "button " << button;
    }
}

TEST_F(TreeCtlTest, KeyDownReportsKeyCodesAndMaySwallowKeys) {
    show();
    tree->SetSelectedItem(tree->Node("N1"));
    std::vector<QString> keys;
    bool swallow = true;
    // The code is passed by pointer: a handler that sets it to 0 keeps the key from the tree.
    QObject::connect(tree.get(), &TreeCtl::KeyDown, [&](int* code, int shift) {
        keys.push_back(QStringLiteral("%1/%2").arg(*code).arg(shift));
        if (swallow)
            *code = 0;
    });
    QTest::keyClick(tree->view(), Qt::Key_Delete);
    QTest::keyClick(tree->view(), Qt::Key_Down);
    // Delete is 46 and Down is 40, both without a shift state. The event is raised even for keys
    // that are then swallowed.
    EXPECT_EQ(keys, (std::vector<QString>{"46/0", "40/0"}));
    EXPECT_EQ(tree->SelectedItem()->Key(), QStringLiteral("N1")) << "a swallowed key does nothing";
    swallow = false;
    QTest::keyClick(tree->view(), Qt::Key_Down);
    // N1 is closed, so the row below it is N2.
    EXPECT_EQ(tree->SelectedItem()->Key(), QStringLiteral("N2"));
}

TEST_F(TreeCtlTest, KeyPressReportsControlCharactersAndMaySwallowKeys) {
    show();
    tree->SetSelectedItem(tree->Node("N1"));
    std::vector<int> keys;
    QObject::connect(tree.get(), &TreeCtl::KeyPress, [&](int* key) {
        keys.push_back(*key);
        // Only the x is swallowed, which must not keep the later keys from being reported.
        if (*key == 'x')
            *key = 0;
    });
    QTest::keyClick(tree->view(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(tree->view(), Qt::Key_X);
    // The event has key code 0 and carries only its text, so the character must be read from the
    // text.
    QKeyEvent hebrew(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("\u05D0"));
    QCoreApplication::sendEvent(tree->view(), &hebrew);
    QTest::keyClick(tree->view(), Qt::Key_Return);
    // Ctrl+V arrives as 22, V being the 22nd letter, and Return as 13; other keys give the Unicode
    // value of their character.
    EXPECT_EQ(keys, (std::vector<int>{22, 'x', 0x05D0, 13}));
    // Arrows move the selection and are no key press.
    QTest::keyClick(tree->view(), Qt::Key_Down);
    EXPECT_EQ(keys.size(), 4u);
    EXPECT_EQ(tree->SelectedItem()->Key(), QStringLiteral("N2"));
}

// Label editing: the host may refuse the start and the result.
class TreeCtlEditTest : public TreeCtlTest {
protected:
    // Runs the base set-up first, since the handlers need its tree, and shows the window so that
    // an editor can open. N2 is selected because StartLabelEdit() works on the selected node.
    void SetUp() override {
        TreeCtlTest::SetUp();
        show();
        QObject::connect(tree.get(), &TreeCtl::BeforeLabelEdit, [this](int* cancel) {
            ++before;
            if (refuseStart)
                *cancel = -1;
        });
        QObject::connect(tree.get(), &TreeCtl::AfterLabelEdit, [this](int* cancel, QString* text) {
            // Recorded before onAfter runs, so the text is kept even when that handler rebuilds
            // the tree.
            after << *text;
            if (onAfter)
                onAfter(cancel, text);
        });
        tree->SetSelectedItem(tree->Node("N2"));
    }

    // The open editor is a line edit inside the viewport. A closed one can still be found here
    // until its deferred deletion has run.
    QLineEdit* editor() const { return tree->view()->viewport()->findChild<QLineEdit*>(); }

    // Types a text into the open editor and ends with the given key.
    void type(const QString& text, Qt::Key end) {
        QLineEdit* line = editor();
        // Ends this helper only, so the calling test goes on to its own checks.
        ASSERT_NE(line, nullptr);
        // The old name is selected so that typing replaces it. With an empty text nothing is typed
        // and the old content stays.
        line->selectAll();
        QTest::keyClicks(line, text);
        QTest::keyClick(line, end);
        // The editor hands its text over once it has seen the key.
        QCoreApplication::processEvents();
    }

    // Counts how often the control asked to start an edit, refused starts included.
    int before = 0;
    bool refuseStart = false;
    QStringList after;
    // Called with the cancel flag and the new text when set; left empty, it lets each edit
    // through.
    std::function<void(int*, QString*)> onAfter;
};

TEST_F(TreeCtlEditTest, AcceptedEditTakesTheNewText) {
    tree->StartLabelEdit();
    ASSERT_TRUE(tree->IsEditing());
    type("Renamed", Qt::Key_Return);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, QStringList{"Renamed"});
    EXPECT_EQ(tree->Node("N2")->Text(), QStringLiteral("Renamed"));
    EXPECT_FALSE(tree->IsEditing());
}

TEST_F(TreeCtlEditTest, CancelledEndKeepsTheOldText) {
    // A non-zero flag rejects the new text after the event has been raised, so the text is
    // recorded in after but N2 stays Beta.
    onAfter = [](int* cancel, QString*) { *cancel = -1; };
    tree->StartLabelEdit();
    type("Gamma", Qt::Key_Return);
    EXPECT_EQ(after, QStringList{"Gamma"});
    EXPECT_EQ(tree->Node("N2")->Text(), QStringLiteral("Beta"));
}

TEST_F(TreeCtlEditTest, EscapeOrAnEmptiedNameEndsTheEditWithoutAnEvent) {
    const struct {
        const char* what;
        QString text;
        Qt::Key end;
    } cases[] = {
        {"Escape", "Discarded", Qt::Key_Escape},
        {"emptied", "", Qt::Key_Return},
        {"blanks only", "   ", Qt::Key_Return},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tree->StartLabelEdit();
        ASSERT_TRUE(editor());
        editor()->selectAll();
        // Needed for the emptied case: type() sends no keys for an empty text, so the old name has
        // to be deleted here.
        QTest::keyClick(editor(), Qt::Key_Backspace);
        type(c.text, c.end);
        // AfterLabelEdit is not raised for any of these ends, so the host never sees an empty or
        // blank name.
        EXPECT_TRUE(after.isEmpty());
        EXPECT_EQ(tree->Node("N2")->Text(), QStringLiteral("Beta"));
        EXPECT_FALSE(tree->IsEditing());
        // processEvents() leaves deferred deletions alone. Without this the next case could find
        // the closed editor and type into it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(TreeCtlEditTest, RefusedStartOpensNoEditor) {
    refuseStart = true;
    tree->StartLabelEdit();
    EXPECT_EQ(before, 1);
    EXPECT_FALSE(tree->IsEditing());
    EXPECT_EQ(editor(), nullptr);
}

TEST_F(TreeCtlEditTest, KeyStartsTheEditOnlyInAutomaticMode) {
    QTest::keyClick(tree->view(), Qt::Key_F2);
    EXPECT_EQ(before, 1);
    EXPECT_TRUE(tree->IsEditing());
    type("Beta", Qt::Key_Escape);

    tree->SetLabelEdit(tvwManual);
    QTest::keyClick(tree->view(), Qt::Key_F2);
    // Still 1 from the first F2: in manual mode the key does not even ask the host.
    EXPECT_EQ(before, 1);
    EXPECT_FALSE(tree->IsEditing());
    tree->StartLabelEdit();
    EXPECT_TRUE(tree->IsEditing()) << "the program may still start it";
}

TEST_F(TreeCtlEditTest, AKeyForTheFolderClosesABoxAClickOpenedBeforeAnythingIsTyped) {
    // A click on the selected node opens its box a moment later; Delete or a
    // paste pressed then meant the node, not its name.
    const struct {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString reported;
    } cases[] = {
        {"Ctrl+V", Qt::Key_V, Qt::ControlModifier, "press 22"},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, "down 46"},
    };
    QStringList reported;
    QObject::connect(tree.get(), &TreeCtl::KeyDown, [&](int* code, int) {
        // Only Delete is recorded from KeyDown, so that the list holds a single entry for each
        // case and Ctrl+V shows up through KeyPress alone.
        if (*code == 46)
            reported << QStringLiteral("down %1").arg(*code);
    });
    QObject::connect(tree.get(), &TreeCtl::KeyPress,
                     [&](int* key) { reported << QStringLiteral("press %1").arg(*key); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reported.clear();
        QTreeWidget* view = tree->view();
        const QPoint middle = view->visualItemRect(view->currentItem()).center();
        // N2 is already selected, so this click is one that opens its editor after a delay.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, middle);
        // Polls for up to 100 * 20 ms, or two seconds, and goes on as soon as the editor is there.
        for (int i = 0; i < 100 && !editor(); ++i)
            QTest::qWait(20);
        ASSERT_NE(editor(), nullptr) << "the click opened no box";
        // Sent to the editor, which has the focus in real use. As nothing has been typed, it
        // closes and the key goes on to the tree.
        QTest::keyClick(editor(), c.key, c.modifiers);
        QCoreApplication::processEvents();
        EXPECT_FALSE(tree->IsEditing());
        EXPECT_EQ(reported, QStringList{c.reported}) << "the tree took the key";
        EXPECT_TRUE(after.isEmpty()) << "nothing was renamed";
        EXPECT_EQ(tree->Node("N2")->Text(), QStringLiteral("Beta"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The next click is no double click.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
    }
}

TEST_F(TreeCtlEditTest, HostMayRebuildTheTreeFromTheEndOfAnEdit) {
    // The node being edited is destroyed while its own event is still running. The text passed in
    // is used after Clear(), so it must not live in that node.
    onAfter = [this](int*, QString* text) {
        // The folder pane reloads the whole tree after a rename.
        tree->Clear();
        tree->Add(QString(), tvwChild, "R", "Files");
        tree->Add("R", tvwChild, "N2", *text);
    };
    NodePtr old = tree->Node("N2");
    tree->StartLabelEdit();
    type("Zeta", Qt::Key_Return);
    // The new node has the same key, but the old reference does not pass over to it.
    EXPECT_FALSE(old->IsValid());
    EXPECT_EQ(tree->Count(), 2);
    EXPECT_EQ(tree->Node("N2")->Text(), QStringLiteral("Zeta"));
}

TEST_F(TreeCtlTest, ImagesComeFromTheImageListByKey) {
    QPixmap red(16, 16);
    red.fill(Qt::red);
    ImageList list(QSize(32, 32));
    // The tree keeps a pointer to the list and not a copy, which is why a picture added later is
    // found. The list is local to this test, so it is unbound below before it goes.
    tree->SetImageList(&list);
    EXPECT_TRUE(tree->Picture("FOLDER_CLS").isNull());
    // A list filled after it was bound shows its pictures.
    list.Add(QIcon(red), "FOLDER_CLS");
    EXPECT_FALSE(tree->Picture("FOLDER_CLS").isNull());
    EXPECT_TRUE(tree->Picture("missing").isNull());
    EXPECT_TRUE(tree->Picture(QString()).isNull());
    tree->SetImageList(nullptr);
    EXPECT_TRUE(tree->Picture("FOLDER_CLS").isNull());

    // Painting asks for the picture each shown row carries by its state.
    QStringList asked;
    tree->SetImageSource([&](const QString& key) {
        asked << key;
        // An empty icon will do: the test looks only at which keys were asked for.
        return QIcon();
    });
    show();
    // Brings all six rows into view, so that R, the selected N1 and the plain folders are each
    // painted.
    tree->Node("N111")->EnsureVisible();
    tree->SetSelectedItem(tree->Node("N1"));
    // Paints before it returns, so the list of keys is complete on the next line.
    tree->view()->viewport()->repaint();
    EXPECT_TRUE(asked.contains("DOC_DB"));
    EXPECT_TRUE(asked.contains("FOLDER_OPN")) << "the selected node";
    EXPECT_TRUE(asked.contains("FOLDER_CLS"));
    asked.clear();
    tree->SetStyle(6); // no pictures
    tree->view()->viewport()->repaint();
    EXPECT_TRUE(asked.isEmpty());
}

} // namespace
