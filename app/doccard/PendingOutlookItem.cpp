#include "PendingOutlookItem.h"

#include "app/foundation/ShellRoutines.h"
#include "platform/core/GlobalsReset.h"

#include <QFileInfo>
#include <QRegularExpression>

int16_t gActSource = 0;
std::shared_ptr<IOutlookMailItem> gActObject;

namespace {

void ResetPendingOutlookItem() {
    gActSource = 0;
    gActObject.reset();
}

} // namespace
TALLYBOOK_REGISTER_GLOBALS_RESET(ResetPendingOutlookItem);

QString AttachmentTargetPath(const QString& linkPath, const QString& attachmentName) {
    // Mails name attachments as their senders like: either separator may
    // appear, and only the last part is a file name.
    const QStringList parts =
        attachmentName.split(QRegularExpression(QStringLiteral("[/\\\\]")), Qt::SkipEmptyParts);
    QString name = parts.isEmpty() ? QString() : parts.last().trimmed();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("attachment");
    QString folder = QFileInfo(linkPath).path();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QFileInfo base(name);
    const QString stem = base.completeBaseName().isEmpty() ? name : base.completeBaseName();
    const QString suffix = base.completeBaseName().isEmpty() || base.suffix().isEmpty()
                               ? QString()
                               : QLatin1Char('.') + base.suffix();
    QString candidate = folder + name;
    for (int n = 2; FileExists(candidate) || QFileInfo::exists(candidate); ++n)
        candidate = folder + stem + QStringLiteral(" (%1)").arg(n) + suffix;
    return candidate;
}
