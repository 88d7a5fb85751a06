/*
 * Puts a list-view style interface, numbered from 1, over a table view and its row model. The
 * headers kept here hold captions, widths and tags, while the model receives just the captions.
 * Added rows go with their icon into the model, which stages them, so the item getters see a row
 * only once a full batch, a Flush or a sort has published it. A change of the sort settings
 * re-sorts at once, but only while sorting is on.
 */
#include "ReportListView.h"

#include "platform/ui/ImageList.h"
#include "platform/ui/Twips.h"

#include <QFontMetrics>
#include <QHeaderView>

ReportListView::ReportListView(QWidget* parent) : QTableView(parent) {
    setModel(&m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows of one height: the view then places any row without measuring
    // the others.
    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // At least 18 pixels: a font 12 high gives 18, one 20 high gives 24.
    rows->setDefaultSectionSize(std::max(18, fontMetrics().height() + 4));
    horizontalHeader()->setHighlightSections(false);
    // Without clickable sections the header sends no sectionClicked, and ColumnClick would never
    // be emitted.
    horizontalHeader()->setSectionsClickable(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { emit ColumnClick(section + 1); });
}

bool ReportListView::MultiSelect() const {
    return selectionMode() == QAbstractItemView::ExtendedSelection;
}

void ReportListView::setMultiSelect(bool on) {
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection
                        : QAbstractItemView::SingleSelection);
}

bool ReportListView::FullRowSelect() const {
    return selectionBehavior() == QAbstractItemView::SelectRows;
}

void ReportListView::setFullRowSelect(bool on) {
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

void ReportListView::setHideSelection(bool on) {
    m_hideSelection = on;
    // A selection that stays visible looks the same with and without focus.
    QPalette p = palette();
    const QPalette active = QPalette();
    // Hiding paints the selected cells of an unfocused list in the ordinary base and text colours.
    // The selection itself stays, and its highlight returns with the focus.
    p.setColor(QPalette::Inactive, QPalette::Highlight,
               on ? active.color(QPalette::Inactive, QPalette::Base)
                  : active.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               on ? active.color(QPalette::Inactive, QPalette::Text)
                  : active.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);
}

void ReportListView::ClearColumnHeaders() {
    m_headers.clear();
    m_model.setColumns({});
}

void ReportListView::AddColumnHeader(const QString& text, int32_t widthTwips, int alignment,
                                     const Variant& tag) {
    m_headers.push_back(Header{text, widthTwips, alignment, tag});
    QStringList captions;
    for (const Header& h : m_headers)
        captions << h.text;
    // Setting the captions resets the model, and with it the view's sections, so the widths of all
    // headers are applied again, not just the new one's.
    m_model.setColumns(captions);
    for (size_t i = 0; i < m_headers.size(); ++i)
        setColumnWidth(static_cast<int>(i), ui::PixelsFromTwips(m_headers[i].widthTwips));
}

QString ReportListView::ColumnHeaderText(int column) const {
    return column >= 1 && column <= ColumnHeaderCount()
               ? m_headers[static_cast<size_t>(column - 1)].text
               : QString();
}

int32_t ReportListView::ColumnHeaderWidth(int column) const {
    return column >= 1 && column <= ColumnHeaderCount()
               ? m_headers[static_cast<size_t>(column - 1)].widthTwips
               : 0;
}

Variant ReportListView::ColumnHeaderTag(int column) const {
    return column >= 1 && column <= ColumnHeaderCount()
               ? m_headers[static_cast<size_t>(column - 1)].tag
               : Variant();
}

void ReportListView::setColumnHeaderTag(int column, const Variant& tag) {
    if (column >= 1 && column <= ColumnHeaderCount())
        m_headers[static_cast<size_t>(column - 1)].tag = tag;
}

void ReportListView::AddItem(const QString& key, const QString& text, const QStringList& subItems,
                             const QString& smallIcon) {
    QStringList cells;
    cells.reserve(subItems.size() + 1);
    cells << text << subItems;
    AddItemCells(key, std::move(cells), smallIcon);
}

void ReportListView::AddItemCells(const QString& key, QStringList cells, const QString& smallIcon) {
    m_model.AddRow(key, std::move(cells), smallIcon.isEmpty() ? QIcon() : iconOf(smallIcon));
}

const QIcon& ReportListView::iconOf(const QString& key) {
    // The image is looked up again only when the key or the list differs from the last call. The
    // list is compared too, since another list may hold a different image under the same key. The
    // returned reference is good until the next call, so the model copies the icon into its row.
    if (key != m_iconKey || m_smallIcons != m_iconList) {
        m_iconKey = key;
        m_iconList = m_smallIcons;
        m_icon = m_smallIcons ? m_smallIcons->Picture(Variant(key)) : QIcon();
    }
    return m_icon;
}

QString ReportListView::ItemKey(int row) const {
    // Row 1 is the model's row 0. Row 0 becomes -1, which RowAt answers with null, so the key
    // comes back empty.
    const ReportRowModel::Row* r = m_model.RowAt(row - 1);
    return r ? r->key : QString();
}

QString ReportListView::ItemText(int row) const {
    const ReportRowModel::Row* r = m_model.RowAt(row - 1);
    return r ? r->cells.value(0) : QString();
}

QString ReportListView::SubItem(int row, int n) const {
    const ReportRowModel::Row* r = m_model.RowAt(row - 1);
    // Cell 0 is the row's text, so n = 0 is refused here rather than returning that text as a
    // sub-item.
    return r && n >= 1 ? r->cells.value(n) : QString();
}

void ReportListView::setSortKey(int column) {
    m_sortKey = column;
    resort();
}

void ReportListView::setSortOrder(int order) {
    m_sortOrder = order;
    resort();
}

void ReportListView::setSorted(bool on) {
    m_sorted = on;
    resort();
}

void ReportListView::resort() {
    if (!m_sorted)
        return;
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(
        m_sortKey, m_sortOrder == lvwDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
    // The model publishes its staged rows before sorting, so they take part. Rows added afterwards
    // go to the end until one of the sort setters runs again.
    m_model.SortByColumn(m_sortKey,
                         m_sortOrder == lvwDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
}
