#pragma once

#include "app/docmodel/LINK.h"

#include <QString>

#include <cstdint>

// What the main window's scan entries hand to the scan windows.

// The target: FOLDER_ID the folder, path its scan directory.
extern LINK gScanLink;
// The proposed file name: eight digits, a dot and the format's extension.
extern QString gScanFileName;
// 1 when the main window has just opened a scan window, 2 once a scan was
// tried there and not saved.
extern int16_t gScanState;

void ResetScanHandover();
