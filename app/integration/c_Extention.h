#pragma once

#include "platform/core/Variant.h"

// The watched file types of t_file_types: new files with such an extension
// may have their card raised.
class c_Extention {
public:
    // True when t_file_types marks the extension (without its dot, any
    // letter case) for capture; false for no extension, and on a database
    // failure, which is shown.
    bool Is_ToSPY(const Variant& ext);
};
