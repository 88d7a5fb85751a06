#include "ListViewCtl.h"

#include "ListItem.h"
#include "ListViewDelegate.h"
#include "ListViewModel.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/InputCodes.h"

#include <QApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// A clear of fewer rows frees them at once.
constexpr size_t kLetGoAtOnce = 20000;
// How long one slice of freeing may hold the event loop.
constexpr qint64 kLetGoSliceMs = 10;

int16_t shiftOf(Qt::KeyboardModifiers modifiers) {
    return static_cast<int16_t>(ui::ShiftStateCode(modifiers));
}

int16_t buttonsOf(Qt::MouseButtons buttons) {
    return static_cast<int16_t>(ui::MouseButtonsCode(buttons));
}

int32_t effectOf(Qt::DropAction action) {
    if (action == Qt::MoveAction)
        return 2;
    if (action == Qt::CopyAction || action == Qt::LinkAction)
        return 1;
    return 0;
}

bool isAsciiBytes(QByteArrayView bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) & 0x80)
            return false;
    return true;
}

// The first eight bytes of an ASCII text, letters in lower case, as a
// number that orders as ListItem::compareCellUtf8 does, or ties.
uint64_t foldedHead(QByteArrayView text) {
    uint64_t head = 0;
    for (qsizetype i = 0; i < 8; ++i) {
        auto c = i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
        if (c >= 'A' && c <= 'Z')
            c += 32;
        head = head << 8 | c;
    }
    return head;
}

// Puts the pairs in the order of their heads, those of one head in the
// order they had: a byte at a time from the last (a radix sort), passing
// over the bytes no two heads differ in. A big list sorts in a few passes
// over its rows rather than in a comparison per row and level; the counts of
// every byte are taken in one of them.
void sortByHead(std::vector<std::pair<uint64_t, int>>& heads) {
    if (heads.size() < 2)
        return;
    std::array<std::array<size_t, 256>, 8> counts{};
    uint64_t differ = 0;
    const uint64_t first = heads.front().first;
    for (const auto& head : heads) {
        differ |= head.first ^ first;
        for (size_t byte = 0; byte < 8; ++byte)
            ++counts[byte][(head.first >> (8 * byte)) & 0xFF];
    }
    std::vector<std::pair<uint64_t, int>> spare(heads.size());
    for (size_t byte = 0; byte < 8; ++byte) {
        const unsigned shift = 8 * unsigned(byte);
        if (((differ >> shift) & 0xFF) == 0)
            continue;
        std::array<size_t, 256> starts;
        size_t start = 0;
        for (size_t value = 0; value < 256; ++value) {
            starts[value] = start;
            start += counts[byte][value];
        }
        for (const auto& head : heads)
            spare[starts[(head.first >> shift) & 0xFF]++] = head;
        heads.swap(spare);
    }
}

// How many first bytes of the text match the first text's, up to `shared`,
// letter case ignored.
qsizetype foldedSharedStart(QByteArrayView first, QByteArrayView text, qsizetype shared) {
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    qsizetype i = 0;
    const qsizetype n = std::min(shared, text.size());
    while (i < n && fold(text[i]) == fold(first[i]))
        ++i;
    return i;
}

// The positions of the keys in their order; equal keys keep theirs.
template <typename Key, typename Less>
std::vector<int> stableOrder(const std::vector<Key>& keys, Less less) {
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return less(keys[size_t(a)], keys[size_t(b)]); });
    return order;
}

} // namespace

ListViewCtl::ListViewCtl(QWidget* parent) : QTreeView(parent), m_model(new ListViewModel(this)) {
    setModel(m_model);
    setRootIsDecorated(false);
    setIndentation(0);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setItemDelegate(new ListViewDelegate(this));
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    header()->setStretchLastSection(false);
    connect(header(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section < m_columns.Count())
            emit ColumnClick(m_columns.Item(Variant(int32_t(section + 1))));
    });
}

ListViewCtl::~ListViewCtl() {
    // Rows are deleted while the collections they report to still exist; a
    // list that goes announces nothing to its watchers, half gone themselves.
    setModel(nullptr);
    m_model->blockSignals(true);
    m_closing = true;
    // The keys' index goes with the rows: it reads keys where rows keep them.
    m_items.Clear();
    for (auto& rows : m_letGo)
        for (auto& row : rows)
            row->detach();
    m_letGo.clear();
}

void ListViewCtl::setView(int view) {
    m_view = view;
    header()->setVisible(m_view == lvwReport && !m_hideHeaders);
}

void ListViewCtl::setFullRowSelect(bool on) {
    m_fullRowSelect = on;
    viewport()->update();
}

void ListViewCtl::setGridlines(bool on) {
    m_gridlines = on;
    viewport()->update();
}

void ListViewCtl::setMultiSelect(bool on) {
    m_multiSelect = on;
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection
                        : QAbstractItemView::SingleSelection);
}

void ListViewCtl::setHideSelection(bool on) {
    m_hideSelection = on;
    viewport()->update();
}

void ListViewCtl::setHideColumnHeaders(bool on) {
    m_hideHeaders = on;
    setView(m_view);
}

void ListViewCtl::setCheckboxes(bool on) {
    m_checkboxes = on;
    if (m_model->count() > 0)
        emit m_model->dataChanged(m_model->index(0, 0), m_model->index(m_model->rowCount() - 1, 0),
                                  {Qt::CheckStateRole});
    viewport()->update();
}

QColor ListViewCtl::BackColor() const {
    return viewport()->palette().color(QPalette::Base);
}

void ListViewCtl::setBackColor(const QColor& color) {
    QPalette pal = palette();
    pal.setColor(QPalette::Base, color);
    setPalette(pal);
}

QColor ListViewCtl::ForeColor() const {
    return palette().color(QPalette::Text);
}

void ListViewCtl::setForeColor(const QColor& color) {
    QPalette pal = palette();
    pal.setColor(QPalette::Text, color);
    setPalette(pal);
}

void ListViewCtl::setOLEDropMode(int mode) {
    m_dropMode = mode;
    setAcceptDrops(mode != ccOLEDropNone);
    viewport()->setAcceptDrops(mode != ccOLEDropNone);
}

void ListViewCtl::setSmallIcons(const ImageList* images) {
    m_smallIcons = images;
    viewport()->update();
}

void ListViewCtl::setStateIcons(const ImageList* images) {
    m_stateIcons = images;
    viewport()->update();
}

ListItem* ListViewCtl::SelectedItem() const {
    m_model->flush();
    const QModelIndex current = currentIndex();
    if (current.isValid() && selectionModel()->isSelected(current.siblingAtColumn(0)))
        return listItemAt(current);
    const std::vector<ListItem*> rows = SelectedItems();
    return rows.empty() ? nullptr : rows.front();
}

std::vector<ListItem*> ListViewCtl::SelectedItems() const {
    m_model->flush();
    // Rows whose first cell is selected, each once, in list order.
    std::vector<int> rows;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        if (range.left() == 0)
            for (int row = range.top(); row <= range.bottom(); ++row)
                rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<ListItem*> items;
    items.reserve(rows.size());
    for (int row : rows)
        if (row < m_model->count())
            items.push_back(m_model->at(row));
    return items;
}

int ListViewCtl::SelectedCount() const {
    return static_cast<int>(SelectedItems().size());
}

void ListViewCtl::setSelectedItem(ListItem* item) {
    if (!item) {
        clearSelection();
        return;
    }
    const QModelIndex index = indexOf(item);
    if (!index.isValid())
        return;
    selectionModel()->setCurrentIndex(
        index, (m_multiSelect ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect) |
                   QItemSelectionModel::Rows);
}

bool ListViewCtl::isRowSelected(const ListItem* item) const {
    const QModelIndex index = indexOf(item);
    return index.isValid() && selectionModel()->isSelected(index);
}

void ListViewCtl::selectRow(ListItem* item, bool selected) {
    const QModelIndex index = indexOf(item);
    if (!index.isValid())
        return;
    selectionModel()->select(
        index, (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                   QItemSelectionModel::Rows);
}

QModelIndex ListViewCtl::indexOf(const ListItem* item, int column) const {
    return item ? m_model->indexOf(item, column) : QModelIndex();
}

QRect ListViewCtl::itemRect(const ListItem* item) const {
    const QModelIndex index = indexOf(item);
    if (!index.isValid())
        return {};
    QRect rect = visualRect(index);
    for (int column = 1; column < m_model->columnCount(); ++column)
        rect = rect.united(visualRect(index.siblingAtColumn(column)));
    return rect;
}

void ListViewCtl::removeRow(ListItem* item) {
    const int row = m_model->rowOf(item);
    if (row < 0)
        return;
    if (m_dropHighlight == item)
        m_dropHighlight = nullptr;
    m_items.forget(item);
    ListItemPtr gone = m_model->take(row);
    gone->detach();
    gone.reset();
    m_model->releaseArenaIfEmpty();
}

void ListViewCtl::clearRows() {
    m_dropHighlight = nullptr;
    m_clearing = true;
    std::vector<ListItemPtr> rows = m_model->takeAll();
    // The next rows show from the top: a load that follows at once would
    // otherwise keep the offset the old rows were scrolled to.
    verticalScrollBar()->setValue(0);
    // Rows of the list's arena end now, so that the arena is free for the
    // next load; only rows made one by one on the heap are slow to free.
    std::vector<ListItemPtr> heapRows;
    for (auto& row : rows) {
        if (row->inArena())
            row->detach();
        else
            heapRows.push_back(std::move(row));
    }
    rows.clear();
    m_model->releaseArenaIfEmpty();
    m_clearing = false;
    letGo(std::move(heapRows));
}

void ListViewCtl::letGo(std::vector<ListItemPtr> rows) {
    if (rows.size() < kLetGoAtOnce || m_closing) {
        for (auto& row : rows)
            row->detach();
        return;
    }
    // Freeing a million rows takes longer than a user waits for the next
    // list to show.
    m_letGo.push_back(std::move(rows));
    if (m_letGoPosted)
        return;
    m_letGoPosted = true;
    QTimer::singleShot(0, this, &ListViewCtl::freeLetGoSlice);
}

void ListViewCtl::freeLetGoSlice() {
    m_letGoPosted = false;
    QElapsedTimer clock;
    clock.start();
    while (!m_letGo.empty()) {
        std::vector<ListItemPtr>& rows = m_letGo.back();
        for (int n = 0; !rows.empty(); ++n) {
            if (n % 1024 == 0 && clock.elapsed() >= kLetGoSliceMs) {
                m_letGoPosted = true;
                QTimer::singleShot(0, this, &ListViewCtl::freeLetGoSlice);
                return;
            }
            rows.back()->detach();
            rows.pop_back();
        }
        m_letGo.pop_back();
    }
}

void ListViewCtl::setDropHighlight(ListItem* item) {
    m_dropHighlight = item;
    viewport()->update();
}

void ListViewCtl::setSortKey(int column) {
    m_sortKey = column;
    if (m_sorted)
        resort();
}

void ListViewCtl::setSortOrder(int order) {
    m_sortOrder = order;
    if (m_sorted)
        resort();
}

void ListViewCtl::setSorted(bool on) {
    m_sorted = on;
    if (on)
        resort();
}

void ListViewCtl::sortBy(int column, int order) {
    m_sortKey = column;
    m_sortOrder = order;
    setSorted(true);
}

void ListViewCtl::resort() {
    if (m_sortKey < 0 || m_sortKey >= m_model->columnCount())
        return;
    // Each row's key is found once: a comparison then reads it where the row
    // keeps it, with no walk over the cells before it and no copy.
    const int count = m_model->count();
    const int column = m_sortKey;
    const bool descending = m_sortOrder == lvwDescending;
    auto less = [descending](QByteArrayView a, QByteArrayView b) {
        return descending ? ListItem::compareCellUtf8(b, a) < 0
                          : ListItem::compareCellUtf8(a, b) < 0;
    };
    // ASCII keys are compared as they are, most by eight bytes alone, held
    // beside each row's position: the sort seldom reads a text. The bytes
    // are those after the start all keys share ("invoice 1", "invoice 2"),
    // which would leave every head alike. They are read while the row is at
    // hand: a big list's rows lie far apart.
    std::vector<QByteArrayView> keys;
    keys.reserve(size_t(count));
    std::vector<std::pair<uint64_t, int>> heads;
    heads.reserve(size_t(count));
    bool ascii = true;
    qsizetype shared = 0;
    // The heads before this row were made with a longer shared start.
    int staleBelow = 0;
    for (int row = 0; row < count; ++row) {
        const QByteArrayView key = m_model->at(row)->cellUtf8(column);
        keys.push_back(key);
        ascii = ascii && isAsciiBytes(key);
        if (!ascii)
            continue;
        const qsizetype before = row == 0 ? key.size() : shared;
        shared = foldedSharedStart(keys.front(), key, before);
        if (shared != before)
            staleBelow = row;
        heads.emplace_back(foldedHead(key.sliced(shared)), row);
    }
    // Rows already in order, as most loads bring them, stay as they are.
    const auto inOrder = [](const auto& sortKeys, const auto& keyLess) {
        for (size_t i = 1; i < sortKeys.size(); ++i)
            if (keyLess(sortKeys[i], sortKeys[i - 1]))
                return false;
        return true;
    };
    if (ascii) {
        if (inOrder(keys, less))
            return;
        for (size_t i = 0; i < size_t(staleBelow); ++i)
            heads[i].first = foldedHead(keys[i].sliced(shared));
        // Keys of one head are alike up to its end, or to the shorter's end.
        const qsizetype known = shared + 8;
        const auto rest = [known](QByteArrayView a, QByteArrayView b) {
            const qsizetype from = std::min({known, a.size(), b.size()});
            return ListItem::compareCellUtf8(a.sliced(from), b.sliced(from));
        };
        if (descending)
            for (auto& head : heads)
                head.first = ~head.first;
        sortByHead(heads);
        // Rows of one head, in their order still, by the rest of their texts.
        for (auto run = heads.begin(); run != heads.end();) {
            const auto end = std::find_if(run, heads.end(),
                                          [&](const auto& h) { return h.first != run->first; });
            if (end - run > 1)
                std::sort(run, end, [&](const auto& a, const auto& b) {
                    const int c = rest(keys[size_t(a.second)], keys[size_t(b.second)]);
                    // Equal texts keep their order, either way.
                    return c != 0 ? (descending ? c > 0 : c < 0) : a.second < b.second;
                });
            run = end;
        }
        std::vector<int> order;
        order.reserve(heads.size());
        for (const auto& head : heads)
            order.push_back(head.second);
        m_model->reorder(order);
        return;
    }
    // Other texts are folded once each, not at every comparison: the sort
    // then compares their units, in the texts' order.
    std::vector<char16_t> folded;
    std::vector<size_t> ends;
    ends.reserve(size_t(count));
    for (int row = 0; row < count; ++row) {
        ListItem::appendFoldedText(m_model->at(row)->cellText(column), folded);
        ends.push_back(folded.size());
    }
    keys = {};
    std::vector<std::u16string_view> foldedKeys;
    foldedKeys.reserve(size_t(count));
    for (size_t row = 0, begin = 0; row < ends.size(); begin = ends[row++])
        foldedKeys.emplace_back(folded.data() + begin, ends[row] - begin);
    const auto foldedLess = [descending](std::u16string_view a, std::u16string_view b) {
        return descending ? b < a : a < b;
    };
    if (!inOrder(foldedKeys, foldedLess))
        m_model->reorder(stableOrder(foldedKeys, foldedLess));
}

void ListViewCtl::holdRowAnnouncements(int belowCount) {
    m_model->holdAnnouncementsBelow(belowCount);
}

int ListViewCtl::announcedRows() const {
    return m_model->announced();
}

bool ListViewCtl::rowsFillView(int rows) const {
    if (rows <= 0)
        return false;
    const QRect last = visualRect(m_model->index(rows - 1, 0));
    // Past the bottom, with the scroll bar shown already: more rows resize nothing.
    return last.isValid() && last.bottom() + 1 > viewport()->height() &&
           verticalScrollBar()->isVisible();
}

void ListViewCtl::layOutNewRows(const std::function<void()>& announce, int before) {
    if (!isVisible()) {
        announce();
        return;
    }
    // The view repaints all it shows after a layout: rows appended below a
    // full screen change none of it, and a big fill's screens of text cost
    // more than its rows. Only the scroll bar shows them.
    const bool offScreen = viewport()->updatesEnabled() && rowsFillView(before);
    if (offScreen)
        viewport()->setAttribute(Qt::WA_UpdatesDisabled, true);
    announce();
    executeDelayedItemsLayout();
    QEvent layout(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &layout);
    if (offScreen)
        viewport()->setAttribute(Qt::WA_UpdatesDisabled, false);
}

void ListViewCtl::scheduleResort() {
    // One sort after a run of adds, when the caller has filled the new rows.
    if (m_resortPosted)
        return;
    m_resortPosted = true;
    QTimer::singleShot(0, this, [this] {
        m_resortPosted = false;
        if (m_sorted)
            resort();
    });
}

void ListViewCtl::itemDestroyed(ListItem* item) {
    if (m_clearing)
        return;
    if (m_dropHighlight == item)
        m_dropHighlight = nullptr;
    m_items.forget(item);
}

ListItem* ListViewCtl::listItemAt(const QModelIndex& index) const {
    return m_model->itemAt(index);
}

ListViewCtl::RowParts ListViewCtl::rowParts(const ListItem* item, const QRect& cell) const {
    RowParts parts;
    int x = cell.left() + item->Indent() * IconSize;
    if (m_stateIcons) {
        parts.state = QRect(x, cell.top(), IconSize, cell.height());
        x += IconSize;
    }
    if (m_smallIcons) {
        parts.icon = QRect(x, cell.top(), IconSize, cell.height());
        x += IconSize + 2;
    }
    parts.label = QRect(x, cell.top(), std::max(0, cell.right() + 1 - x), cell.height());
    if (layoutDirection() == Qt::RightToLeft) {
        parts.state = QStyle::visualRect(Qt::RightToLeft, cell, parts.state);
        parts.icon = QStyle::visualRect(Qt::RightToLeft, cell, parts.icon);
        parts.label = QStyle::visualRect(Qt::RightToLeft, cell, parts.label);
    }
    return parts;
}

ListViewCtl::Hit ListViewCtl::HitTestPixels(QPoint clientPos) const {
    m_model->flush();
    const QPoint pos = clientPos - viewport()->pos();
    if (!viewport()->rect().contains(pos))
        return {};
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return {};
    ListItem* item = listItemAt(index.siblingAtColumn(0));
    if (!item)
        return {};
    if (index.column() != 0)
        return {item, LVHT_ONITEMLABEL};
    const RowParts parts = rowParts(item, visualRect(index));
    if (parts.state.contains(pos))
        return {item, LVHT_ONITEMSTATEICON};
    if (parts.icon.contains(pos))
        return {item, LVHT_ONITEMICON};
    if (parts.label.contains(pos))
        return {item, LVHT_ONITEMLABEL};
    return {item, 0};
}

ListItem* ListViewCtl::HitTest(float x, float y) const {
    const QPoint pos(toPixels(x), toPixels(y));
    const Hit hit = HitTestPixels(pos);
    return hit.flags == LVHT_NOWHERE ? nullptr : hit.item;
}

void ListViewCtl::Refresh() {
    m_model->flush();
    viewport()->update();
}

void ListViewCtl::StartLabelEdit() {
    ListItem* item = SelectedItem();
    if (!item)
        return;
    m_allowManualEdit = true;
    edit(indexOf(item), AllEditTriggers, nullptr);
    m_allowManualEdit = false;
}

ListItem* ListViewCtl::FindItem(const QString& text) const {
    for (int row = 0; row < m_model->count(); ++row)
        if (m_model->at(row)->cellText(0).compare(text, Qt::CaseInsensitive) == 0)
            return m_model->at(row);
    return nullptr;
}

bool ListViewCtl::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    const bool opens = trigger == AllEditTriggers ||
                       (trigger != SelectedClicked && (editTriggers() & trigger) != 0);
    if (!opens || !index.isValid() || state() == EditingState)
        return QTreeView::edit(index, trigger, event);
    if (m_labelEdit == lvwManual && !m_allowManualEdit)
        return false;
    const QModelIndex label = index.siblingAtColumn(0);
    int16_t cancel = 0;
    emit BeforeLabelEdit(&cancel);
    if (cancel)
        return false;
    return QTreeView::edit(label, trigger, event);
}

void ListViewCtl::commitLabel(ListItem* item, const QString& text) {
    // An emptied name is taken back, as Escape would: a row always has one.
    if (text.trimmed().isEmpty())
        return;
    int16_t cancel = 0;
    QString newText = text;
    emit AfterLabelEdit(&cancel, &newText);
    if (!cancel)
        item->setText(text);
}

void ListViewCtl::emitMouse(int which, QMouseEvent* event) {
    const QPointF pos = event->position() + viewport()->pos();
    const int16_t button = buttonsOf(which == 1 ? event->buttons() : event->button());
    const int16_t shift = shiftOf(event->modifiers());
    const float x = static_cast<float>(pos.x() * TwipsPerPixel);
    const float y = static_cast<float>(pos.y() * TwipsPerPixel);
    if (which == 0)
        emit MouseDown(button, shift, x, y);
    else if (which == 1)
        emit MouseMove(button, shift, x, y);
    else
        emit MouseUp(button, shift, x, y);
}

void ListViewCtl::mousePressEvent(QMouseEvent* event) {
    m_lastMousePos = event->position().toPoint() + viewport()->pos();
    emitMouse(0, event);
    QTreeView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const Hit hit = HitTestPixels(m_lastMousePos);
    if (hit.item)
        emit ItemClick(hit.item);
    emit Click();
}

void ListViewCtl::mouseDoubleClickEvent(QMouseEvent* event) {
    m_lastMousePos = event->position().toPoint() + viewport()->pos();
    emitMouse(0, event);
    QTreeView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit DblClick();
}

void ListViewCtl::mouseMoveEvent(QMouseEvent* event) {
    emitMouse(1, event);
    QTreeView::mouseMoveEvent(event);
}

void ListViewCtl::mouseReleaseEvent(QMouseEvent* event) {
    QTreeView::mouseReleaseEvent(event);
    emitMouse(2, event);
}

void ListViewCtl::keyPressEvent(QKeyEvent* event) {
    // Keys the label editor passes on (the Enter that ends the edit) are the
    // editor's: as the list's own keys they would run the row's command.
    if (state() == EditingState) {
        QTreeView::keyPressEvent(event);
        return;
    }
    int16_t code = ui::KeyCodeOf(event->key());
    if (code != 0) {
        emit KeyDown(&code, shiftOf(event->modifiers()));
        if (code == 0) {
            event->accept();
            return;
        }
    }
    // Ctrl with a letter is the control character (Ctrl+C is 3), whatever
    // text the platform gives with it.
    int16_t ascii = ui::KeyAsciiOf(event->key(), event->modifiers(), event->text());
    if (ascii != 0) {
        emit KeyPress(&ascii);
        if (ascii == 0) {
            event->accept();
            return;
        }
    }
    QTreeView::keyPressEvent(event);
}

void ListViewCtl::keyReleaseEvent(QKeyEvent* event) {
    int16_t code = ui::KeyCodeOf(event->key());
    if (code != 0 && state() != EditingState)
        emit KeyUp(&code, shiftOf(event->modifiers()));
    QTreeView::keyReleaseEvent(event);
}

void ListViewCtl::focusInEvent(QFocusEvent* event) {
    QTreeView::focusInEvent(event);
    // Tabbed into with no row chosen (a list filled anew has none), the
    // current row, else the first, is chosen: the arrows and Enter act on it.
    const Qt::FocusReason reason = event->reason();
    if ((reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason) ||
        SelectedItem() != nullptr || m_model->count() == 0)
        return;
    QModelIndex current = currentIndex();
    if (current.isValid()) {
        selectionModel()->select(current,
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return;
    }
    // The first row, in the first column shown (columns may be moved).
    for (int visual = 0; visual < header()->count() && !current.isValid(); ++visual) {
        const int column = header()->logicalIndex(visual);
        if (!isColumnHidden(column) && columnWidth(column) > 0)
            current = model()->index(0, column);
    }
    if (!current.isValid())
        current = model()->index(0, 0);
    selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect |
                                                   QItemSelectionModel::Rows);
}

void ListViewCtl::focusOutEvent(QFocusEvent* event) {
    QTreeView::focusOutEvent(event);
    QWidget* next = QApplication::focusWidget();
    if (next && (next == this || isAncestorOf(next)))
        return;
    bool cancel = false;
    emit Validate(&cancel);
    if (cancel)
        QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
}

void ListViewCtl::dragEnterEvent(QDragEnterEvent* event) {
    if (m_dropMode == ccOLEDropNone) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void ListViewCtl::dragMoveEvent(QDragMoveEvent* event) {
    if (m_dropMode == ccOLEDropNone) {
        event->ignore();
        return;
    }
    int32_t effect = effectOf(event->proposedAction());
    const QPointF pos = event->position() + viewport()->pos();
    emit OLEDragOver(event->mimeData(), &effect, buttonsOf(event->buttons()),
                     shiftOf(event->modifiers()), static_cast<float>(pos.x() * TwipsPerPixel),
                     static_cast<float>(pos.y() * TwipsPerPixel), 2);
    if (effect == 0)
        event->ignore();
    else
        event->acceptProposedAction();
}

void ListViewCtl::dropEvent(QDropEvent* event) {
    if (m_dropMode == ccOLEDropNone) {
        event->ignore();
        return;
    }
    int32_t effect = effectOf(event->proposedAction());
    const QPointF pos = event->position() + viewport()->pos();
    emit OLEDragDrop(event->mimeData(), &effect, buttonsOf(event->buttons()),
                     shiftOf(event->modifiers()), static_cast<float>(pos.x() * TwipsPerPixel),
                     static_cast<float>(pos.y() * TwipsPerPixel));
    event->setDropAction(effect == 2 ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
}
