/*
 * Prepares the gsettings calls for a new wallpaper without running them; the caller starts them.
 * Both the program and the background schema must be found first, or the list stays empty.
 */
#include "DesktopWallpaper.h"

#include "DesktopLog.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace desktop {

namespace {

const QString kSchema = QStringLiteral("org.gnome.desktop.background");

QString gsettingsProgram() {
    return QStandardPaths::findExecutable(QStringLiteral("gsettings"));
}

} // namespace

bool HasGnomeBackgroundSettings() {
    if (gsettingsProgram().isEmpty())
        return false;
    const QString schemaFile =
        QStringLiteral("glib-2.0/schemas/") + kSchema + QStringLiteral(".gschema.xml");
    return !QStandardPaths::locate(QStandardPaths::GenericDataLocation, schemaFile).isEmpty();
}

QList<ProgramCall> WallpaperCalls(const QString& imagePath) {
    if (!HasGnomeBackgroundSettings()) {
        qCInfo(lcDesktop) << "no background settings on this desktop";
        return {};
    }
    const QString program = gsettingsProgram();
    // The setting is read by other processes, so a path relative to our working directory must be
    // made absolute before it becomes a file URI.
    const QString uri = QUrl::fromLocalFile(QFileInfo(imagePath).absoluteFilePath()).toString();
    QList<ProgramCall> calls;
    for (const char* key : {"picture-uri", "picture-uri-dark"})
        calls << ProgramCall{program,
                             {QStringLiteral("set"), kSchema, QString::fromLatin1(key), uri}};
    return calls;
}

} // namespace desktop
