/*
 * Words the outcome of adding a batch of links and tells whether a path can be stored unchanged. A
 * failure takes precedence over refused files, since nothing was kept then.
 */
#include "LinkBatchReport.h"

#include <QFileInfo>

namespace {

// Enough lines to see what went wrong without a box taller than the screen.
constexpr int kListedRefusals = 15;

QString listed(const QStringList& refused) {
    // With 18 refused files this lists 15 and adds "... and 3 more".
    QStringList lines = refused.mid(0, kListedRefusals);
    if (refused.size() > kListedRefusals)
        lines << QStringLiteral("... and %1 more").arg(refused.size() - kListedRefusals);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QString LinkPathProblem(const QString& path) {
    if (path.contains(QChar(0)))
        return QStringLiteral("the path holds a NUL character");
    // A file name may really contain the replacement character; if a file exists under this very
    // text, the path was read correctly.
    if (path.contains(QChar(QChar::ReplacementCharacter)) && !QFileInfo::exists(path))
        return QStringLiteral("the file name is not valid UTF-8 and cannot be stored as it is");
    return {};
}

QString LinkBatchReport::message() const {
    if (cancelled || (failed() && failureShown))
        return {};
    if (failed()) {
        // Both texts go into one arg call, so a "%2" inside the file name is not taken for a place
        // marker.
        const QString what =
            failedFile.isEmpty()
                ? failure
                : QStringLiteral("\"%1\" could not be stored: %2").arg(failedFile, failure);
        return QStringLiteral("No link was added (0 of %1 files): %2\nNothing of this batch was "
                              "kept; correct the cause and add the files again.")
            .arg(total)
            .arg(what);
    }
    if (refused.isEmpty())
        return {};
    return QStringLiteral("%1 of %2 files were added. Not added:\n%3")
        .arg(added)
        .arg(total)
        .arg(listed(refused));
}
