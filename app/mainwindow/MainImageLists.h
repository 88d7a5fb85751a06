#pragma once

#include "platform/ui/ImageList.h"

#include <QStringList>

// The pictures of the main window's toolbar and menus, by the keys the
// window's tables name.
const QStringList& ToolbarImageKeys();
const QStringList& MenuIconKeys();
// A list holding one picture under each key, in the order given.
void FillImageList(ImageList& list, const QStringList& keys);
