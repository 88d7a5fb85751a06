#pragma once

#include "platform/core/Variant.h"

#include <QPixmap>
#include <QString>

#include <functional>

class QListWidget;
class QPainter;
class QWidget;

// The user and computer names, filled once at start-up.
extern Variant gWindowsUserName;
extern Variant gComputerName;
void ResetSystemGlobals();

// ---- System ------------------------------------------------------------------

bool IsWindowsNT();
// 9, 10 or 11 for the Outlook versions the program knows; 0 otherwise and
// while no Outlook layer has registered its version source.
int GetOutlookMajorVersion();
bool IsOutlook2000OrLater();
// The major version a version text names ("9.0.0.2711" -> 9); 0 when unknown.
int OutlookMajorVersionFromText(const QString& version);
// Where GetOutlookMajorVersion reads the version text; an empty function
// stands for "no Outlook". The Outlook layer installs its own.
using OutlookVersionSource = std::function<QString()>;
OutlookVersionSource SetOutlookVersionSource(OutlookVersionSource source);

// The process owner's login name; the empty text when it cannot be read.
Variant GetWindowsUserName();
// This computer's host name.
Variant GetMachineName();
// 2 for a path under the share root (another computer's), else 1.
Variant PathKind(const QString& path);

// ---- Pictures -----------------------------------------------------------------

// The file's small (16 by 16) icon from the desktop's icon theme.
QPixmap GetFileSmallIcon(const QString& path);

// ---- Clipboard ----------------------------------------------------------------

Variant DescribeClipboardContent();

// ---- Ids in keys and list boxes --------------------------------------------------

// The key of a list row or tree node without its kind letter, as a 32-bit
// id; Empty when the key is empty or the rest is not a number (NodeKeyToId:
// Null for a rest that is not a number).
Variant ListItemKeyToId(const QString& key);
Variant NodeKeyToId(const QString& key);
// List-box item data lives in Qt::UserRole.
bool ListBoxHasItemData(const QListWidget* list, double id);
Variant MoveListBoxItem(QListWidget* source, QListWidget* target);

// ---- Drawing and windows -----------------------------------------------------------

bool IsBetween(float value, float bound1, float bound2);
// Coordinates in twips (15 to a pixel), as the forms give them.
void PaintGradient(QPainter& target, double x1, double y1, double x2, double y2);
void PaintGradientRgb(QPainter& target, double x1, double y1, double x2, double y2, int red,
                      int green, int blue);
void CenterVertically(QWidget* control, int height, int offset);
void WriteDebugLog(const QString& text);
