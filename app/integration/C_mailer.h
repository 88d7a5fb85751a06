#pragma once

#include "mMAPI.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace office {
class MailSession;
class MailMessages;
} // namespace office

// Sends a document with the desktop's mail program: a new message with the
// file attached, opened in the mail client's compose window, where the user
// picks the recipients and sends or drops it. One object per send.
class C_mailer {
public:
    // The session and message to use (the shared ones of F_ACTIVEX); set
    // before the send.
    office::MailSession* MailSession = nullptr;
    office::MailMessages* MailMessages = nullptr;
    // Kept for the caller that names one; the desktop's mail program has no
    // profiles to choose from.
    QString Profile;
    bool DisplaySendDialog = false;

    // Signs on, composes the message with Attachment (a full path) attached,
    // the subject "Document " and the file's name, the text "Message", and
    // hands it to the mail program. A failure is told with "Error trying
    // communicate mailing program " and what went wrong.
    void SendToDefaultMailProgram(const QString& Attachment);

private:
    void AddRecipientsFromAddressBook();

    int32_t m_recipCount = 0;
    std::vector<MapiRecip> m_recips;
};
