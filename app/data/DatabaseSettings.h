#pragma once

#include "app/foundation/RegistrySettings.h"

#include <cstdint>

// Settings that name a folder of a database by its number (the watch
// folder, the quick-scan folder, the folder shown last). Each is kept with
// the name of the database it was chosen in, and for every database apart,
// so that after a switch a number chosen in one database never names a
// folder of the other, and a switch back finds the one chosen there.
class DatabaseSettings {
public:
    // Where a setting is kept: its hive, key and value.
    struct Setting {
        HKEY hive;
        const char* key;
        const char* value;
    };
    static const Setting kWatchFolder;     // "AutoFolder"
    static const Setting kQuickScanFolder; // "ScanDefaultLogicalFolder"

    // The folder chosen in the database in use; 0 when none was. A value
    // stored without the name of its database (by an older build, or by
    // hand) is taken as chosen in the database in use, and kept so.
    static int32_t Folder(const Setting& setting);
    // Keeps the folder for the database in use; false after an error box.
    static bool SetFolder(const Setting& setting, int32_t folderId);
};
