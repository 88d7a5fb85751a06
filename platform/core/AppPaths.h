#pragma once

#include <QString>

// Where the program keeps its writable files.
namespace AppPaths {

// $TALLYBOOK_HOME, or $XDG_DATA_HOME/tallybook (~/.local/share/tallybook).
// Created on first use.
QString home();
// The folder of the settings store (one file per hive).
QString settingsDir();
// $XDG_CONFIG_HOME, or ~/.config.
QString configHome();
// $XDG_CACHE_HOME, or ~/.cache.
QString cacheHome();
} // namespace AppPaths
