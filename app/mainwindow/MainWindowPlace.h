#pragma once

#include <QRect>

class QWidget;

// Where the main window stands: its size and place kept in the user's
// settings between starts, and the frame fitted on the screen, title bar
// included, whatever the window manager did with it.
class MainWindowPlace {
public:
    static constexpr const char* kKey = "Tallybook\\Settings";
    static constexpr const char* kValue = "MainWindowPlace";

    // Stores the window's size, place and maximised state.
    static void Save(const QWidget& window);
    // Gives the window the stored size and place; false when none is stored
    // (or it cannot be read).
    static bool Restore(QWidget& window);
    // The frame moved, and shrunk where it is larger, to lie wholly inside
    // the available area.
    static QRect FitFrame(const QRect& frame, const QRect& available);
    // Moves and resizes a shown window whose frame leaves the available
    // area; true when it had to.
    static bool FitOnScreen(QWidget& window, const QRect& available);
};
