#include "WatchFolder.h"

#include "app/data/DatabaseSession.h"
#include "app/data/DatabaseSettings.h"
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

namespace {

// The watch folder of the database the session moved to: the folder chosen
// there, or none; the tree marks it when it is loaded next.
void takeWatchFolderOfSession() {
    gWatchFolderId = DatabaseSettings::Folder(DatabaseSettings::kWatchFolder);
    gWatchFolderNodeIndex = Variant();
    gWatchFolderFound = 0;
}

} // namespace
TALLYBOOK_SESSION_HOLDER(takeWatchFolderOfSession);
