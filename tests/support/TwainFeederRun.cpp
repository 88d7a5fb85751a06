/*
 * Scans a feeder's pages into one multipage file and reports whether the source opened, how many
 * pages were written and the last result. Hooks run after each written page and before the file is
 * ended.
 */
#include "TwainFeederRun.h"

#include "platform/twain/Eztwain.h"

FeederRunResult RunFeederToFile(const QString& path, int multipageKind, int hideUI,
                                const FeederRunHooks& hooks) {
    FeederRunResult run;
    if (TWAIN_OpenDefaultSource() != 1)
        return run;
    run.opened = true;
    TWAIN_SetMultiTransfer(1);
    TWAIN_SetHideUI(hideUI);
    TWAIN_SelectFeeder(1);
    TWAIN_EnableSource(nullptr);
    TWAIN_SetMultipageFormat(multipageKind);
    run.result = TWAIN_BeginMultipageFile(path);
    if (run.result == 0) {
        // Ends when no page comes or a write fails; a failed page is not counted.
        while (PageHandle page = TWAIN_Acquire(nullptr)) {
            run.result = TWAIN_DibWritePage(page.get());
            TWAIN_FreeNative(page);
            if (run.result != 0)
                break;
            ++run.pages;
            if (hooks.afterPage)
                hooks.afterPage(run.pages);
            TWAIN_State();
        }
        if (hooks.beforeEnd)
            hooks.beforeEnd();
        const int end = TWAIN_EndMultipageFile();
        // An earlier write error is kept, so a clean end cannot hide it.
        if (run.result == 0)
            run.result = end;
    }
    TWAIN_SetMultiTransfer(0);
    TWAIN_SetHideUI(0);
    TWAIN_SelectFeeder(0);
    TWAIN_CloseSource();
    TWAIN_DisableSource();
    TWAIN_CloseSource();
    TWAIN_CloseSourceManager(nullptr);
    return run;
}
