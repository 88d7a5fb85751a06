/*
 * Builds the event carrying a numbered message.
 */
#include "WindowMessage.h"

namespace msghook {

WindowMessageEvent::WindowMessageEvent(uint32_t message_, intptr_t wParam_, intptr_t lParam_)
    : QEvent(EventType()), message(message_), wParam(wParam_), lParam(lParam_) {}

QEvent::Type WindowMessageEvent::EventType() {
    // Registered on the first call only, so all events share one type.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

} // namespace msghook
