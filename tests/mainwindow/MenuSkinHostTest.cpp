#include "MainWindowFixture.h"

#include "controls/interproc/InterProc.h"
#include "controls/menuskin/ctlMenuSkin.h"
#include "controls/msghook/WindowMessage.h"
#include "controls/msghook/Windows.h"

#include <QApplication>
#include <QMenuBar>

namespace {

using MenuSkinHostTest = MainWindowTest;

// Hands a text to the window as another window of the program would.
QStringList sendText(F_MAIN& w, int32_t to, const QByteArray& text) {
    QStringList received;
    const auto connection = QObject::connect(
        w.InterProc1, &InterProc::DataReceived,
        [&](int32_t, const QString&, int32_t, const QString& got) { received << got; });
    msghook::CopyDataRecord record;
    record.dwData = 1;
    record.cbData = static_cast<uint32_t>(text.size());
    record.lpData = text.constData();
    msghook::SendMessage(to, msghook::WM_COPYDATA, to, reinterpret_cast<intptr_t>(&record));
    QObject::disconnect(connection);
    return received;
}

TEST_F(MenuSkinHostTest, TheSkinLiesBelowTheMessenger) {
    auto w = makeWindow();
    auto* skin = w->findChild<ctlMenuSkin*>(QStringLiteral("Vantrel"));
    ASSERT_NE(skin, nullptr);
    const int32_t host = msghook::HandleOf(w.get());
    ASSERT_EQ(skin->FrameHook()->hwnd(), host);
    const auto skinEntry = const_cast<cSubclassThunk*>(skin->FrameHook())->ThunkAddress();
    EXPECT_NE(reinterpret_cast<uintptr_t>(msghook::GetWindowProc(host)), skinEntry);

    // Both are served through the chain.
    EXPECT_EQ(msghook::SendMessage(host, ctlMenuSkin::pvInitMenuMsg(), 7, 0), 1);
    EXPECT_EQ(sendText(*w, host, "first"), QStringList{"first"});

    // The menu bar made after the skin is taken over when the window shows.
    w->show();
    EXPECT_EQ(skin->MenuBar(), w->menuBar());
    EXPECT_TRUE(ctlMenuSkin::IsConverted(w->menuBar()->actions().first()));
    EXPECT_EQ(w->menuBar()->style(), skin->MenuStyle());

    // The skin goes first: it stays behind as a pass-through and the
    // messenger is still served.
    delete skin;
    EXPECT_EQ(msghook::SendMessage(host, ctlMenuSkin::pvInitMenuMsg(), 7, 0), 0);
    EXPECT_EQ(sendText(*w, host, "second"), QStringList{"second"});
    EXPECT_EQ(w->menuBar()->style(), QApplication::style());
    EXPECT_FALSE(ctlMenuSkin::IsConverted(w->menuBar()->actions().first()));
}

} // namespace
