#pragma once

#include "Launcher.h"

namespace desktop {

// The desktop's launcher: xdg-open through Qt, detached processes, and our
// own "Open With" chooser.
class SystemLauncher : public Launcher {
public:
    bool openUrl(const QUrl& url) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;
    std::optional<int> runProgram(const QString& program, const QStringList& arguments) override;
    ProgramOutcome runToEnd(const QString& program, const QStringList& arguments, int limitMs,
                            const std::function<bool()>& stopAsked) override;
    int chooseApplication(const QString& path, const QList<DesktopApp>& apps) override;
    DesktopApps desktopApps() override;
};

} // namespace desktop
