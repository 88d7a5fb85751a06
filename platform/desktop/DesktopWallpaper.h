#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace desktop {

// One program to start and its arguments, never through a shell.
struct ProgramCall {
    QString program;
    QStringList arguments;
};

// The calls that make an image file the desktop's wallpaper. Desktops with
// GNOME's background settings get gsettings for the light and the dark
// picture; elsewhere the list is empty and the caller says the wallpaper
// cannot be set here.
QList<ProgramCall> WallpaperCalls(const QString& imagePath);

// True when gsettings is on the path and the background schema is installed.
bool HasGnomeBackgroundSettings();

} // namespace desktop
