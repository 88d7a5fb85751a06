#include "PendingOutlookItem.h"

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
    // The intake may have named it by the base name alone.
    const QString baseName = AttachmentBaseName(attachmentName);
    QString place = QFileInfo(linkPath).path() + QLatin1Char('/');
    if (!attachmentName.isEmpty() && linkPath.endsWith(attachmentName))
        place = linkPath.left(linkPath.size() - attachmentName.size());
    else if (linkPath.endsWith(baseName))
        place = linkPath.left(linkPath.size() - baseName.size());
    const qsizetype cut = place.lastIndexOf(QLatin1Char('/'));
    const QString folder = place.left(cut + 1);
    const QString prefix = place.mid(cut + 1);
    const QString name = prefix + baseName;
    const QFileInfo base(name);
    const bool plain = base.completeBaseName().isEmpty() || base.suffix().isEmpty();
    const QString stem = plain ? name : base.completeBaseName();
    const QString suffix = plain ? QString() : QLatin1Char('.') + base.suffix();
    QString candidate = folder + name;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = folder + stem + QStringLiteral(" (%1)").arg(n) + suffix;
    return candidate;
}
