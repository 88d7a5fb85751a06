#pragma once

namespace ado {

// The value a decimal column of this scale keeps: rounded half away from
// zero in decimal, from the shortest text that reads back as the value, so
// that 12.345 (held as 12.3449999...) becomes 12.35 as on the server.
double roundToScale(double value, int scale);

} // namespace ado
