#pragma once

#include <QString>

// Where the program keeps its writable files.
namespace AppPaths {

// $TALLYBOOK_HOME, or $XDG_DATA_HOME/tallybook (~/.local/share/tallybook).
// Created on first use.
QString home();
// True when $TALLYBOOK_HOME names no other folder than the default one.
bool isDefaultHome();
// The sender other programs run to reach the running program: $TALLYBOOK_SEND
// when set, else the executable tallybook-send beside the program (installed),
// else the one of the build tree (../controls/interproc). Empty when there is
// none; every road that hands its path on takes it from here.
QString sender(const QString& programFolder);
QString sender();
// The folder of the settings store (one file per hive).
QString settingsDir();
// $XDG_CONFIG_HOME, or ~/.config.
QString configHome();
// $XDG_CACHE_HOME, or ~/.cache.
QString cacheHome();
} // namespace AppPaths
