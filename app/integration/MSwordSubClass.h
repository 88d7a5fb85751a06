#pragma once

#include <cstdint>

class clsWord;

// Receives the word processor's button messages on the main window: a
// handler in the window's chain that only starts a short timer, and the timer
// procedure that turns each message into an event of the one clsWord object.
// The same timers carry the attach poll and the wait for the word processor's
// window to close.
namespace MSwordSubClass {

constexpr uint32_t WM_USER = 1024;
// The list of open documents changed.
constexpr uint32_t kMsgDocListChanged = WM_USER + 56;
// A toolbar button was clicked; lParam 1 card, 2 PDF, 3 scan. Answered
// kButtonTaken, or below zero with the reason when the click cannot be acted
// on.
constexpr uint32_t kMsgButtonClicked = WM_USER + 57;
constexpr intptr_t kButtonTaken = 1;
// Binds the object named by the window's "WordObjPtr".
constexpr uint32_t kMsgBindObject = WM_USER + 59;
constexpr int kTimerMs = 50;
constexpr int kUserDataMark = 5233;
// The window property naming the clsWord object (a guarded pointer).
inline constexpr const char* kWordObjPtr = "WordObjPtr";
inline constexpr const char* kUserData = "UserData";

enum TimerId : int {
    TimerDocList = 1,
    TimerAttachPoll = 2,
    TimerCard = 3,
    TimerUnused = 4,
    TimerWaitWindowGone = 5,
    TimerPdf = 6,
    TimerScan = 7,
};

intptr_t WordHostWindowProc(int32_t hWnd, uint32_t uMsg, intptr_t wParam, intptr_t lParam);
void WordTimerProc(int32_t hWnd, int idEvent);
// The object recorded on the window; null when none is (any more).
clsWord* WordObjectFromPointer(int32_t hWnd);
void SetWordObjPtr(int32_t hWnd, clsWord* word);

// Timers on the window, one per identifier; setting a running one restarts it.
void SetTimer(int32_t hWnd, int idEvent, int ms = kTimerMs);
void KillTimer(int32_t hWnd, int idEvent);
bool IsTimerRunning(int32_t hWnd, int idEvent);

// Installs and removes the handler; never twice in the chain.
void SubclassForm(int32_t hWnd);
void UnSubclassForm(int32_t hWnd);
// In the chain, and acting on messages rather than passing them on.
bool IsInChain();
bool IsActive();
// The object bound by message 1083; null before.
clsWord* BoundObject();

} // namespace MSwordSubClass
