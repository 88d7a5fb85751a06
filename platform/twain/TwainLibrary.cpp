/*
 * Keeps one scanning library and one dialog runner for the whole process in function-local
 * statics, which are built at first use and so do not depend on the order of static setup between
 * files.
 */
#include "TwainLibrary.h"

#include "SaneTwain.h"

#include <QDialog>

namespace twain {

namespace {
std::unique_ptr<TwainLibrary>& installed() {
    static std::unique_ptr<TwainLibrary> lib;
    return lib;
}

DialogRunner& runnerSlot() {
    static DialogRunner runner;
    return runner;
}
} // namespace

std::unique_ptr<TwainLibrary> setLibrary(std::unique_ptr<TwainLibrary> library) {
    std::unique_ptr<TwainLibrary> old = std::move(installed());
    installed() = std::move(library);
    return old;
}

TwainLibrary& library() {
    // Tested on each call, so after setLibrary(nullptr) the next use makes a new SaneTwain.
    if (!installed())
        installed() = std::make_unique<SaneTwain>();
    return *installed();
}

DialogRunner setDialogRunner(DialogRunner runner) {
    DialogRunner old = std::move(runnerSlot());
    runnerSlot() = std::move(runner);
    return old;
}

int runDialog(QDialog& dialog) {
    if (runnerSlot())
        return runnerSlot()(dialog);
    return dialog.exec();
}

} // namespace twain
