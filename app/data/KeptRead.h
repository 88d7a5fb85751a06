#pragma once

#include "cDbConnect.h"

#include "platform/ado/RowReader.h"

#include <memory>

// A read kept open between the slices of a list's fill: its connection and
// its rows, which go together, the rows first, when the last holder lets go.
struct KeptRead {
    cDbConnect db;
    std::unique_ptr<ado::RowReader> rows;
    // The rows stand on their first row already (the opener looked whether
    // there was one): it is the first the read takes.
    bool standsOnRow = false;

    KeptRead() = default;
    KeptRead(const KeptRead&) = delete;
    KeptRead& operator=(const KeptRead&) = delete;
    ~KeptRead();
};
