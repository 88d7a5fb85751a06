#pragma once

#include <cstdint>

// One member of a folder control's automation interface and its fixed
// member identifier; the program calls members by these numbers.
struct ControlMember {
    const char* name;
    int32_t memid;
};
