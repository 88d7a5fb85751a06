#include "ListViewCtl.h"

#include "ListItem.h"
#include "ListViewDelegate.h"
#include "ListViewModel.h"
#include "SlicedListFill.h"
#include "platform/core/GlobalsReset.h"
#include "platform/ui/BackgroundWork.h"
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
#include <QPointer>
#include <QScopeGuard>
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

// A sort of fewer rows is a call; one of more is done beside the window.
constexpr int kSortBesideRows = 20000;
// Waited for before the window's events run on: a sort that ends within it
// lets nothing else run in between, as a call would.
constexpr int kSortQuietWaitMs = 20;
// The copy of a big list's sort column holds the window this long at most
// between its events; the clock is read once per so many rows.
constexpr qint64 kSortCopySliceMs = 40;
constexpr int kSortCopyClockRows = 4096;

ListViewCtl::SortStepHook g_sortStepHook;

void resetSortStepHook() {
    g_sortStepHook = nullptr;
}
TALLYBOOK_REGISTER_GLOBALS_RESET(resetSortStepHook);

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
    m_sortCells.reset();
    m_clearing = true;
    pages::LargePageVector<ListItemPtr> rows = m_model->takeAll();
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
    sortAs(column, m_sortOrder, m_sorted);
}

void ListViewCtl::setSortOrder(int order) {
    sortAs(m_sortKey, order, m_sorted);
}

void ListViewCtl::setSorted(bool on) {
    sortAs(m_sortKey, m_sortOrder, on);
}

bool ListViewCtl::sortBy(int column, int order) {
    return sortAs(column, order, true);
}

bool ListViewCtl::sortAs(int column, int order, bool sorted) {
    const int keyBefore = m_sortKey;
    const int orderBefore = m_sortOrder;
    const bool inOrderBefore = m_sorted && !m_orderStale;
    m_sortKey = column;
    m_sortOrder = order;
    m_sorted = sorted;
    m_orderStale = false;
    if (!sorted || resort())
        return true;
    // Given up: the rows are as they were. In the order they had, that order
    // stands; else the list is to be sorted so, but adds wait for the next sort.
    if (inOrderBefore) {
        m_sortKey = keyBefore;
        m_sortOrder = orderBefore;
    } else {
        m_orderStale = true;
    }
    return false;
}

void ListViewCtl::setColumnRanking(int column, ListColumnSort::Ranking ranking) {
    std::erase_if(m_rankings, [column](const auto& r) { return r.first == column; });
    if (ranking)
        m_rankings.emplace_back(column, std::move(ranking));
    m_sortCells.reset();
}

ListColumnSort::Ranking ListViewCtl::rankingOf(int column) const {
    for (const auto& [rankedColumn, ranking] : m_rankings)
        if (rankedColumn == column)
            return ranking;
    return {};
}

std::unique_ptr<ListViewCtl::SortCells> ListViewCtl::takeSortCells(int column, bool descending) {
    std::unique_ptr<SortCells> cells = std::move(m_sortCells);
    const int count = m_model->count();
    if (!cells || cells->column != column || cells->descending != descending ||
        cells->rows > count ||
        m_model->generation() - cells->generation != uint64_t(count - cells->rows))
        return nullptr;
    return cells;
}

void ListViewCtl::copySortCells() {
    const int column = m_sortKey;
    if (column < 0 || column >= m_model->columnCount()) {
        m_sortCells.reset();
        return;
    }
    const bool descending = m_sortOrder == lvwDescending;
    m_sortCells = takeSortCells(column, descending);
    if (!m_sortCells)
        m_sortCells.reset(
            new SortCells{column, descending, 0, 0, ListColumnSort(descending, rankingOf(column))});
    SortCells& cells = *m_sortCells;
    const int count = m_model->count();
    for (int row = cells.rows; row < count; ++row)
        cells.sort.add(m_model->at(row)->cellUtf8(column));
    cells.rows = count;
    cells.generation = m_model->generation();
}

void ListViewCtl::SetSortStepHook(SortStepHook hook) {
    g_sortStepHook = std::move(hook);
}

bool ListViewCtl::resort() {
    // Asked again while a big sort waits for its order: that sort starts
    // again, as the list is then.
    if (m_resorting) {
        m_resortAgain = true;
        return true;
    }
    // A fill still running sorts every row once its last is in.
    if (m_model->count() >= kSortBesideRows && SlicedListFill::Of(*this))
        return true;
    const QPointer<ListViewCtl> alive = this;
    m_resorting = true;
    const auto done = qScopeGuard([&] {
        if (alive)
            m_resorting = false;
    });
    // Rows that change while a big sort runs beside the window are sorted again.
    for (;;) {
        m_resortAgain = false;
        if (m_sortKey < 0 || m_sortKey >= m_model->columnCount())
            return true;
        const int column = m_sortKey;
        const bool descending = m_sortOrder == lvwDescending;
        const int count = m_model->count();
        // The first rows' cells may have been copied as a fill brought them.
        std::unique_ptr<SortCells> copied = takeSortCells(column, descending);
        ListColumnSort sort =
            copied ? std::move(copied->sort) : ListColumnSort(descending, rankingOf(column));
        const int first = copied ? copied->rows : 0;
        copied.reset();
        sort.reserve(size_t(count));
        // Each row's cell is copied once, while the row is at hand: the order
        // is then found from the copy alone, wherever it runs. A big list's
        // rows lie far apart: the window paints and runs its timers between
        // slices of the copy (the user's input waits), and a row changed
        // meanwhile starts it again.
        const uint64_t generation = m_model->generation();
        QElapsedTimer slice;
        slice.start();
        bool changed = false;
        for (int row = first; row < count && !changed; ++row) {
            sort.add(m_model->at(row)->cellUtf8(column));
            if (count < kSortBesideRows || row % kSortCopyClockRows != kSortCopyClockRows - 1 ||
                slice.elapsed() < kSortCopySliceMs)
                continue;
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            if (!alive)
                return false;
            changed = m_model->generation() != generation || m_resortAgain;
            slice.restart();
        }
        if (changed)
            continue;
        std::optional<std::vector<int>> order;
        if (count < kSortBesideRows) {
            order = sort.order();
        } else {
            BackgroundWork work(window(), QStringLiteral("ListSortProgress"),
                                QStringLiteral("Sorting the list..."));
            work.setQuietWait(kSortQuietWaitMs);
            const bool ordered = work.run([&](BackgroundWork::Progress& progress) {
                if (g_sortStepHook)
                    g_sortStepHook();
                order = sort.order([&progress] { return progress.cancelled(); });
                return true;
            });
            if (!alive || !ordered)
                return false;
            if (m_model->generation() != generation || m_resortAgain)
                continue;
        }
        for (const auto& [row, text] : sort.newTexts())
            m_model->at(row)->setCellText(column, text);
        if (order)
            m_model->reorder(*order);
        return true;
    }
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
        if (m_sorted && !m_orderStale)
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
