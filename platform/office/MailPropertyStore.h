#pragma once

#include <QString>

#include <optional>

// The user properties of mails, kept by the program because the mail program
// keeps none for it: one owner-only file under the program's home, a value per
// mail (named by its key) and property name, rewritten whole on every change.
namespace office {

class MailPropertyStore {
public:
    // The file under the program's home.
    MailPropertyStore();
    explicit MailPropertyStore(QString path);

    // The stored value; none when the mail or the property has none. One
    // read of the file.
    std::optional<QString> Find(const QString& mail, const QString& name) const;
    // Throws AppError when the file cannot be written; nothing changes then.
    void SetValue(const QString& mail, const QString& name, const QString& value);

    const QString& Path() const { return m_path; }

private:
    QString m_path;
};

} // namespace office
