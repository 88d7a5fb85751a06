#pragma once

#include <QString>

// The user properties of mails, kept by the program because the mail program
// keeps none for it: one owner-only file under the program's home, a value per
// Message-ID and property name, rewritten whole on every change.
namespace office {

class MailPropertyStore {
public:
    // The file under the program's home.
    MailPropertyStore();
    explicit MailPropertyStore(QString path);

    // Empty when the mail or the property has no value.
    QString Value(const QString& messageId, const QString& name) const;
    bool Has(const QString& messageId, const QString& name) const;
    // Throws AppError when the file cannot be written; nothing changes then.
    void SetValue(const QString& messageId, const QString& name, const QString& value);

    const QString& Path() const { return m_path; }

private:
    QString m_path;
};

} // namespace office
