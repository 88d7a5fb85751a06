#pragma once

#include "platform/office/MailItem.h"

#include <QString>

#include <cstdint>
#include <memory>

// A mail item that the mail program handed over with a document, as the card
// writes it when the user confirms.
using IOutlookMailItem = office::IMailItem;

// Source codes of a pending item.
enum : int16_t { kActSourceMail = 3, kActSourceAttachment = 4 };

// The pending item of the document being taken in: its source code (0 other
// roads, 1 shell watcher, 2 word processor, 3 mail, 4 attachment) and, for 3
// and 4, the mail item. The intake sets both; the card clears both when it
// closes.
extern int16_t gActSource;
extern std::shared_ptr<IOutlookMailItem> gActObject;

// The attachment's own file name: its last part after either separator,
// without control or format characters, at most 255 bytes (a short extension
// kept), "attachment" when that is empty, "." or "..".
QString AttachmentBaseName(const QString& attachmentName);

// Where an attachment is written: at the place the intake chose for it (the
// link's path without the attachment's name at its end) under the
// attachment's own base name, or else under the file name the link's path
// ends in, made safe the same way; the whole name cut to 255 bytes keeping
// its extension, with " (2)", " (3)" ... before the extension while that name
// is taken.
QString AttachmentTargetPath(const QString& linkPath, const QString& attachmentName);
