/*
 * Hands URLs, programs and the choice of an application to the desktop, and reports failed starts
 * in the log as well as by the return value.
 */
#include "DesktopShellLauncher.h"

#include "FoundationLog.h"
#include "OpenWithChooser.h"

#include <QDesktopServices>
#include <QProcess>

bool DesktopShellLauncher::openUrl(const QUrl& url) {
    if (QDesktopServices::openUrl(url))
        return true;
    qCWarning(lcFoundation) << "the desktop could not open" << url.toDisplayString();
    return false;
}

bool DesktopShellLauncher::startProgram(const QString& program, const QStringList& arguments) {
    // The program runs detached, so true means that it started, not that it finished or succeeded.
    if (QProcess::startDetached(program, arguments))
        return true;
    qCWarning(lcFoundation) << "could not start" << program << arguments;
    return false;
}

int DesktopShellLauncher::chooseApplication(const QString& path, const QList<DesktopApp>& apps) {
    OpenWithChooser chooser(path, apps);
    return chooser.exec() == QDialog::Accepted ? chooser.chosenIndex() : -1;
}

DesktopApps DesktopShellLauncher::desktopApps() {
    return DesktopApps::fromEnvironment();
}
