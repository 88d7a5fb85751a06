/*
 * Keeps one process-wide launcher, creating a SystemLauncher on demand when none is installed.
 */
#include "Launcher.h"

#include "SystemLauncher.h"

namespace desktop {

namespace {
std::unique_ptr<Launcher>& current() {
    static std::unique_ptr<Launcher> instance;
    return instance;
}
} // namespace

std::unique_ptr<Launcher> setLauncher(std::unique_ptr<Launcher> launcher) {
    std::unique_ptr<Launcher> previous = std::move(current());
    current() = std::move(launcher);
    return previous;
}

// The reference dangles once setLauncher has swapped this launcher out and it is destroyed.
Launcher& launcher() {
    if (!current())
        current() = std::make_unique<SystemLauncher>();
    return *current();
}

} // namespace desktop
