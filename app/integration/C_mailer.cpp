#include "C_mailer.h"

#include "app/foundation/ShellRoutines.h"
#include "platform/core/AppError.h"
#include "platform/office/MailMessages.h"
#include "platform/office/MailSession.h"
#include "platform/ui/MsgBox.h"

namespace {

// What a call on a mailer without its session or message raises.
void requireSet(const void* object) {
    if (!object)
        throw AppError(91, QStringLiteral("Object variable or With block variable not set"),
                       QStringLiteral("C_mailer"));
}

} // namespace

void C_mailer::SendToDefaultMailProgram(const QString& Attachment) {
    try {
        requireSet(MailSession);
        requireSet(MailMessages);
        MailSession->SignOn();
        if (MailSession->SessionID() == 0) {
            MsgBox(QStringLiteral("Error trying communicate mailing program "), vbOKOnly);
            return;
        }
        MailMessages->SessionID = MailSession->SessionID();
        MailMessages->Compose();
        const QString name = GetFileNameFromPath(Variant(Attachment));
        MailMessages->AttachmentName = name;
        MailMessages->AttachmentPathName = Attachment;
        AddRecipientsFromAddressBook();
        MailMessages->MsgSubject = QStringLiteral("Document ") + name;
        MailMessages->MsgNoteText = QStringLiteral("Message");
        MailMessages->Send(DisplaySendDialog);
        MailSession->SignOff();
    } catch (const AppError& e) {
        // The session stays signed on; the next send signs on over it.
        MsgBox(QStringLiteral("Error trying communicate mailing program ") + e.Description(),
               vbOKOnly);
    }
}

void C_mailer::AddRecipientsFromAddressBook() {
    try {
        // The result is not looked at: a cancelled choice leaves the list as
        // it was, and the message goes to the compose window without them.
        MapiChooseRecipients(MailSession->SessionID(), 0, QStringLiteral("caption"), 2,
                             QStringLiteral("Label"), m_recipCount, m_recips, 1, 0);
        for (int32_t i = 0; i < m_recipCount; ++i) {
            MailMessages->setRecipIndex(i);
            MailMessages->setRecipAddress(m_recips[size_t(i)].Address);
            MailMessages->setRecipDisplayName(m_recips[size_t(i)].Name);
        }
    } catch (const AppError& e) {
        MsgBox(e.Description(), vbOKOnly);
    }
}
