/*
 * Holds the one launcher the whole process shares. The desktop launcher is made on first use, also
 * after null was installed; there is no locking.
 */
#include "Launcher.h"

#include "DesktopLauncher.h"

namespace excel {

namespace {
std::unique_ptr<Launcher>& current() {
    static std::unique_ptr<Launcher> instance;
    return instance;
}
} // namespace

std::unique_ptr<Launcher> setLauncher(std::unique_ptr<Launcher> launcher) {
    auto previous = std::move(current());
    current() = std::move(launcher);
    return previous;
}

Launcher& launcher() {
    if (!current())
        current() = std::make_unique<DesktopLauncher>();
    return *current();
}

} // namespace excel
