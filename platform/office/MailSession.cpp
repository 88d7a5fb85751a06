/*
 * Hands out session numbers and maps each to the launcher's path in a table shared by the process.
 * SignOn adds an entry, ProgramOf reads it, and SignOff or the destructor removes it.
 */
#include "MailSession.h"

#include "platform/core/AppError.h"

#include <QHash>
#include <QStandardPaths>

namespace office {

namespace {

QHash<int32_t, QString>& sessions() {
    static QHash<int32_t, QString> table;
    return table;
}

} // namespace

MailSession::~MailSession() {
    SignOff();
}

void MailSession::SignOn() {
    if (m_sessionId != 0 && !ProgramOf(m_sessionId).isEmpty())
        return;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (program.isEmpty())
        throw AppError(kMailErrLoginFailure,
                       QStringLiteral("xdg-email was not found: install xdg-utils to send mail "
                                      "with the desktop's mail program"),
                       QStringLiteral("MailSession"));
    // Numbers count up from 1 and are not reused after a sign-off, which leaves 0 to mean signed
    // off.
    static int32_t lastId = 0;
    m_sessionId = ++lastId;
    sessions().insert(m_sessionId, program);
}

void MailSession::SignOff() {
    if (m_sessionId != 0)
        sessions().remove(m_sessionId);
    m_sessionId = 0;
}

QString MailSession::ProgramOf(int32_t sessionId) {
    // An unknown number yields an empty string, which callers take as not signed on.
    return sessions().value(sessionId);
}

} // namespace office
