#include "CurrentUser.h"
#include "platform/core/GlobalsReset.h"

QString gUserName;
int16_t gUserRole = 0;
int16_t gCanAddFolders = 0;
int16_t gCanDeleteFolders = 0;

void ResetCurrentUserGlobals() {
    gUserName.clear();
    gUserRole = 0;
    gCanAddFolders = 0;
    gCanDeleteFolders = 0;
}
TALLYBOOK_REGISTER_GLOBALS_RESET(ResetCurrentUserGlobals);
