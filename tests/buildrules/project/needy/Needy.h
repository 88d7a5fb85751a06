/*
 * Returns an empty QString; QString must be included before this header.
 */
#pragma once

inline QString needy() {
    return QString();
}
