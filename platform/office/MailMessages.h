#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace office {

// Runs a program with an argument list (never through a shell) and gives
// its exit status; none when it could not be run to its end.
using ProgramRunner =
    std::function<std::optional<int>(const QString& program, const QStringList& arguments)>;

// One message at a time, handed to the mail program of a signed-on session:
// one attachment, recipients by index, a subject and a body text.
class MailMessages {
public:
    explicit MailMessages(ProgramRunner runner) : m_run(std::move(runner)) {}

    int32_t SessionID = 0;
    QString MsgSubject;
    QString MsgNoteText;
    // The attachment's name in the message. The mail client names an
    // attachment after its file, so this is kept but not handed over.
    QString AttachmentName;
    QString AttachmentPathName;

    // Starts a new message: no attachment, no recipients, no texts.
    void Compose();

    // Selects recipient i; the index one past the last adds a recipient.
    void setRecipIndex(int32_t index);
    int32_t RecipIndex() const { return m_recipIndex; }
    int32_t RecipCount() const { return int32_t(m_recipients.size()); }
    void setRecipAddress(const QString& address);
    void setRecipDisplayName(const QString& name);
    QString RecipAddress() const;
    QString RecipDisplayName() const;

    // Opens the message in the mail program's compose window, where the
    // user edits, sends or drops it. The desktop has no way to send without
    // that window, so dialog false opens it all the same. Raises the mail
    // layer's errors: no session, or the launcher's exit status described.
    void Send(bool dialog);

    // The launcher's arguments for the message as it stands.
    QStringList SendArguments() const;

private:
    struct Recipient {
        QString address;
        QString displayName;
    };
    Recipient& current();

    ProgramRunner m_run;
    std::vector<Recipient> m_recipients;
    int32_t m_recipIndex = 0;
};

} // namespace office
