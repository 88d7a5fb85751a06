// Every owner of program globals registers its reset: one call puts them all
// back, with no list of resets for a fixture to remember.
#include "platform/core/GlobalsReset.h"
#include "app/data/ConfigTable.h"
#include "app/data/ConnectionGlobals.h"
#include "app/docmodel/F_FILE_DLG.h"
#include "app/docmodel/WatchFolder.h"
#include "app/foundation/F_SysActiveTaskEnum.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/Module1.h"
#include "app/foundation/OpenArgs.h"
#include "app/foundation/SystemHelpers.h"
#include "app/foundation/frmAbout_E.h"
#include "app/mainwindow/UsersPort.h"
#include "app/users/CurrentUser.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each row pairs a change to one global with a check for its start value. The loops stay apart so
// that all globals are changed at the same moment and a single resetAll has to restore them
// together. A new global belongs in this table with both functions.
TEST(GlobalsResetTest, OneCallPutsEveryOwnersGlobalsBack) {
    struct Global {
        const char* name;
        std::function<void()> change;
        // Compares with the value the global has at program start, which is not zero or empty for
        // each of them.
        std::function<bool()> atStart;
    };
    const Global globalsTable[] = {
        {"gOpenArgs",
         [] {
             // Queued through QueueOpenArg as a real caller would do it, so the reset has to empty
             // a queue that was filled the normal way.
             auto item = std::make_shared<clsOpenArgItem>();
             item->form_name = QStringLiteral("F_FOLDER");
             QueueOpenArg(item);
         },
         [] { return gOpenArgs.isEmpty(); }},
        {"gUserName", [] { gUserName = "ann"; }, [] { return gUserName.isEmpty(); }},
        {"gUserRole", [] { gUserRole = 1; }, [] { return gUserRole == 0; }},
        {"gDbPath", [] { gDbPath = "/tmp/x.db"; }, [] { return gDbPath.isEmpty(); }},
        {"gCharPrefix", [] { gCharPrefix = "N"; }, [] { return gCharPrefix.isEmpty(); }},
        {"gWatchFolderId", [] { gWatchFolderId = 7; }, [] { return gWatchFolderId == 0; }},
        {"gSelectedFiles",
         [] {
             // The start value is a list holding one empty string, not an empty list, so the check
             // compares with exactly that.
             gSelectedFiles = {"a", "b"};
         },
         [] { return gSelectedFiles == std::vector<QString>{QString()}; }},
        {"gTaskRowCounter", [] { gTaskRowCounter = 3; }, [] { return gTaskRowCounter == 0; }},
        {"gDialogText", [] { gDialogText = "hello"; }, [] { return gDialogText.isEmpty(); }},
        {"gVersionText", [] { gVersionText = "1.0"; }, [] { return gVersionText.isEmpty(); }},
        {"gLanguage", [] { gLanguage = 2; }, [] { return gLanguage == 0; }},
        {"gWindowsUserName", [] { gWindowsUserName = Variant(QStringLiteral("ann")); },
         [] { return gWindowsUserName.isEmpty(); }},
        {"gLoggedIn", [] { gLoggedIn = -1; }, [] { return gLoggedIn == 0; }},
    };
    for (const Global& g : globalsTable)
        g.change();
    // Proves that each change took effect. Otherwise a row whose change does nothing would pass
    // the last loop without any reset.
    for (const Global& g : globalsTable)
        ASSERT_FALSE(g.atStart()) << g.name << " did not change";
    globals::resetAll();
    for (const Global& g : globalsTable)
        EXPECT_TRUE(g.atStart()) << g.name;
}

} // namespace
