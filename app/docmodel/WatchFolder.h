#pragma once

#include "platform/core/Variant.h"

#include <cstdint>

// The watch folder as the main window's folder tree marks it. The session
// takes the id from its database's settings; the folder tree reports where
// it put the folder's node.

// FOLDER_ID of the watch folder; 0 when none is set.
extern int32_t gWatchFolderId;
// Index of the watch folder's node in the main window's tree.
extern Variant gWatchFolderNodeIndex;
// Truth value (-1/0): the last load added the watch folder's node.
extern int16_t gWatchFolderFound;

void ResetWatchFolderGlobals();
