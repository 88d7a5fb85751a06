#pragma once

#include <QEvent>

#include <cstdint>

namespace msghook {

// Message numbers the program's windows exchange; they keep the numbers
// other programs and macros send.
constexpr uint32_t WM_DESTROY = 2;
constexpr uint32_t WM_COPYDATA = 74;

// A numbered message delivered to a window through its chain of procedures.
// A window that handles messages itself overrides event() and sets result.
class WindowMessageEvent : public QEvent {
public:
    WindowMessageEvent(uint32_t message, intptr_t wParam, intptr_t lParam);
    static QEvent::Type EventType();

    uint32_t message;
    intptr_t wParam;
    intptr_t lParam;
    intptr_t result = 0;
};

// What WM_COPYDATA points its lParam at while the message is delivered.
struct CopyDataRecord {
    int32_t dwData = 0;
    // Bytes at lpData, without the terminating zero byte.
    uint32_t cbData = 0;
    const char* lpData = nullptr;
    // The sender's caption as it arrived with a message from another process;
    // null for a message sent inside this process.
    const QString* senderCaption = nullptr;
    // Set by a handler that took the text in, so that a sender whose message
    // nobody acted on can be told why.
    mutable bool takenIn = false;
};

} // namespace msghook
