#pragma once

#include "Page.h"

#include <QString>

namespace twain {

// Whether a page can be stored in a save format (a bilevel page has no JPEG).
bool FitsFormat(const Page& page, int saveFormat);
// One page into a file of the save format, under a temporary name first.
// 0, kIncompatible, kBadFormat or kWriteFailed (with *error).
int WriteImageFile(const Page& page, int saveFormat, const QString& path, int jpegQuality,
                   QString* error);
// Page `index` (from 0) of an image file; null (with *error) when unreadable.
PageHandle LoadImageFile(const QString& path, int index, QString* error);

} // namespace twain
