/*
 * Hands a local path to the desktop as a file URL.
 */
#include "DesktopLauncher.h"

#include <QDesktopServices>
#include <QUrl>

namespace excel {

bool DesktopLauncher::open(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace excel
