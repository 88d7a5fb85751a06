/*
 * Defines the shared scan target, name and state, and empties them on a globals reset.
 */
#include "ScanHandover.h"

#include "platform/core/GlobalsReset.h"

LINK gScanLink;
QString gScanFileName;
int16_t gScanState = 0;

void ResetScanHandover() {
    gScanLink.Clear();
    gScanFileName.clear();
    gScanState = 0;
}
TALLYBOOK_REGISTER_GLOBALS_RESET(ResetScanHandover);
