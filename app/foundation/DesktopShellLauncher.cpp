#include "DesktopShellLauncher.h"

#include "OpenWithChooser.h"

#include <QDesktopServices>
#include <QProcess>

bool DesktopShellLauncher::openUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

bool DesktopShellLauncher::startProgram(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

int DesktopShellLauncher::chooseApplication(const QString& path, const QList<DesktopApp>& apps) {
    OpenWithChooser chooser(path, apps);
    return chooser.exec() == QDialog::Accepted ? chooser.chosenIndex() : -1;
}

DesktopApps DesktopShellLauncher::desktopApps() {
    return DesktopApps::fromEnvironment();
}
