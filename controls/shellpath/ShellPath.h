#pragma once

#include "ItemIdList.h"

#include <QIcon>
#include <QPointer>
#include <QString>

#include <cstdint>

class QLabel;
class QTreeView;
class QWidget;

// Plain routines around the namespace and the folder dialog; no state.
namespace shellpath {

// The text up to its first NUL; the whole text when it holds none.
QString TrimAtNullChar(const QString& text);

// Paths reach the file system as Unicode on every platform this runs on.
bool IsWinNTPlatform();
// No platform here nests the dialog's tree inside a container: False.
bool IsWindows2000Family();

// The item of an existing path, reached through the computer; the null list
// when the path (also once trimmed of surrounding blanks) does not exist. The
// list names the path as given when that exists, else the trimmed path.
ItemIdList ShellPidlFromPath(const QString& path);
// The file-system path of an item; "" for an item without one.
QString ShellPathFromPidl(const ItemIdList& pidl);

// A NUL-terminated text in the locale's encoding; "" for null.
QString AnsiPointerToString(const char* text);

// The icon as a picture of its own of size x size pixels, as the namespace
// hands out small (16) and large (32) icons; a null picture for a null icon.
// The picture shares the icon's pixels and lets them go with its last copy.
QIcon IconHandleToPicture(const QIcon& icon, int size);

// A reference to an object whose address was kept without one, for the
// length of a call: it turns null when the object goes away meanwhile, so
// the caller sees that instead of using what is gone.
template <class T> QPointer<T> ObjectFromPointer(T* object) {
    return QPointer<T>(object);
}

// An OLE colour as an RGB value (0x00BBGGRR): plain values unchanged, system
// colours (0x80000000 + index) from the application's palette; -1 for a
// value that names no colour.
int32_t TranslateOleColor(uint32_t oleColor, intptr_t palette = 0);

// The path shortened in its middle to the widget's width; "" for no widget.
QString CompactPathToControl(const QWidget* control, const QString& path);

// Object names the folder dialog gives its parts, so the finders below can
// reach them.
inline constexpr const char* kStatusTextName = "StatusText";
inline constexpr const char* kNameSpaceName = "ShellNameSpace";

// The dialog's status text; null when it has none.
QLabel* FindStatusStatic(const QWidget* dialog);
// The first direct child tree whose window title is empty; null when none.
QTreeView* FindTreeViewChild(const QWidget* parent);
// The first direct child that is the tree's container; null when none.
QWidget* FindNameSpaceChild(const QWidget* parent);
// Hides window unless it is kept or kept is its parent; 1 so that an
// enumeration goes on.
int HideDialogChildProc(QWidget* window, const QWidget* kept);
// Runs HideDialogChildProc over every widget inside parent.
void HideDialogChildren(QWidget* parent, const QWidget* kept);

} // namespace shellpath
