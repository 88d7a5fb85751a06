#pragma once

#include <QPixmap>

// The folder library's logo, 32 by 32: the face of its controls in design
// mode and of QBrowse always.
QPixmap FolderControlsLogo();
