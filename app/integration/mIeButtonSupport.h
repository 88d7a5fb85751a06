#pragma once

#include <QString>

#include <cstdint>
#include <functional>

// Receives the web browser button's document paths on the main window: a
// handler in the window's chain that takes the text of a WM_COPYDATA into the
// document intake and then passes the message on down the chain.
namespace mIeButtonSupport {

// The number of another program's "show the document's card": the main
// window's queue below takes those in, so this handler leaves them to it and
// one message gives one card.
inline constexpr int32_t kQueuedCardRequest = 1;

// Hands a path to the main window's intake (path, card alone, source code).
using DocPathIntake =
    std::function<void(const QString& path, bool StandAloneCard, int16_t ActSource)>;

// Where the handler hands what it takes in; none set: nothing is taken in.
void SetDocPathIntake(DocPathIntake intake);

intptr_t IeButtonWindowProc(int32_t hWnd, uint32_t uMsg, intptr_t wParam, intptr_t lParam);

// Installs and removes the handler; never twice in the chain.
void HookIeButtonMessages(int32_t hWnd);
void UnhookIeButtonMessages(int32_t hWnd);

// Hooked: in the chain and taking messages in.
bool IsHooked();
bool IsInChain();

// The text of a copy-data record: its bytes as UTF-8; false when they are
// not valid UTF-8.
bool DecodeCopyDataText(const char* data, uint32_t size, QString* text);

} // namespace mIeButtonSupport
