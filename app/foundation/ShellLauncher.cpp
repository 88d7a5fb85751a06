/*
 * Keeps one launcher for the whole process in a function-local static, makes a
 * DesktopShellLauncher when none is set at a request, and hands a replaced launcher back to its
 * replacer.
 */
#include "ShellLauncher.h"

#include "DesktopShellLauncher.h"

namespace {
std::unique_ptr<ShellLauncher>& current() {
    static std::unique_ptr<ShellLauncher> launcher;
    return launcher;
}
} // namespace

std::unique_ptr<ShellLauncher> setShellLauncher(std::unique_ptr<ShellLauncher> launcher) {
    std::unique_ptr<ShellLauncher> previous = std::move(current());
    current() = std::move(launcher);
    return previous;
}

ShellLauncher& shellLauncher() {
    if (!current())
        current() = std::make_unique<DesktopShellLauncher>();
    return *current();
}
