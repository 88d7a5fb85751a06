#pragma once

#include <cstdint>

// How a sender finds its receivers. Any value other than kvWholeCaption and
// kvHandle searches like kvPartialCaption.
enum kvSearchMethodConstants : int32_t {
    kvWholeCaption = 0,
    kvPartialCaption = 1,
    kvHandle = 2,
};
