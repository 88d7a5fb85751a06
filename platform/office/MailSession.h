#pragma once

#include <QString>

#include <cstdint>

// The mail session: the desktop's mail program is reached through xdg-email
// (xdg-utils), which opens the user's mail client with a new message.
namespace office {

// Error numbers of the mail layer, as the program traps them.
constexpr long kMailErrFailure = 32002;
constexpr long kMailErrLoginFailure = 32003;
constexpr long kMailErrAttachmentNotFound = 32011;
constexpr long kMailErrAttachmentOpenFailure = 32012;
constexpr long kMailErrInvalidRecipients = 32025;
constexpr long kMailErrNoSession = 32053;

class MailSession {
public:
    MailSession() = default;
    ~MailSession();
    MailSession(const MailSession&) = delete;
    MailSession& operator=(const MailSession&) = delete;

    // Finds xdg-email on the PATH; raises kMailErrLoginFailure when there is
    // none. Signing on again keeps the session.
    void SignOn();
    void SignOff();
    // Non-zero while signed on.
    int32_t SessionID() const { return m_sessionId; }

    // The mail launcher of a signed-on session; empty for any other number.
    static QString ProgramOf(int32_t sessionId);

private:
    int32_t m_sessionId = 0;
};

} // namespace office
