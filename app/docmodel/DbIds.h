#pragma once

#include "platform/core/Variant.h"

#include <QString>

#include <cstdint>

// Ids as the folder and topic code reads and binds them.

// A value for a '?' marker compared with an id column: a numeric text
// becomes its number, anything else is bound as it is.
Variant IdParam(const Variant& id);

// A column value as a 32-bit id, rounded to the nearest whole number; 0 for
// an empty or non-numeric value.
int32_t RoundedId(const Variant& value);

// The number after the first character of a node key ("N12" gives 12); empty
// for an empty key or a rest that is no number. Raises 6 (overflow) for a
// number outside the 32-bit range.
Variant NodeKeyNumber(const QString& key);
