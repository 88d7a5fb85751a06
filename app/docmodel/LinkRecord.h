#pragma once

#include "platform/core/Variant.h"

// One link as the list shows it, read from T_LINKS before any view is
// touched: the columns as the database gives them.
struct LinkRecord {
    Variant linkId;
    Variant name;
    Variant path;
    Variant dateOpen;
    Variant userName;
    Variant machine;
};
