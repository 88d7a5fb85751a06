#pragma once

#include <QString>

// The number formats the viewer writes, with the digit rules of the forms
// runtime: "#" writes no leading zeros, so zero writes no digits at all.
namespace viewerformat {

// "####": rounded to a whole number, half away from zero.
QString Whole(double value);
// "###%": the fraction times 100, rounded; 0 gives "%".
QString Percent(double fraction);
// "#,###,###.##": thousands grouped, at most two decimals, trailing zeros
// and leading zero dropped; the point always stands (976.5625 -> "976.56").
QString Grouped2(double value);

} // namespace viewerformat
