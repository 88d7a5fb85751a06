/*
 * Checks when Esc closes a window and when it asks about the user's edits first. Each test
 * installs an EscapeCloser on the fixture's window, presses Esc in one of its controls, and looks
 * at what became of the window and at the boxes shown. A recording presenter stands in for the
 * program's message boxes, and the tests set its answer before the key press that brings the
 * question up.
 */
#include "app/widgets/EscapeCloser.h"
#include "app/widgets/ListItem.h"
#include "app/widgets/ListViewCtl.h"
#include "tests/support/RecordingPresenter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

#include <memory>

namespace {

// A window of a text box, a note, a check box and a list whose rows can be
// renamed in place, shown as the program shows its windows.
class EscapeCloserTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The presenter is handed over here, and boxes stays behind as a plain pointer to it,
        // usable until TearDown puts the previous one back.
        m_previous =
            ui::setPresenter(std::unique_ptr<ui::Presenter>(boxes = new RecordingPresenter));
        makeWindow();
    }
    void TearDown() override { ui::setPresenter(std::move(m_previous)); }

    // May be called again within a test: the new window replaces and destroys the old one with its
    // controls, and the control pointers are set afresh.
    void makeWindow() {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(name = new QLineEdit(window.get()));
        layout->addWidget(note = new QPlainTextEdit(window.get()));
        layout->addWidget(shared = new QCheckBox(QStringLiteral("Shared"), window.get()));
        layout->addWidget(list = new ListViewCtl(window.get()));
        list->ColumnHeaders().Add(Variant(), QString(), QStringLiteral("Name"), 3000);
        row =
            list->ListItems().Add(Variant(), Variant(QStringLiteral("a")), QStringLiteral("first"));
        showWindow();
    }
    void showWindow() {
        window->show();
        // Keyboard focus needs an active window, and escapeIn() relies on setFocus() taking
        // effect.
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void escapeIn(QWidget* control) {
        control->setFocus();
        QTest::keyClick(control, Qt::Key_Escape);
        // Runs whatever the key press left queued before the caller looks at the window.
        QCoreApplication::processEvents();
    }

    RecordingPresenter* boxes = nullptr;
    std::unique_ptr<QWidget> window;
    QLineEdit* name = nullptr;
    QPlainTextEdit* note = nullptr;
    QCheckBox* shared = nullptr;
    ListViewCtl* list = nullptr;
    ListItem* row = nullptr;

private:
    std::unique_ptr<ui::Presenter> m_previous;
};

TEST_F(EscapeCloserTest, EscClosesFromAnyControlWithoutAskingWhileNothingChanged) {
    // The window is hidden at the end of each pass, so it is shown again for the next control.
    for (QWidget* control : std::initializer_list<QWidget*>{name, note, shared, list}) {
        EscapeCloser::Install(window.get());
        showWindow();
        escapeIn(control);
        EXPECT_FALSE(window->isVisible()) << control->metaObject()->className();
    }
    EXPECT_TRUE(boxes->boxes().empty());
}

TEST_F(EscapeCloserTest, TheUsersEditsAreAskedAboutFirst) {
    // The lambdas read the control pointers when they run, so they act on the window made in the
    // loop and not on the one from SetUp.
    const struct {
        const char* what;
        std::function<void()> edit;
    } edits[] = {
        {"typed a name", [this] { QTest::keyClicks(name, "x"); }},
        {"typed a note", [this] { QTest::keyClicks(note, "x"); }},
        {"ticked a box", [this] { QTest::keyClick(shared, Qt::Key_Space); }},
        // A text box made after the window was set up counts too.
        {"typed in a later box",
         [this] {
             auto* later = new QLineEdit(window.get());
             window->layout()->addWidget(later);
             later->show();
             QTest::keyClicks(later, "x");
         }},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.what);
        // A fresh window for each case keeps the edits of one case from counting in the next.
        makeWindow();
        boxes->clear();
        EscapeCloser* closer = EscapeCloser::Install(window.get());
        // QLineEdit emits textEdited() for typing but not for setText(), so filling a form by code
        // can be told from an edit.
        name->setText(QStringLiteral("filled by the form")); // no edit of the user's
        EXPECT_FALSE(closer->Changed());
        e.edit();
        EXPECT_TRUE(closer->Changed());
        boxes->answer(vbNo);
        escapeIn(name);
        ASSERT_EQ(boxes->texts(), QStringList{EscapeCloser::kQuestion});
        EXPECT_EQ(boxes->boxes()[0].buttons(), vbYesNo);
        EXPECT_TRUE(window->isVisible()) << "No keeps the window";
        boxes->answer(vbYes);
        escapeIn(name);
        EXPECT_FALSE(window->isVisible()) << "Yes closes it";
    }
}

TEST_F(EscapeCloserTest, AKeyAControlTakesNeverReachesTheWindow) {
    int closes = 0;
    bool changed = false;
    EscapeCloser::Install(
        window.get(), [&] { return changed; }, [&] { ++closes; });
    // Esc ends the rename of a row and nothing else.
    list->setSelectedItem(row);
    list->StartLabelEdit();
    // The rename editor is a child of the list's viewport, so Esc has to be sent to it directly to
    // test that the key stops there.
    auto* editor = list->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(row->Text(), "first");
    // With the window's own check and close: the close runs, the check asks.
    escapeIn(list);
    // The close callback only counts, so the window stays open for the next key press. With
    // changed still false, no question was asked here.
    EXPECT_EQ(closes, 1);
    changed = true;
    boxes->answer(vbNo);
    escapeIn(name);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(boxes->texts().size(), 1);
}

} // namespace
