#pragma once

#include "Launcher.h"

namespace excel {

// The desktop's own choice of program for the file type, started without a shell.
class DesktopLauncher : public Launcher {
public:
    bool open(const QString& path) override;
};

} // namespace excel
