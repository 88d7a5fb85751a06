#pragma once

#include <QString>

#include <cstdint>
#include <memory>

// A mail item that the mail program handed over with a document, as the card
// writes it when the user confirms. The mail layer supplies the real one;
// failures raise AppError.
class IOutlookMailItem {
public:
    virtual ~IOutlookMailItem() = default;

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
    // What the intake reads: the mail's text as a whole (its default
    // value), its body, and its user properties (type 1 is text).
    virtual QString Text() const { return {}; }
    virtual QString Body() const { return {}; }
    virtual bool HasUserProperty(const QString& name) const { return false; }
    virtual void AddUserProperty(const QString& name, int type) {}
    virtual QString UserPropertyValue(const QString& name) const { return {}; }
};

// Source codes of a pending item.
enum : int16_t { kActSourceMail = 3, kActSourceAttachment = 4 };

// The pending item of the document being taken in: its source code (0 other
// roads, 1 shell watcher, 2 word processor, 3 mail, 4 attachment) and, for 3
// and 4, the mail item. The intake sets both; the card clears both when it
// closes.
extern int16_t gActSource;
extern std::shared_ptr<IOutlookMailItem> gActObject;

// The attachment's own file name: its last part after either separator,
// "attachment" when that is empty, "." or "..".
QString AttachmentBaseName(const QString& attachmentName);

// Where an attachment is written: at the place the intake chose for it (the
// link's path without the attachment's name at its end, or else the link's
// folder), under the attachment's own base name (no folder parts, no "." or
// ".."), with " (2)", " (3)" ... before the extension while that name is
// taken.
QString AttachmentTargetPath(const QString& linkPath, const QString& attachmentName);
