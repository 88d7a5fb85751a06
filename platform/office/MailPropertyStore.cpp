/*
 * Keeps mail properties in a JSON file shaped as an object of mails, each holding an object of
 * names and values. Nothing is cached: a lookup reads the file afresh, and a change reads it,
 * alters one value and writes it all back.
 */
#include "MailPropertyStore.h"

#include "platform/core/AppError.h"
#include "platform/core/AppPaths.h"
#include "platform/registry/SecureFile.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMailProperties, "tallybook.office.mail", QtWarningMsg)

namespace office {

namespace {

QJsonObject readAll(const QString& path) {
    QFile file(path);
    // A file that cannot be opened, such as one not created yet, counts as empty and is not
    // logged.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        qCWarning(lcMailProperties)
            << "mail properties unreadable, starting empty:" << path << error.errorString();
        return {};
    }
    return doc.object();
}

} // namespace

MailPropertyStore::MailPropertyStore()
    : m_path(AppPaths::home() + QStringLiteral("/mail-properties.json")) {}

MailPropertyStore::MailPropertyStore(QString path) : m_path(std::move(path)) {}

std::optional<QString> MailPropertyStore::Find(const QString& mail, const QString& name) const {
    // An unknown mail gives an empty object here, so it ends in the same "none" as an unknown
    // property. A stored empty string is still a value.
    const QJsonObject values = readAll(m_path).value(mail).toObject();
    const auto it = values.constFind(name);
    if (it == values.constEnd())
        return std::nullopt;
    return it->toString();
}

void MailPropertyStore::SetValue(const QString& mail, const QString& name, const QString& value) {
    QJsonObject all = readAll(m_path);
    QJsonObject values = all.value(mail).toObject();
    values.insert(name, value);
    // The inner object is a copy, so it has to be put back under its mail or the change would be
    // lost.
    all.insert(mail, values);
    if (!securefile::writeAtomically(m_path, QJsonDocument(all).toJson(QJsonDocument::Compact)))
        throw AppError(75, QStringLiteral("Cannot write the mail properties file %1").arg(m_path),
                       QStringLiteral("MailPropertyStore.SetValue"));
}

} // namespace office
