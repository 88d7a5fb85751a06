#pragma once

#include <QString>

#include <memory>

namespace excel {

// Opens a saved workbook in the desktop's spreadsheet program. The program
// has the desktop one; tests install one that only records.
class Launcher {
public:
    virtual ~Launcher() = default;
    // False when no program could be started for the file.
    virtual bool open(const QString& path) = 0;
};

// Installs a launcher and returns the one it replaces (null: the default).
std::unique_ptr<Launcher> setLauncher(std::unique_ptr<Launcher> launcher);
Launcher& launcher();

} // namespace excel
