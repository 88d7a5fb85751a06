#include "PendingOutlookItem.h"

#include "platform/core/FileNames.h"
#include "platform/core/GlobalsReset.h"
#include "platform/office/MimeMailItem.h"

#include <QFileInfo>

int16_t gActSource = 0;
std::shared_ptr<IOutlookMailItem> gActObject;

namespace {

void ResetPendingOutlookItem() {
    gActSource = 0;
    gActObject.reset();
}

} // namespace
TALLYBOOK_REGISTER_GLOBALS_RESET(ResetPendingOutlookItem);

QString AttachmentBaseName(const QString& attachmentName) {
    // Mails name attachments as their senders like: one rule makes every
    // such name a safe file name.
    return office::MimeMailItem::SafeFileName(attachmentName);
}

QString AttachmentTargetPath(const QString& linkPath, const QString& attachmentName) {
    // The intake names the file after the attachment: what stands before
    // that name is the place it chose (a folder, perhaps a name prefix).
    // The intake may have named it by the base name alone, or cut the name
    // to fit; a name the user typed on the card is kept.
    const QString baseName = AttachmentBaseName(attachmentName);
    QString place;
    QString own = baseName;
    if (!attachmentName.isEmpty() && linkPath.endsWith(attachmentName))
        place = linkPath.left(linkPath.size() - attachmentName.size());
    else if (linkPath.endsWith(baseName))
        place = linkPath.left(linkPath.size() - baseName.size());
    else {
        const QFileInfo link(linkPath);
        place = link.path() + QLatin1Char('/');
        own = AttachmentBaseName(link.fileName());
    }
    const qsizetype cut = place.lastIndexOf(QLatin1Char('/'));
    const QString folder = place.left(cut + 1);
    const QString name = filenames::FitFileName(place.mid(cut + 1) + own);
    QString candidate = folder + name;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = folder + filenames::NumberedFileName(name, n);
    return candidate;
}
