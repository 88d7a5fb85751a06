#pragma once

#include <QIcon>
#include <QSize>
#include <QString>

// The picture a control draws at `size` (logical pixels): the desktop
// theme's, the program's own image at `ownPath`, or `fallback`, in that
// order, the first that holds an image of twice the size for high-DPI
// screens, else the first that holds one of the size itself. A theme with
// only smaller images (8 px emblems) would be drawn small, or blurred when
// the screen is scaled.
QIcon ProgramIcon(const QString& themeName, const QString& ownPath, const QIcon& fallback,
                  QSize size);

// The program's own image of that key in one of its size folders ("16",
// "20", "32"); the images are registered on first use.
QString ProgramImagePath(const QString& folder, const QString& key);
