#pragma once

#include "platform/core/Variant.h"

// One folder handed between the main window, the folder store and the folder
// properties dialog. Routines fill the caller's own object (pass it by
// reference). A new record holds empty values, not null.
class FOLDER {
public:
    Variant FOLDER_ID;
    // Empty or null for a folder right under the tree's root.
    Variant FATHER_ID;
    Variant FOLDER_NAME;
    Variant Description;
    Variant SCAN_STORE;
    Variant DATE_OPEN;
    // Index of the folder's node in the main window's tree; never stored.
    Variant NodeIndx;
};
