/*
 * Tests how a handler joins and leaves a window's chain of procedures through its ChainLink. Each
 * LoggingHandler adds 1 to the result it gets from below, so a send over the window's own 0
 * returns the number of handlers it went through, and the log tells which ones and in what order.
 */
#include "TallybookTest.h"

#include "controls/msghook/ChainLink.h"
#include "controls/msghook/WindowMessage.h"
#include "controls/msghook/Windows.h"

#include <QStringList>
#include <QWidget>

#include <memory>

namespace {

// A handler that logs the messages it sees under its name and passes them on.
class LoggingHandler : public msghook::WindowProcedure {
public:
    LoggingHandler(const QString& name, QStringList* log) : m_name(name), m_log(log) {}
    intptr_t operator()(int32_t hWnd, uint32_t uMsg, intptr_t wParam, intptr_t lParam) override {
        *m_log << QStringLiteral("%1%2 %3").arg(m_name, link.Active() ? "" : "(idle)").arg(uMsg);
        return link.PassOn(hWnd, uMsg, wParam, lParam) + 1;
    }
    msghook::ChainLink link{this};

private:
    QString m_name;
    QStringList* m_log;
};

class ChainLinkTest : public TallybookTest {
protected:
    void SetUp() override {
        TallybookTest::SetUp();
        window = std::make_unique<QWidget>();
        hWnd = msghook::HandleOf(window.get());
        own = msghook::GetWindowProc(hWnd);
    }
    // 0x8001 is the 32769 seen in the logs.
    intptr_t send() { return msghook::SendMessage(hWnd, 0x8001, 0, 0); }

    // Members are destroyed from last to first, so the window goes while the handlers and their
    // log still exist.
    QStringList log;
    LoggingHandler a{"a", &log};
    LoggingHandler b{"b", &log};
    std::unique_ptr<QWidget> window;
    int32_t hWnd = 0;
    msghook::WindowProcedure* own = nullptr;
};

TEST_F(ChainLinkTest, InstalledTwiceItIsInTheChainOnce) {
    EXPECT_FALSE(a.link.Install(0)) << "no window";
    ASSERT_TRUE(a.link.Install(hWnd));
    ASSERT_TRUE(a.link.Install(hWnd));
    EXPECT_EQ(send(), 1) << "one pass through it, over the window's own 0";
    EXPECT_EQ(log, QStringList{"a 32769"});
    a.link.Remove(hWnd);
    EXPECT_EQ(msghook::GetWindowProc(hWnd), own);
    a.link.Remove(hWnd);
    EXPECT_EQ(msghook::GetWindowProc(hWnd), own) << "removing when out does nothing";
}

// With b on top, a turns idle instead of leaving: it still passes messages on and still adds its
// 1, so the send returns 2. Installing it again wakes it at its old place under b.
TEST_F(ChainLinkTest, RemovedFromBelowAnotherItStaysIdleUntilInstalledAgain) {
    a.link.Install(hWnd);
    b.link.Install(hWnd);
    a.link.Remove(hWnd);
    EXPECT_EQ(msghook::GetWindowProc(hWnd), &b) << "nothing cut out";
    EXPECT_TRUE(a.link.InChain());
    EXPECT_FALSE(a.link.Active());
    EXPECT_EQ(send(), 2);
    a.link.Install(hWnd);
    EXPECT_EQ(msghook::GetWindowProc(hWnd), &b) << "no second copy on top";
    EXPECT_TRUE(a.link.Active());
    // The upper one leaves from the top: the lower one is current again.
    b.link.Remove(hWnd);
    EXPECT_EQ(msghook::GetWindowProc(hWnd), &a);
    EXPECT_EQ(send(), 1);
    EXPECT_EQ(log, (QStringList{"b 32769", "a(idle) 32769", "a 32769"}));
    a.link.Remove(hWnd);
    EXPECT_EQ(msghook::GetWindowProc(hWnd), own);
}

// Message 2 is WM_DESTROY. Both handlers see it, the top one first, and are out of the chain
// afterwards.
TEST_F(ChainLinkTest, TheWindowGoingTakesTheLinksOut) {
    a.link.Install(hWnd);
    b.link.Install(hWnd);
    window.reset();
    EXPECT_FALSE(a.link.InChain());
    EXPECT_FALSE(b.link.InChain());
    EXPECT_EQ(log, (QStringList{"b 2", "a 2"}));
}

} // namespace
