/*
 * Holds the dialog boxes' shared text, direction and answer, and registers the function that
 * clears them.
 */
#include "OpenArgs.h"
#include "platform/core/GlobalsReset.h"

QString gDialogText;
int16_t gDialogRightToLeft = 0;
int32_t gDialogResult = 0;

void ResetDialogGlobals() {
    gDialogText.clear();
    gDialogRightToLeft = 0;
    gDialogResult = 0;
}
TALLYBOOK_REGISTER_GLOBALS_RESET(ResetDialogGlobals);
