#pragma once

#include "platform/core/Variant.h"

// A link as the clipboard remembers it.
class C_linkItem {
public:
    Variant LinkID;
    Variant foldID;
    Variant LinkName;
    Variant LinkDate;
    Variant LinkPath;
    Variant LinkNo;
};
