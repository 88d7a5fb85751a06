/*
 * Builds one outgoing mail in memory and hands it to the desktop's mail launcher as command-line
 * arguments. Callers fill the fields and the recipient list, and Send looks up the program for the
 * session number, runs it and turns each failure into an AppError. Recipients are written through
 * one shared index, so the index is chosen before an address is set.
 */
#include "MailMessages.h"

#include "MailSession.h"

#include "platform/core/AppError.h"

namespace office {

namespace {

const QString kSource = QStringLiteral("MailMessages");

[[noreturn]] void raiseMail(long number, const QString& description) {
    throw AppError(number, description, kSource);
}

// The launcher's exit statuses as the user is told them.
void raiseExitStatus(int status) {
    struct Meaning {
        int status;
        long number;
        const char* description;
    };
    static const Meaning kMeanings[] = {
        {1, kMailErrFailure, "the mail launcher refused the message's arguments"},
        {2, kMailErrAttachmentNotFound, "the file to attach does not exist"},
        {3, kMailErrFailure, "no mail program was found on this desktop"},
        {4, kMailErrFailure, "the mail program could not open the message"},
        {5, kMailErrAttachmentOpenFailure, "the file to attach cannot be read"},
    };
    // raiseMail never returns, so the first matching row ends the search; a status with no row
    // falls through to the general failure, which quotes the number.
    for (const Meaning& m : kMeanings)
        if (m.status == status)
            raiseMail(m.number, QString::fromUtf8(m.description));
    raiseMail(kMailErrFailure,
              QStringLiteral("the mail launcher ended with status %1").arg(status));
}

} // namespace

void MailMessages::Compose() {
    MsgSubject.clear();
    MsgNoteText.clear();
    AttachmentName.clear();
    AttachmentPathName.clear();
    m_recipients.clear();
    m_recipIndex = 0;
}

void MailMessages::setRecipIndex(int32_t index) {
    // With two recipients, 0 and 1 select, 2 appends an empty one and selects it, and 3 raises.
    // Skipping ahead is refused, so the list has no gaps.
    if (index < 0 || index > RecipCount())
        raiseMail(kMailErrInvalidRecipients,
                  QStringLiteral("Recipient index %1 is out of range").arg(index));
    if (index == RecipCount())
        m_recipients.push_back({});
    m_recipIndex = index;
}

MailMessages::Recipient& MailMessages::current() {
    // After Compose the list is empty while the index is 0, so the first write creates the entry
    // that the index points at. The getters return an empty string instead and leave the list
    // alone.
    if (m_recipients.empty())
        m_recipients.push_back({});
    return m_recipients[size_t(m_recipIndex)];
}

void MailMessages::setRecipAddress(const QString& address) {
    current().address = address;
}

void MailMessages::setRecipDisplayName(const QString& name) {
    current().displayName = name;
}

QString MailMessages::RecipAddress() const {
    return m_recipients.empty() ? QString() : m_recipients[size_t(m_recipIndex)].address;
}

QString MailMessages::RecipDisplayName() const {
    return m_recipients.empty() ? QString() : m_recipients[size_t(m_recipIndex)].displayName;
}

QStringList MailMessages::SendArguments() const {
    // Texts go as UTF-8 whatever the locale; every value follows its option,
    // so none is read as an option or as a mailto address of its own.
    QStringList args{QStringLiteral("--utf8")};
    // An empty value drops its option too, so a recipient with only a display name adds nothing to
    // the arguments.
    const auto option = [&args](const char* name, const QString& value) {
        if (!value.isEmpty())
            args << QString::fromLatin1(name) << value;
    };
    option("--subject", MsgSubject);
    option("--body", MsgNoteText);
    option("--attach", AttachmentPathName);
    for (const Recipient& r : m_recipients)
        option("--to", r.address);
    return args;
}

void MailMessages::Send(bool) {
    const QString program = MailSession::ProgramOf(SessionID);
    if (program.isEmpty())
        raiseMail(kMailErrNoSession, QStringLiteral("The mail session is not signed on"));
    const std::optional<int> status = m_run(program, SendArguments());
    // No status means that the launcher did not run to its end, so this must be tested before the
    // status is read.
    if (!status)
        raiseMail(kMailErrFailure,
                  QStringLiteral("the mail launcher %1 could not be run").arg(program));
    if (*status != 0)
        raiseExitStatus(*status);
}

} // namespace office
