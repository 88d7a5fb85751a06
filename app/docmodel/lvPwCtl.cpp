/*
 * Wraps a list view so that its rows can act as a simple tree, with a marker and an indent on each
 * row. Both values live in the row itself and are reached by row number through readRow and
 * writeRow, which tolerate a missing row. Numbers shift as rows are added or removed, so one kept
 * across such a change may name another row. Signals of the inner list are passed on, clicks and
 * file drops after a check here.
 */
#include "lvPwCtl.h"

#include "app/foundation/BusyPointer.h"
#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

// The list starts 20 twips in and is 60 smaller than the control, which leaves 40 twips free on
// the right and at the bottom.
constexpr int kMarginTwips = 20;
constexpr int kShrinkTwips = 60;

// A grey 9 x 9 square with a black plus (collapsed) or minus (expanded).
QIcon markerIcon(bool plus) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(128, 128, 128));
    // A one-pixel outline of width 8 covers pixels 3 to 11, so the middle is 7, where both strokes
    // cross.
    p.drawRect(3, 3, 8, 8);
    p.setPen(Qt::black);
    p.drawLine(5, 7, 9, 7);
    if (plus)
        p.drawLine(7, 5, 7, 9);
    return QIcon(pixmap);
}

QIcon diamondIcon() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The two triangles share the edge at y = 8 and together make the diamond.
    const QPointF top[] = {{8, 1}, {15, 8}, {1, 8}};
    const QPointF bottom[] = {{1, 8}, {15, 8}, {8, 15}};
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 160));
    p.drawPolygon(top, 3);
    p.setBrush(QColor(0, 160, 160));
    p.drawPolygon(bottom, 3);
    return QIcon(pixmap);
}

// One local file among the URLs is enough; the others are not filtered out of the data.
bool carriesFiles(const QMimeData* data) {
    if (!data || !data->hasUrls())
        return false;
    const QList<QUrl> urls = data->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

} // namespace

lvPwCtl::lvPwCtl(QWidget* parent) : QWidget(parent), m_lv(this) {
    // The order matters: the first icon is state image 1 (plus) and the second is 2 (minus), the
    // numbers AddChildItem and RemoveChildItems write.
    m_stateIcons.Add(markerIcon(true));
    m_stateIcons.Add(markerIcon(false));
    m_imageList1.Add(diamondIcon());
    m_lv.setStateIcons(&m_stateIcons);
    m_lv.setSmallIcons(&m_imageList1);

    connect(&m_lv, &ListViewCtl::DblClick, this, [this] { raiseClick(true); });
    connect(&m_lv, &ListViewCtl::Click, this, [this] { raiseClick(false); });
    connect(&m_lv, &ListViewCtl::AfterLabelEdit, this, &lvPwCtl::AfterLabelEdit);
    connect(&m_lv, &ListViewCtl::BeforeLabelEdit, this, &lvPwCtl::BeforeLabelEdit);
    connect(&m_lv, &ListViewCtl::KeyDown, this, &lvPwCtl::KeyDown);
    connect(&m_lv, &ListViewCtl::KeyPress, this, &lvPwCtl::KeyPress);
    connect(&m_lv, &ListViewCtl::MouseDown, this, &lvPwCtl::MouseDown);
    connect(&m_lv, &ListViewCtl::MouseMove, this, &lvPwCtl::MouseMove);
    connect(&m_lv, &ListViewCtl::MouseUp, this, &lvPwCtl::MouseUp);
    connect(&m_lv, &ListViewCtl::ColumnClick, this, &lvPwCtl::ColumnClick);
    connect(&m_lv, &ListViewCtl::Validate, this, &lvPwCtl::Validate);
    connect(&m_lv, &ListViewCtl::OLEDragDrop, this, &lvPwCtl::raiseDrop);
    Resize();
}

void lvPwCtl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Resize();
}

void lvPwCtl::Resize() {
    // A control smaller than the margins gives the list no size, not a negative one.
    const int widthTwips = width() * ListViewCtl::TwipsPerPixel - kShrinkTwips;
    const int heightTwips = height() * ListViewCtl::TwipsPerPixel - kShrinkTwips;
    m_lv.setGeometry(ListViewCtl::toPixels(kMarginTwips), ListViewCtl::toPixels(kMarginTwips),
                     ListViewCtl::toPixels(std::max(0, widthTwips)),
                     ListViewCtl::toPixels(std::max(0, heightTwips)));
}

// The bounds check lets callers pass a computed number, such as the row after the last, and get
// null.
ListItem* lvPwCtl::row(long index) const {
    if (index < 1 || index > m_lv.ListItems().Count())
        return nullptr;
    return m_lv.ListItems().Item(Variant(static_cast<int32_t>(index)));
}

bool lvPwCtl::readRow(long index, long* indent, long* state) const {
    const ListItem* item = row(index);
    if (!item)
        return false;
    *indent = item->Indent();
    *state = item->StateImage();
    return true;
}

// Indent and state are set in one call, so a caller that wants to keep one of them has to pass its
// present value.
void lvPwCtl::writeRow(long index, long indent, long state) {
    if (ListItem* item = row(index))
        item->setIndentAndState(static_cast<int>(indent), static_cast<int>(state));
}

ListItem* lvPwCtl::Add(const Variant& position, const QString& key, const QString& text,
                       const Variant& icon, const Variant& smallIcon, long indent) {
    ListItem* item = m_lv.ListItems().Add(position, Variant(key), text, icon, smallIcon);
    item->setIndentAndState(static_cast<int>(indent), 0);
    return item;
}

void lvPwCtl::SetIndent(long index, long indent) {
    writeRow(index, indent, 0);
}

long lvPwCtl::GetIndent(long index) const {
    long indent = 0;
    long state = 0;
    readRow(index, &indent, &state);
    return indent;
}

void lvPwCtl::SetItemState(long index, long state) {
    writeRow(index, 0, state);
}

long lvPwCtl::GetItemState(long index) const {
    long indent = 0;
    long state = 0;
    return readRow(index, &indent, &state) ? state : 0;
}

ListItem* lvPwCtl::AddChildItem(long parentIndex, const Variant& position, const QString& text,
                                const QString& key, const Variant& icon, const Variant& smallIcon) {
    BusyPointer busy;
    // Marking the parent also sets its indent to 0. A parent of -1 stands for no parent, and no
    // row is marked.
    if (parentIndex != -1)
        writeRow(parentIndex, 0, 2);
    // With the parent in row 4 and position 1 the child goes to row 5, directly below it.
    const Variant at(static_cast<int32_t>(position.toLongLong() + parentIndex));
    ListItem* item = m_lv.ListItems().Add(at, Variant(key), text, icon, smallIcon);
    writeRow(item->Index(), 1, 0);
    QCoreApplication::processEvents();
    // These numbers start at 0: for a parent in row 4 they mean row 6 and then row 5. The later
    // request is for the row right below the parent, so that one has the last word on scrolling.
    // Rows that do not exist are passed over.
    ensureVisibleLater(static_cast<int>(parentIndex + 1));
    ensureVisibleLater(static_cast<int>(parentIndex));
    return item;
}

void lvPwCtl::ensureVisibleLater(int zeroBasedRow) {
    QPointer<lvPwCtl> self(this);
    // Runs once control is back in the event loop. The row is looked up by number at that time,
    // because an item pointer taken now could be gone by then.
    QTimer::singleShot(0, this, [self, zeroBasedRow] {
        if (!self)
            return;
        if (ListItem* item = self->row(zeroBasedRow + 1))
            item->EnsureVisible();
    });
}

void lvPwCtl::RemoveChildItems(long parentIndex, long parentIndent) {
    BusyPointer busy;
    // The indent is written back along with the marker, since writeRow would otherwise replace it.
    writeRow(parentIndex, parentIndent, 1);
    long n = m_lv.ListItems().Count();
    long indent = 0; // a failed read keeps the value of the pass before
    // Each removal moves the next row up, so the row to test stays parentIndex + 1. With five
    // rows, the parent in row 2 at indent 0 and rows 3 and 4 at indent 1, two passes remove both,
    // and the third finds the old row 5 at indent 0 and stops.
    for (;;) {
        long state = 0;
        readRow(parentIndex + 1, &indent, &state);
        if (indent > parentIndent) {
            m_lv.ListItems().Remove(Variant(static_cast<int32_t>(parentIndex + 1)));
            --n;
        }
        // The second test ends the loop when the parent has become the last row. Without it the
        // next read would fail, the old indent would still count as deeper, and a missing row
        // would be removed.
        if (indent <= parentIndent || parentIndex >= n)
            break;
    }
    QCoreApplication::processEvents();
}

void lvPwCtl::raiseClick(bool doubleClick) {
    // The inner list's click signals are used without a position here, so the row is found from
    // the last mouse position.
    const ListViewCtl::Hit hit = m_lv.HitTestPixels(m_lv.LastMousePos());
    ListItem* item = nullptr;
    bool onMarker = false;
    int32_t state = 0;
    if (hit.item && (hit.flags & LVHT_ONITEM)) {
        state = hit.item->StateImage();
        onMarker = (hit.flags & LVHT_ONITEMSTATEICON) != 0;
    }
    // The item is passed on even when the hit is outside its icon, label and marker; the state is
    // then 0. A click that hits no row gives a null item.
    if (hit.item)
        item = hit.item;
    if (doubleClick)
        emit DblClick(item, state);
    else
        emit Click(item, onMarker, state);
}

void lvPwCtl::raiseDrop(const QMimeData* data, int32_t* effect, int16_t button, int16_t shift,
                        float x, float y) {
    // An AppError thrown by a directly connected slot arrives here and is shown as a message, so
    // it does not travel on through the inner list's signal.
    try {
        if (!carriesFiles(data))
            return;
        emit OLEDragDrop(data, effect, button, shift, x, y);
    } catch (const AppError& e) {
        MsgBoxError(e, QString(), vbOKOnly);
    }
}
