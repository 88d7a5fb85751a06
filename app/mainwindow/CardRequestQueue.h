#pragma once

#include "platform/office/MailItem.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

// Documents that reached the program while a card was open: each gets its
// card in turn once the open one closes, oldest first. Bounded, since
// senders are outside the program; one path from one road waits once.
class CardRequestQueue {
public:
    struct Request {
        QString path;
        bool standAlone = false;
        int16_t source = 0;
        std::shared_ptr<office::IMailItem> mailItem;
    };
    static constexpr std::size_t kMaxWaiting = 100;

    enum class Admission { Queued, WaitsAlready, Full };
    Admission Append(Request request);
    std::optional<Request> TakeNext();
    std::size_t Count() const { return m_waiting.size(); }

private:
    std::deque<Request> m_waiting;
};
