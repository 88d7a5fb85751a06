/*
 * Provides a private export folder and claims unused workbook names in it. The folder is checked
 * again for each claim, the wanted name is cleaned, and then numbered variants are tried until one
 * can be created. Failures are thrown as AppError.
 */
#include "ExportFolder.h"

#include "platform/core/AppError.h"
#include "platform/core/AppPaths.h"
#include "platform/desktop/RuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace excel {

namespace {

constexpr long kPathError = 75;

// Slashes and control characters become "_" and leading dots go, so "../a" becomes "_a" and stays
// inside the folder. The length is cut to 120, and an empty rest gets a fixed name.
QString safeStem(const QString& stem) {
    QString s;
    for (QChar c : stem)
        s += (c == QLatin1Char('/') || c.unicode() < 32) ? QLatin1Char('_') : c;
    while (s.startsWith(QLatin1Char('.')))
        s.remove(0, 1);
    s = s.trimmed().left(120);
    return s.isEmpty() ? QStringLiteral("Workbook") : s;
}

} // namespace

QString exportFolder() {
    const QString dir = AppPaths::home() + QStringLiteral("/export");
    // Workbooks are written under temporary names here first.
    if (const QString why = desktop::makePrivateFolder(dir); !why.isEmpty())
        throw AppError(kPathError,
                       QStringLiteral("The folder %1 cannot be used: %2.")
                           .arg(QDir::toNativeSeparators(dir), why),
                       QStringLiteral("ExportFolder"));
    return dir;
}

QString reserveExportFile(const QString& stem) {
    const QString dir = exportFolder();
    const QString base = safeStem(stem);
    QString lastError = QStringLiteral("every name is taken");
    for (int n = 1; n <= 10000; ++n) {
        const QString name = n == 1 ? base : QStringLiteral("%1 (%2)").arg(base).arg(n);
        const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".xlsx");
        QFile f(path);
        // NewOnly makes the test and the creation one step, so two writers cannot both get the
        // name.
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
        // If the file does not exist, the name was not the trouble, and further numbers would fail
        // alike.
        if (!f.exists()) {
            lastError = f.errorString();
            break;
        }
    }
    throw AppError(kPathError,
                   QStringLiteral("No new file can be made in %1: %2")
                       .arg(QDir::toNativeSeparators(dir), lastError),
                   QStringLiteral("ExportFolder"));
}

} // namespace excel
