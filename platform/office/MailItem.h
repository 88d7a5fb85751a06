#pragma once

#include <QString>

// One mail as the mail program hands it over: a mail window's current item.
// Failures raise AppError.
namespace office {

// The item class of a mail; other windows (contacts, appointments) show
// items of other classes.
constexpr int kOlMail = 43;
// The format of SaveAs that writes the mail program's own file.
constexpr int kOlMsg = 3;

class IMailItem {
public:
    virtual ~IMailItem() = default;

    virtual int Class() const { return kOlMail; }

    // Raises an error when the item has no user property of that name.
    virtual void SetUserProperty(const QString& name, const QString& value) = 0;
    // Keeps the item in the mail program.
    virtual void Save() = 0;
    // Writes the whole mail to a file; format 3 is the mail program's own.
    virtual void SaveAs(const QString& path, int format) = 0;
    virtual int AttachmentCount() const = 0;
    // The attachment's file name as the mail names it (from 1).
    virtual QString AttachmentFileName(int index) const = 0;
    virtual void AttachmentSaveAsFile(int index, const QString& path) = 0;
    // The item's default value (a mail's subject), its body, and its user
    // properties (type 1 is text).
    virtual QString Text() const { return {}; }
    virtual QString Body() const { return {}; }
    virtual bool HasUserProperty(const QString& name) const { return false; }
    virtual void AddUserProperty(const QString& name, int type) {}
    virtual QString UserPropertyValue(const QString& name) const { return {}; }
};

} // namespace office
