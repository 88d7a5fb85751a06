#pragma once

#include "ReportRowModel.h"

#include "platform/core/Variant.h"

#include <QString>
#include <QStringList>
#include <QTableView>

#include <cstdint>
#include <vector>

class ImageList;

// The list a report fills: a table view over a row model, so only the rows on
// screen are painted. It offers the list-view members reports use: rows keyed
// by text with a text, sub-items and a small icon, column headers with their
// tags and widths in twips, sorting by the text of a column, and the list's
// settings. Columns and rows are numbered from 1, as the list view numbers
// them; sub-item n is the row's cell n + 1.
class ReportListView : public QTableView {
    Q_OBJECT
public:
    enum ViewMode { lvwIcon = 0, lvwSmallIcon = 1, lvwList = 2, lvwReport = 3 };
    enum LabelEditMode { lvwAutomatic = 0, lvwManual = 1 };
    enum SortOrderValue { lvwAscending = 0, lvwDescending = 1 };
    enum ColumnAlignment { lvwColumnLeft = 0, lvwColumnRight = 1, lvwColumnCenter = 2 };

    explicit ReportListView(QWidget* parent = nullptr);

    ReportRowModel& Rows() { return m_model; }
    const ReportRowModel& Rows() const { return m_model; }

    int View() const { return m_view; }
    void setView(int view) { m_view = view; }
    int LabelEdit() const { return m_labelEdit; }
    void setLabelEdit(int mode) { m_labelEdit = mode; }
    bool MultiSelect() const;
    void setMultiSelect(bool on);
    bool FullRowSelect() const;
    void setFullRowSelect(bool on);
    bool HideSelection() const { return m_hideSelection; }
    void setHideSelection(bool on);
    // Not owned; must outlive the list or be unset.
    const ImageList* SmallIcons() const { return m_smallIcons; }
    void setSmallIcons(const ImageList* images) { m_smallIcons = images; }

    // Column headers.
    void ClearColumnHeaders();
    void AddColumnHeader(const QString& text, int32_t widthTwips, int alignment = lvwColumnLeft,
                         const Variant& tag = Variant());
    int ColumnHeaderCount() const { return static_cast<int>(m_headers.size()); }
    QString ColumnHeaderText(int column) const;
    int32_t ColumnHeaderWidth(int column) const;
    Variant ColumnHeaderTag(int column) const;
    void setColumnHeaderTag(int column, const Variant& tag);

    // Rows. The key is refused (error 35602) when a row has it already; the
    // icon is the key of an image of SmallIcons, or empty for none.
    void AddItem(const QString& key, const QString& text, const QStringList& subItems = {},
                 const QString& smallIcon = QString());
    // The same with the row's text and sub-items as its cells, in order.
    void AddItemCells(const QString& key, QStringList cells, const QString& smallIcon = QString());
    // Shows the rows added since the last batch.
    void Flush() { m_model.Flush(); }
    void ClearItems() { m_model.Clear(); }
    // Makes room for this many rows.
    void ReserveItems(int rows) { m_model.Reserve(rows); }
    int ItemCount() const { return m_model.Count(); }
    QString ItemKey(int row) const;
    QString ItemText(int row) const;
    // Sub-item n (from 1) of a row; "" when there is none.
    QString SubItem(int row, int n) const;

    // Sorting: the column (0-based), the order, and whether the list sorts.
    int SortKey() const { return m_sortKey; }
    void setSortKey(int column);
    int SortOrder() const { return m_sortOrder; }
    void setSortOrder(int order);
    bool Sorted() const { return m_sorted; }
    void setSorted(bool on);

signals:
    // A click on a column header (from 1).
    void ColumnClick(int column);

private:
    struct Header {
        QString text;
        int32_t widthTwips = 0;
        int alignment = lvwColumnLeft;
        Variant tag;
    };
    void resort();
    const QIcon& iconOf(const QString& key);

    ReportRowModel m_model;
    std::vector<Header> m_headers;
    const ImageList* m_smallIcons = nullptr;
    // The icon of the last key asked for: a report gives every row the same.
    QString m_iconKey;
    QIcon m_icon;
    const ImageList* m_iconList = nullptr;
    int m_view = lvwReport;
    int m_labelEdit = lvwAutomatic;
    int m_sortKey = 0;
    int m_sortOrder = lvwAscending;
    bool m_sorted = false;
    bool m_hideSelection = true;
};
