/*
 * Turns messages sent to the main window into events of one clsWord object in two steps: the
 * window procedure answers at once, and a timer does the work later. HostProcedure passes each
 * message it gets to WordHostWindowProc, which starts a timer, binds an object or passes the
 * message down the chain. When a timer fires, WordTimerProc acts on the bound object.
 * SetWordObjPtr must come before the bind message, because binding reads the object from the
 * window's property. The handler, its chain link and the bound object live in one shared state;
 * the timers are children of the window.
 */
#include "MSwordSubClass.h"

#include "clsWord.h"

#include "controls/interproc/MessengerEndpoint.h"
#include "controls/msghook/ChainLink.h"
#include "controls/msghook/WindowProcedure.h"
#include "controls/msghook/Windows.h"

#include <QPointer>
#include <QTimer>
#include <QVariant>

namespace MSwordSubClass {

namespace {

// Wrapping the pointer in a QPointer makes the window property read as null once the clsWord
// object is destroyed, instead of dangling.
struct WordObjRef {
    QPointer<clsWord> word;
};

} // namespace
} // namespace MSwordSubClass

// The macro must stand at global scope and before the first use of the type in a QVariant, so the
// namespace is closed and reopened around it.
Q_DECLARE_METATYPE(MSwordSubClass::WordObjRef)

namespace MSwordSubClass {

namespace {

class HostProcedure : public msghook::WindowProcedure {
public:
    intptr_t operator()(int32_t hWnd, uint32_t uMsg, intptr_t wParam, intptr_t lParam) override {
        return WordHostWindowProc(hWnd, uMsg, wParam, lParam);
    }
};

// The link keeps the address of procedure, so procedure is declared first: it is built before the
// link and destroyed after it.
struct ModuleState {
    HostProcedure procedure;
    msghook::ChainLink link{&procedure};
    QPointer<clsWord> bound;
};

ModuleState& state() {
    static ModuleState s;
    return s;
}

QString timerName(int idEvent) {
    return QStringLiteral("WordTimer%1").arg(idEvent);
}

// Finds a stopped timer as well as a running one; null means an unknown window or a timer that was
// never set.
QTimer* findTimer(int32_t hWnd, int idEvent) {
    QObject* window = msghook::WindowFromHandle(hWnd);
    if (!window)
        return nullptr;
    return window->findChild<QTimer*>(timerName(idEvent), Qt::FindDirectChildrenOnly);
}

// The answer to a click the program cannot act on names why, below zero.
intptr_t refusalAnswer(clsWord::Refusal why) {
    return -static_cast<intptr_t>(why);
}

// A click no handler took (none is in the window's chain while no word
// processor is attached) is answered 0.
QString refusalText(intptr_t answer) {
    if (answer == kButtonTaken)
        return {};
    // Reverses refusalAnswer: an answer of -2 becomes the Refusal whose value is 2.
    return clsWord::RefusalText(answer < 0 ? static_cast<clsWord::Refusal>(-answer)
                                           : clsWord::Refusal::NotAttached);
}

// Plain messages other programs may send the main window.
const bool kAccepted = [] {
    // Registration is a side effect of initialising this constant, so no start-up code has to call
    // it.
    interproc::MessengerEndpoint::AcceptPlainMessage(kMsgDocListChanged);
    interproc::MessengerEndpoint::AcceptPlainMessage(kMsgButtonClicked, &refusalText);
    return true;
}();

} // namespace

intptr_t WordHostWindowProc(int32_t hWnd, uint32_t uMsg, intptr_t wParam, intptr_t lParam) {
    auto& s = state();
    // Called directly (message 1083 from Parent) it may not be in the chain.
    const bool acting = s.link.Active() || !s.link.InChain();
    if (!acting)
        return s.link.PassOn(hWnd, uMsg, wParam, lParam);
    switch (uMsg) {
    case kMsgDocListChanged:
        SetTimer(hWnd, TimerDocList);
        return 0;
    case kMsgButtonClicked: {
        const int timer = lParam == 1   ? TimerCard
                          : lParam == 2 ? TimerPdf
                          : lParam == 3 ? TimerScan
                                        : 0;
        if (!timer)
            return refusalAnswer(clsWord::Refusal::UnknownButton);
        // The sender learns at once whether the click will be acted on: one
        // the program cannot take is answered with the reason, never dropped.
        // The macro waits for this answer on the word processor's main
        // thread, so the answer never asks the word processor anything.
        const QPointer<clsWord> word = s.bound;
        // The click is offered before any timer starts, so a refused one leaves nothing pending.
        const clsWord::Refusal why =
            word ? word->TakeClick(static_cast<int16_t>(lParam),
                                   interproc::MessengerEndpoint::DeliveredText())
                 : clsWord::Refusal::NotAttached;
        if (why != clsWord::Refusal::None)
            return refusalAnswer(why);
        SetTimer(hWnd, timer);
        return kButtonTaken;
    }
    case kMsgBindObject:
        // The first object bound stays bound until it is destroyed; only then can another bind
        // message take effect.
        if (!s.bound)
            s.bound = WordObjectFromPointer(hWnd);
        return 0;
    default:
        return s.link.PassOn(hWnd, uMsg, wParam, lParam);
    }
}

// QTimer repeats until stopped. The event cases therefore stop their timer before firing, so an
// event that runs its own event loop cannot be started again by the same timer. The two waiting
// cases let it repeat until their condition is met.
void WordTimerProc(int32_t hWnd, int idEvent) {
    const QPointer<clsWord> word = state().bound;
    switch (idEvent) {
    case TimerDocList:
        KillTimer(hWnd, idEvent);
        if (word)
            word->FireEvent(2, QString());
        break;
    case TimerAttachPoll:
        if (word && word->SubClassWordApplication()) {
            KillTimer(hWnd, idEvent);
            // Attaching may have destroyed the object, so the guarded pointer is tested again
            // before it is used.
            if (!word)
                return;
            word->SubclassForm();
            word->FireEvent(2, QString());
            if (word)
                word->FireEvent(1, word->Version + QStringLiteral(" started and subclassed."));
        }
        break;
    case TimerCard:
    case TimerPdf:
    case TimerScan: {
        KillTimer(hWnd, idEvent);
        const QString which = idEvent == TimerCard  ? QStringLiteral("card")
                              : idEvent == TimerPdf ? QStringLiteral("pdf")
                                                    : QStringLiteral("scan");
        if (word)
            word->FireEvent(0, which);
        break;
    }
    case TimerWaitWindowGone:
        if (word && word->WordWindowExists())
            break;
        KillTimer(hWnd, idEvent);
        SetTimer(hWnd, TimerAttachPoll);
        break;
    default:
        break;
    }
}

clsWord* WordObjectFromPointer(int32_t hWnd) {
    QObject* window = msghook::WindowFromHandle(hWnd);
    if (!window)
        return nullptr;
    return window->property(kWordObjPtr).value<WordObjRef>().word.data();
}

// Only records the object on the window; BoundObject does not change until the bind message
// arrives.
void SetWordObjPtr(int32_t hWnd, clsWord* word) {
    if (QObject* window = msghook::WindowFromHandle(hWnd))
        window->setProperty(kWordObjPtr, QVariant::fromValue(WordObjRef{word}));
}

void SetTimer(int32_t hWnd, int idEvent, int ms) {
    QObject* window = msghook::WindowFromHandle(hWnd);
    if (!window)
        return;
    QTimer* timer = findTimer(hWnd, idEvent);
    if (!timer) {
        timer = new QTimer(window);
        timer->setObjectName(timerName(idEvent));
        // Connected only on creation, so restarting a timer does not make one timeout call
        // WordTimerProc twice.
        QObject::connect(timer, &QTimer::timeout, timer,
                         [hWnd, idEvent] { WordTimerProc(hWnd, idEvent); });
    }
    timer->start(ms);
}

void KillTimer(int32_t hWnd, int idEvent) {
    if (QTimer* timer = findTimer(hWnd, idEvent))
        timer->stop();
}

bool IsTimerRunning(int32_t hWnd, int idEvent) {
    const QTimer* timer = findTimer(hWnd, idEvent);
    return timer && timer->isActive();
}

void SubclassForm(int32_t hWnd) {
    // This test also protects the unchecked use of the window pointer below.
    if (!msghook::IsWindow(hWnd))
        return;
    state().link.Install(hWnd);
    msghook::WindowFromHandle(hWnd)->setProperty(kUserData, kUserDataMark);
}

void UnSubclassForm(int32_t hWnd) {
    state().link.Remove(hWnd);
}

bool IsInChain() {
    return state().link.InChain();
}

bool IsActive() {
    return state().link.Active();
}

clsWord* BoundObject() {
    return state().bound.data();
}

} // namespace MSwordSubClass
