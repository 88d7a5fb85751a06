#pragma once

#include "platform/core/Variant.h"

// One link as the list shows it, read from T_LINKS before any view is
// touched: the columns as the database gives them.
struct LinkRecord {
    Variant linkId;
    // The link's own number (NO), as a new or saved row shows it.
    Variant number;
    Variant name;
    Variant path;
    Variant dateOpen;
    Variant userName;
    Variant machine;
};
