/*
 * Makes the one folder level scanbuffer when no folder is there, and hands back its path.
 */
#include "ScanBufferFolder.h"

#include "AppError.h"

#include <QDir>
#include <QFileInfo>

QString CreateScanBufferFolder(const QString& folder) {
    QString path = folder;
    // An empty folder gets no slash, so the path stays relative.
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    path += QStringLiteral("scanbuffer");
    if (!QFileInfo(path).isDir() && !QDir().mkdir(path))
        throw AppError(75, QStringLiteral("Path/File access error"),
                       QStringLiteral("CreateScanBufferFolder"));
    return path;
}
