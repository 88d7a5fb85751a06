#pragma once

#include <QRect>

#include <cstdint>

class QWidget;

// Where the main window stands: its size and place kept in the user's
// settings between starts, and the frame fitted on the screen, title bar
// included, whatever the window manager did with it.
class MainWindowPlace {
public:
    static constexpr const char* kKey = "Tallybook\\Settings";
    static constexpr const char* kValue = "MainWindowPlace";
    static constexpr const char* kFolderValue = "SelectedFolder";

    // Stores the window's size, place and maximised state.
    static void Save(const QWidget& window);
    // Gives the window the stored size and place; false when none is stored
    // (or it cannot be read).
    static bool Restore(QWidget& window);
    // The folder selected last, shown again at the next start; 0 when none
    // is stored.
    static void SaveFolder(int32_t folderId);
    static int32_t SavedFolder();
    // The frame moved, and shrunk where it is larger, to lie wholly inside
    // the available area.
    static QRect FitFrame(const QRect& frame, const QRect& available);
    // Moves and resizes a shown window whose frame leaves the available
    // area; true when it had to.
    static bool FitOnScreen(QWidget& window, const QRect& available);
};
