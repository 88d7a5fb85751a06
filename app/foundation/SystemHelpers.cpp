/*
 * Answers questions about the machine, the clipboard and Outlook, turns list and tree keys into
 * ids, and does small list-box and drawing jobs. The Outlook answers start from a replaceable
 * function that supplies the version text; it is asked again on each call, so a newly installed
 * source counts at once. The user and computer names are globals that this code only defines and
 * clears, together with that source. Most other functions depend on their arguments or on the
 * desktop's present state.
 */
#include "SystemHelpers.h"

#include "ShellRoutines.h"

#include "FoundationLog.h"
#include "platform/core/AppError.h"
#include "platform/core/GlobalsReset.h"
#include "platform/core/SwallowedError.h"
#include "platform/desktop/UserAccount.h"
#include "platform/ui/MsgBox.h"

#include <QClipboard>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QSysInfo>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

Variant gWindowsUserName;
Variant gComputerName;

namespace {

// A function-local static is built on first use, so a source can be installed even while other
// files' globals are still being initialised.
OutlookVersionSource& outlookSource() {
    static OutlookVersionSource source;
    return source;
}

// The id after the kind letter; Empty for an empty key, `notNumeric` when
// the rest is not a number; an id past 32 bits is reported and gives Empty.
Variant keyToId(const QString& key, const Variant& notNumeric) {
    if (key.isEmpty())
        return Variant();
    const QString rest = key.mid(1);
    double d = 0;
    if (!Variant::parseNumber(rest, &d) || !std::isfinite(d))
        return notNumeric;
    // In the default rounding mode "k12.5" gives 12 and "k13.5" gives 14.
    const double rounded = std::nearbyint(d); // half to even
    // The range is tested while the value is still a double, because casting one that does not fit
    // in 32 bits is undefined.
    if (rounded < std::numeric_limits<int32_t>::min() ||
        rounded > std::numeric_limits<int32_t>::max()) {
        MsgBox(QStringLiteral("Overflow"), vbOKOnly, ui::AppTitle());
        return Variant();
    }
    return Variant(static_cast<int32_t>(rounded));
}

// QColor treats a component outside 0 to 255 as an invalid colour, so darkened values stop at 0.
int bandValue(int v) {
    return std::clamp(v, 0, 255);
}

} // namespace

void ResetSystemGlobals() {
    gWindowsUserName = Variant();
    gComputerName = Variant();
    outlookSource() = {};
}
TALLYBOOK_REGISTER_GLOBALS_RESET(ResetSystemGlobals);

// ---- System ------------------------------------------------------------------

bool IsWindowsNT() {
    return true;
}

// Only the first two characters count, which is why 9 is matched with its dot: "9.0" gives "9."
// and "10.0" gives "10". A bare "9" is not recognised.
int OutlookMajorVersionFromText(const QString& version) {
    const QString head = version.left(2);
    if (head == QLatin1String("9."))
        return 9;
    if (head == QLatin1String("10"))
        return 10;
    if (head == QLatin1String("11"))
        return 11;
    return 0;
}

// Hands back the source it replaces, so a caller can put it back later. The moved-from function is
// unspecified until the next line assigns it.
OutlookVersionSource SetOutlookVersionSource(OutlookVersionSource source) {
    OutlookVersionSource previous = std::move(outlookSource());
    outlookSource() = std::move(source);
    return previous;
}

int GetOutlookMajorVersion() {
    if (!outlookSource())
        return 0;
    // Only an AppError from the source is noted and turned into 0; any other exception reaches the
    // caller.
    try {
        return OutlookMajorVersionFromText(outlookSource()());
    } catch (const AppError&) {
        noteSwallowed(lcFoundation);
        return 0;
    }
}

// An unknown version, a missing source and a failed read all arrive here as 0 and so give false.
bool IsOutlook2000OrLater() {
    return GetOutlookMajorVersion() > 8;
}

Variant GetWindowsUserName() {
    // The account that owns the process; the environment can claim any name.
    return Variant(desktop::ProcessUserName());
}

Variant GetMachineName() {
    return Variant(QSysInfo::machineHostName());
}

Variant PathKind(const QString& path) {
    return Variant(static_cast<int16_t>(IsUnderShareRoot(path) ? 2 : 1));
}

// ---- Pictures -----------------------------------------------------------------

QPixmap GetFileSmallIcon(const QString& path) {
    const QFileIconProvider provider;
    return provider.icon(QFileInfo(path)).pixmap(16, 16);
}

// ---- Clipboard ----------------------------------------------------------------

Variant DescribeClipboardContent() {
    // Weights of the formats; an image stands for both bitmap kinds.
    int sum = 0;
    // The clipboard may have no data object, which leaves the sum at 0.
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData()) {
        if (data->hasText())
            sum += 1;
        if (data->hasImage())
            sum += 2 + 4;
        if (data->hasFormat(QStringLiteral("text/rtf")) ||
            data->hasFormat(QStringLiteral("application/rtf")) ||
            data->hasFormat(QStringLiteral("text/richtext")))
            sum += 8;
    }
    // Plain text with an image makes 1 + 6 = 7. Rich text that comes with a plain copy makes 8 + 1
    // = 9 and still counts as rich text only.
    switch (sum) {
    case 1:
        return Variant("The Clipboard contains only text.");
    case 2:
    case 4:
    case 6:
        return Variant("The Clipboard contains only a bitmap.");
    case 3:
    case 5:
    case 7:
        return Variant("The Clipboard contains text and a bitmap.");
    case 8:
    case 9:
        return Variant("The Clipboard contains only rich text.");
    default:
        return Variant("There is nothing on the Clipboard.");
    }
}

// ---- Ids in keys and list boxes --------------------------------------------------

Variant ListItemKeyToId(const QString& key) {
    return keyToId(key, Variant());
}

Variant NodeKeyToId(const QString& key) {
    return keyToId(key, Variant::null());
}

bool ListBoxHasItemData(const QListWidget* list, double id) {
    if (!list)
        return false;
    bool found = false;
    for (int i = 0; i < list->count(); ++i) {
        bool ok = false;
        // Item data that is missing or not a number counts as 0, so an id of 0 matches such rows.
        const double data = list->item(i)->data(Qt::UserRole).toDouble(&ok);
        if ((ok ? data : 0.0) == id)
            found = true;
    }
    return found;
}

// Moves one item even when several are selected, and returns its data as an integer, or Empty when
// nothing was moved. Only the text and the Qt::UserRole data go along; icon, flags and other roles
// do not.
Variant MoveListBoxItem(QListWidget* source, QListWidget* target) {
    if (!source || !target)
        return Variant();
    const QList<QListWidgetItem*> selected = source->selectedItems();
    if (selected.isEmpty())
        return Variant();
    // takeItem gives up the list's ownership, so the pointer must delete the old item here, after
    // its text and data have been read.
    std::unique_ptr<QListWidgetItem> item(source->takeItem(source->row(selected.first())));
    const QVariant data = item->data(Qt::UserRole);
    // Constructing the item with the target as parent appends it there and makes that list its
    // owner.
    auto* moved = new QListWidgetItem(item->text(), target);
    moved->setData(Qt::UserRole, data);
    return Variant(static_cast<int32_t>(data.toInt()));
}

// ---- Drawing and windows -----------------------------------------------------------

bool IsBetween(float value, float bound1, float bound2) {
    return value >= std::min(bound1, bound2) && value <= std::max(bound1, bound2);
}

// Draws twenty bands of horizontal lines downwards from y1, each band 4 steps darker per component
// than the one before. A red of 200 starts at 196 and ends at 120. With y2 above y1 the line count
// is negative and nothing is drawn.
void PaintGradientRgb(QPainter& target, double x1, double y1, double x2, double y2, int red,
                      int green, int blue) {
    constexpr double kTwipsPerPixel = 15.0;
    // Must stay below the 15 twips of a pixel: successive lines then move by at most one pixel row
    // and leave no gaps, though two may share a row.
    constexpr double kLineStep = 14.0; // twips from one line to the next
    const double linesPerBand = std::nearbyint((y2 - y1) / 20.0);
    double y = std::nearbyint(y1);
    const int px1 = static_cast<int>(std::lround(x1 / kTwipsPerPixel));
    const int px2 = static_cast<int>(std::lround(x2 / kTwipsPerPixel));
    target.save();
    target.setRenderHint(QPainter::Antialiasing, false);
    for (int band = 1; band <= 20; ++band) {
        const QColor colour(bandValue(red - 4 * band), bandValue(green - 4 * band),
                            bandValue(blue - 4 * band));
        // A pen of width 0 is cosmetic, one pixel wide whatever the painter's scale.
        target.setPen(QPen(colour, 0));
        for (int line = 0; line < linesPerBand; ++line) {
            const int py = static_cast<int>(std::lround(y / kTwipsPerPixel));
            target.drawLine(px1, py, px2, py);
            // y is not reset between bands, so each band goes on where the last one ended.
            y += kLineStep;
        }
    }
    target.restore();
}

void PaintGradient(QPainter& target, double x1, double y1, double x2, double y2) {
    PaintGradientRgb(target, x1, y1, x2, y2, 200, 200, 250);
}

// A positive offset moves the control up from the middle: height 300, a control 100 high and
// offset 10 give a top of 90. The horizontal position stays.
void CenterVertically(QWidget* control, int height, int offset) {
    if (!control)
        return;
    const int top = static_cast<int>(std::lround((height - control->height()) / 2.0)) - offset;
    control->move(control->x(), top);
}

void WriteDebugLog(const QString& /*text*/) {
    // Progress texts are not recorded.
}
