#include "WordFixture.h"

#include "app/integration/MSwordSubClass.h"
#include "controls/interproc/InterProc.h"
#include "controls/msghook/WindowProcedure.h"
#include "controls/msghook/Windows.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <functional>
#include <memory>
#include <optional>

namespace {

constexpr const char* kCaption = "Tallybook Word Receiver Test";

// The document the user works on: a file of the test's home.
QString& documentPath() {
    static QString path;
    return path;
}

// The word processor's macro: the sender with a numbered message and the
// document's path (by default the one the user works on), or its title, or
// (without a document) neither.
std::unique_ptr<QProcess> startMacro(int lParam, uint32_t message = 1081,
                                     const std::optional<QStringList>& document = {}) {
    auto sender = std::make_unique<QProcess>();
    sender->start(QStringLiteral(TALLYBOOK_SEND),
                  QStringList{"--message", QString::number(message), "--lparam",
                              QString::number(lParam), "--caption", kCaption} +
                      document.value_or(QStringList{documentPath()}));
    sender->waitForStarted();
    return sender;
}

// Waits while this process keeps serving its windows; the sender's output,
// or "refused: " and the reason it failed with.
QString finish(QProcess& sender) {
    while (sender.state() != QProcess::NotRunning && !sender.waitForFinished(10))
        QCoreApplication::processEvents();
    if (sender.exitCode() != 0)
        return QStringLiteral("refused: ") + QString::fromUtf8(sender.readAllStandardError())
                                                 .trimmed()
                                                 .split('\n')
                                                 .last()
                                                 .remove(QStringLiteral("tallybook-send: "));
    return QString::fromUtf8(sender.readAllStandardOutput()).trimmed();
}

// Two macros whose frames both wait at the endpoint before it reads either:
// they arrive back to back, well within the receiver's 50 ms.
QStringList twoMacrosAtOnce(int first, int second) {
    auto a = startMacro(first);
    auto b = startMacro(second);
    QThread::msleep(1500);
    return {finish(*a), finish(*b)};
}

// Another handler of the chain, as the web browser's receiver would be.
class OtherHandler : public msghook::WindowProcedure {
public:
    intptr_t operator()(int32_t hWnd, uint32_t uMsg, intptr_t wParam, intptr_t lParam) override {
        ++seen;
        return msghook::CallWindowProc(saved, hWnd, uMsg, wParam, lParam);
    }
    msghook::WindowProcedure* saved = nullptr;
    int seen = 0;
};

class WordReceiverTest : public WordFixture {
protected:
    void SetUp() override {
        WordFixture::SetUp();
        window->setWindowTitle(kCaption);
        documentPath() = home().path("docs/a.odt");
        QDir().mkpath(home().path("docs"));
        QFile file(documentPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        messenger.Start(window.get());
        ASSERT_TRUE(messenger.HasEndpoint());
        office->Start();
    }
    // The clicks act on an open document.
    void open() { office->state.documents = QStringList{documentPath()}; }
    static QString raised(int button) {
        return QStringLiteral("button:%1 ").arg(button) + documentPath();
    }
    void attach() { ASSERT_TRUE(word->SubClassWordApplication()); }
    void settle() {
        waitFor([] { return false; }, 300);
    }

    InterProc messenger;
};

TEST_F(WordReceiverTest, ButtonMessagesBecomeOneEventPerButton) {
    open();
    attach();
    const QString unknown = "refused: " + clsWord::RefusalText(clsWord::Refusal::UnknownButton);
    struct {
        const char* name;
        int first;
        int second;
        QStringList answers;
        QStringList events;
    } table[] = {
        {"the same button twice", 1, 1, {"1", "1"}, {raised(1)}},
        {"card and PDF", 1, 2, {"1", "1"}, {raised(1), raised(2)}},
        {"PDF and scan", 2, 3, {"1", "1"}, {raised(2), raised(3)}},
        {"an unknown button", 0, 4, {unknown, unknown}, {}},
    };
    for (const auto& row : table) {
        events.clear();
        EXPECT_EQ(twoMacrosAtOnce(row.first, row.second), row.answers) << row.name;
        settle();
        QStringList sorted = events;
        sorted.sort();
        EXPECT_EQ(sorted, row.events) << row.name;
    }
}

// A click the program cannot act on fails in the sender with the reason,
// and raises nothing; one it takes raises the document the macro named. The
// answer never waits for the word processor: the card needs only the named
// document, even when the word processor held was killed meanwhile.
TEST_F(WordReceiverTest, AClickIsAnsweredWithoutTheWordProcessorAndRefusedWithWhy) {
    const auto refused = [](clsWord::Refusal why) {
        return "refused: " + clsWord::RefusalText(why);
    };
    const QStringList path{documentPath()};
    struct {
        const char* name;
        std::function<void()> before;
        int button;
        QStringList document;
        QString answer;
        QStringList raised;
    } table[] = {
        {"never attached (the option is off)",
         [this] { open(); },
         1,
         path,
         refused(clsWord::Refusal::NotAttached),
         {}},
        {"a macro that names no document",
         [this] { attach(); },
         1,
         {},
         refused(clsWord::Refusal::NoDocument),
         {}},
        {"the card of an unsaved document, by its title",
         [this] { attach(); },
         1,
         {"--title", "Untitled 1"},
         refused(clsWord::Refusal::NotSaved),
         {}},
        {"the card of a document opened from the web, by its address",
         [this] { attach(); },
         1,
         {"https://example.org/Minutes.odt"},
         "1",
         {"button:1 https://example.org/Minutes.odt"}},
        {"the card of a document moved away while it was open",
         [this] { attach(); },
         1,
         {home().path("docs/moved away.odt")},
         refused(clsWord::Refusal::FileGone),
         {}},
        {"the card of a document whose path holds a character the program takes not",
         [this] { attach(); },
         1,
         {home().path("docs/What next?.odt")},
         refused(clsWord::Refusal::PathNotTaken),
         {}},
        {"the card after the word processor did not answer",
         [this] {
             open();
             attach();
             office->StopsAnswering();
         },
         1,
         path,
         "1",
         {raised(1)}},
        {"scan after the word processor did not answer",
         [this] {
             open();
             attach();
             office->StopsAnswering();
         },
         3,
         path,
         refused(clsWord::Refusal::NotAttached),
         {}},
        {"PDF, macro support missing",
         [this] {
             open();
             office->macroSupport = false;
             attach();
         },
         2,
         path,
         refused(clsWord::Refusal::NoMacros),
         {}},
        {"detached after the word processor quit",
         [this] {
             open();
             attach();
             office->Quit();
         },
         1,
         path,
         refused(clsWord::Refusal::NotAttached),
         {}},
        {"the card after the word processor was killed",
         [this] {
             open();
             attach();
             office->Kill();
         },
         1,
         path,
         "1",
         {raised(1)}},
        {"scan after the word processor was killed",
         [this] {
             open();
             attach();
             office->Kill();
         },
         3,
         path,
         refused(clsWord::Refusal::NotAttached),
         {}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        row.before();
        events.clear();
        auto macro = startMacro(row.button, 1081, row.document);
        EXPECT_EQ(finish(*macro), row.answer);
        settle();
        EXPECT_EQ(events.filter("button"), row.raised);
        word->UnSubclassWord();
        office->state.documents.clear();
        office->macroSupport = true;
        office->leftAlone = false;
        office->Start();
    }
}

// A word processor whose call ran out of time is let go without a call into
// it; its receiver stays, so the next click (the user asking again) brings
// the card, and the word processor is looked for again and attached.
TEST_F(WordReceiverTest, AWordProcessorThatDidNotAnswerIsAskedAgainByTheNextClick) {
    open();
    attach();
    office->StopsAnswering();
    EXPECT_FALSE(word->IsWordSubclassed());
    EXPECT_TRUE(MSwordSubClass::IsActive()) << "its clicks are still heard";
    settle();
    EXPECT_FALSE(word->IsWordSubclassed()) << "passed by until the user asks again";
    events.clear();
    auto macro = startMacro(1);
    EXPECT_EQ(finish(*macro), "1");
    settle();
    EXPECT_EQ(events.filter("button"), QStringList{raised(1)});
    EXPECT_GE(office->asksAgain, 1);
    EXPECT_TRUE(waitFor([&] { return word->IsWordSubclassed(); }));
}

// A click after the word processor's process was killed lets its objects go
// without a call into it, and the next one is attached.
TEST_F(WordReceiverTest, AClickAfterAKillLooksForTheNextWordProcessor) {
    open();
    attach();
    office->Kill();
    auto macro = startMacro(1);
    EXPECT_EQ(finish(*macro), "1");
    EXPECT_FALSE(word->IsWordSubclassed()) << "the dead one's objects are let go";
    // The card comes a moment after the answer.
    EXPECT_TRUE(waitFor([&] { return events.contains(raised(1)); }));
    office->Start();
    EXPECT_TRUE(waitFor([&] { return word->IsWordSubclassed(); }));
    events.clear();
    macro = startMacro(2);
    EXPECT_EQ(finish(*macro), "1");
    settle();
    EXPECT_EQ(events.filter("button"), QStringList{raised(2)});
}

TEST_F(WordReceiverTest, TheDocumentListMessageRaisesTheListEvent) {
    attach();
    auto macro = startMacro(0, 1080);
    EXPECT_EQ(finish(*macro), "0");
    settle();
    EXPECT_EQ(events, QStringList{"list"});
}

TEST_F(WordReceiverTest, OtherMessageNumbersAreNotDeliveredFromOutside) {
    attach();
    OtherHandler other;
    other.saved = msghook::SetWindowProc(hWnd, &other);
    auto macro = startMacro(1, 1082);
    EXPECT_EQ(finish(*macro), "0");
    EXPECT_EQ(other.seen, 0) << "the endpoint refused it";
    msghook::SetWindowProc(hWnd, other.saved);
}

TEST_F(WordReceiverTest, TheObjectIsBoundOnce) {
    EXPECT_EQ(MSwordSubClass::BoundObject(), word.get());
    clsWord second(office);
    MSwordSubClass::SetWordObjPtr(hWnd, &second);
    EXPECT_EQ(MSwordSubClass::WordHostWindowProc(hWnd, MSwordSubClass::kMsgBindObject, 0, 0), 0);
    EXPECT_EQ(MSwordSubClass::BoundObject(), word.get()) << "1083 binds once";
    MSwordSubClass::SetWordObjPtr(hWnd, word.get());
}

TEST_F(WordReceiverTest, RemovedFromAboveAnotherHandlerPutsThatOneBack) {
    OtherHandler other;
    other.saved = msghook::SetWindowProc(hWnd, &other);
    attach();
    EXPECT_NE(msghook::GetWindowProc(hWnd), &other);
    EXPECT_EQ(window->property(MSwordSubClass::kUserData).toInt(), 5233);
    word->UnSubclassWord();
    EXPECT_EQ(msghook::GetWindowProc(hWnd), &other);
    EXPECT_FALSE(MSwordSubClass::IsInChain());
    msghook::SetWindowProc(hWnd, other.saved);
}

TEST_F(WordReceiverTest, RemovedFromBelowStaysInactiveAndPassesEverything) {
    open();
    attach();
    OtherHandler other;
    other.saved = msghook::SetWindowProc(hWnd, &other);
    word->UnSubclassWord();
    EXPECT_EQ(msghook::GetWindowProc(hWnd), &other) << "nothing cut out";
    EXPECT_TRUE(MSwordSubClass::IsInChain());
    EXPECT_FALSE(MSwordSubClass::IsActive());

    events.clear();
    auto macro = startMacro(1);
    EXPECT_EQ(finish(*macro), "refused: " + clsWord::RefusalText(clsWord::Refusal::NotAttached));
    settle();
    EXPECT_TRUE(events.isEmpty()) << "inactive: passed on, unhandled";
    EXPECT_EQ(other.seen, 1);
    EXPECT_FALSE(MSwordSubClass::IsTimerRunning(hWnd, MSwordSubClass::TimerCard));

    office->Start();
    attach();
    EXPECT_TRUE(MSwordSubClass::IsActive());
    EXPECT_EQ(msghook::GetWindowProc(hWnd), &other) << "no second copy on top";
    events.clear();
    macro = startMacro(1);
    EXPECT_EQ(finish(*macro), "1");
    settle();
    EXPECT_EQ(events, QStringList{raised(1)});
    EXPECT_EQ(other.seen, 2);

    word->UnSubclassWord();
    msghook::SetWindowProc(hWnd, other.saved);
}

} // namespace
