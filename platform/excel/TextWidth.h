#pragma once

#include "CellStyle.h"

#include <QString>

namespace excel {

// The column width, in the sheet's character units, that shows the text in
// one line (the longest line of a wrapped text); 0 for an empty text. An
// estimate from the characters, since no font is measured when writing.
double estimateColumnWidth(const QString& text, const CellStyle& style);

} // namespace excel
