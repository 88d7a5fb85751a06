#include "WatchFolder.h"
#include "platform/core/GlobalsReset.h"

int32_t gWatchFolderId = 0;
Variant gWatchFolderNodeIndex;
int16_t gWatchFolderFound = 0;

void ResetWatchFolderGlobals() {
    gWatchFolderId = 0;
    gWatchFolderNodeIndex = Variant();
    gWatchFolderFound = 0;
}
TALLYBOOK_REGISTER_GLOBALS_RESET(ResetWatchFolderGlobals);
