#pragma once

#include <QString>

#include <cstdint>

// One entry of a lookup list: its number inside its combo, its key and the
// text shown.
struct clsListItem {
    int32_t Idx = 0;
    QString key;
    QString Text;
};
