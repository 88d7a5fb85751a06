#include "TallybookTest.h"

#include "tests/support/WhenModalShows.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>

namespace {

class BoxWindowsTest : public TallybookTest {};

// A refusal asked for again and again: each box takes its window with it,
// answered by a button, closed from its title bar or dismissed, so no hidden
// window piles up (a screen reader lists every one).
TEST_F(BoxWindowsTest, EachBoxLeavesNoWindowBehind) {
    auto scripted = ui::setPresenter(nullptr);
    QWidget owner;
    owner.show();
    QApplication::processEvents();
    const qsizetype widgets = QApplication::topLevelWidgets().size();
    const qsizetype windows = QGuiApplication::allWindows().size();
    const std::function<void(QMessageBox&)> answers[] = {
        [](QMessageBox& box) { box.button(QMessageBox::Ok)->click(); },
        [](QMessageBox& box) { box.close(); },
        [](QMessageBox&) { ui::DismissOpenBoxes(); },
    };
    for (int attempt = 0; attempt < 7; ++attempt) {
        WhenModalShows<QMessageBox> answer(answers[attempt % std::size(answers)]);
        EXPECT_EQ(MsgBox(QStringLiteral("Current user have no rights to add folder"), vbOKOnly),
                  vbOK);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(QApplication::topLevelWidgets().size(), widgets) << "after box " << attempt + 1;
        EXPECT_EQ(QGuiApplication::allWindows().size(), windows) << "after box " << attempt + 1;
    }
    {
        WhenModalShows<QInputDialog> answer([](QInputDialog& dialog) { dialog.reject(); });
        EXPECT_TRUE(InputBox(QStringLiteral("Name?")).isEmpty());
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), widgets) << "after the input box";
    ui::setPresenter(std::move(scripted));
}

} // namespace
