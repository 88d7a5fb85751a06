#pragma once

#include "ColumnHeaders.h"
#include "ListColumnSort.h"
#include "ListItem.h"
#include "ListItems.h"
#include "platform/ui/Twips.h"

#include <QColor>
#include <QPoint>
#include <QTreeView>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ImageList;
class ListViewModel;
class QMimeData;

// Hit-test flags of a list view.
enum ListHitFlags : int {
    LVHT_NOWHERE = 1,
    LVHT_ONITEMICON = 2,
    LVHT_ONITEMLABEL = 4,
    LVHT_ONITEMSTATEICON = 8,
    LVHT_ONITEM = 14,
};

// The list view every list of the program uses: a flat view over a model of
// compact rows, with the list view's row collection, columns, keys, sub-items,
// icons, text sort, label edit, drop highlight and hit test. Positions and
// sizes given to it and reported by it are twips of its own client area.
class ListViewCtl : public QTreeView {
    Q_OBJECT
public:
    static constexpr int TwipsPerPixel = ui::kTwipsPerPixel;
    static constexpr int IconSize = 16;

    enum ViewMode { lvwIcon = 0, lvwSmallIcon = 1, lvwList = 2, lvwReport = 3 };
    enum LabelEditMode { lvwAutomatic = 0, lvwManual = 1 };
    enum SortOrderValue { lvwAscending = 0, lvwDescending = 1 };
    enum DropMode { ccOLEDropNone = 0, ccOLEDropManual = 1 };

    struct Hit {
        ListItem* item = nullptr;
        int flags = LVHT_NOWHERE;
    };

    explicit ListViewCtl(QWidget* parent = nullptr);
    ~ListViewCtl() override;

    ::ListItems& ListItems() { return m_items; }
    const ::ListItems& ListItems() const { return m_items; }
    ::ColumnHeaders& ColumnHeaders() { return m_columns; }

    int View() const { return m_view; }
    void setView(int view);
    bool FullRowSelect() const { return m_fullRowSelect; }
    void setFullRowSelect(bool on);
    bool Gridlines() const { return m_gridlines; }
    void setGridlines(bool on);
    bool MultiSelect() const { return m_multiSelect; }
    void setMultiSelect(bool on);
    int LabelEdit() const { return m_labelEdit; }
    void setLabelEdit(int mode) { m_labelEdit = mode; }
    bool HideSelection() const { return m_hideSelection; }
    void setHideSelection(bool on);
    bool HideColumnHeaders() const { return m_hideHeaders; }
    void setHideColumnHeaders(bool on);
    bool Checkboxes() const { return m_checkboxes; }
    void setCheckboxes(bool on);
    int TextBackground() const { return m_textBackground; }
    void setTextBackground(int value) { m_textBackground = value; }
    QColor BackColor() const;
    void setBackColor(const QColor& color);
    QColor ForeColor() const;
    void setForeColor(const QColor& color);
    int OLEDropMode() const { return m_dropMode; }
    void setOLEDropMode(int mode);

    // Image lists are not owned; they must outlive the list or be unset.
    const ImageList* SmallIcons() const { return m_smallIcons; }
    void setSmallIcons(const ImageList* images);
    const ImageList* Icons() const { return m_icons; }
    void setIcons(const ImageList* images) { m_icons = images; }
    const ImageList* StateIcons() const { return m_stateIcons; }
    void setStateIcons(const ImageList* images);

    // The selected row: the current row when it is selected, else the first
    // selected row; none when nothing is selected.
    ListItem* SelectedItem() const;
    // Makes the row the current and selected row; none clears the selection.
    void setSelectedItem(ListItem* item);
    // The selected rows in list order.
    std::vector<ListItem*> SelectedItems() const;
    int SelectedCount() const;
    ListItem* DropHighlight() const { return m_dropHighlight; }
    void setDropHighlight(ListItem* item);

    int SortKey() const { return m_sortKey; }
    void setSortKey(int column);
    int SortOrder() const { return m_sortOrder; }
    void setSortOrder(int order);
    bool Sorted() const { return m_sorted; }
    void setSorted(bool on);
    // Sorted by the column in the order, once: the setters one after another
    // sort a sorted list again at each. A list of many rows is sorted beside
    // the window, under a progress window whose Cancel leaves the rows as
    // they were: false then, and the sort key and order are those the rows
    // are in (when they were sorted before).
    bool sortBy(int column, int order);
    // The column sorts by the ranking of its texts, not by the texts.
    void setColumnRanking(int column, ListColumnSort::Ranking ranking);
    // Told on the sort's own thread before it orders a big list (tests: a
    // known point to give it up); an empty function tells nobody.
    using SortStepHook = std::function<void()>;
    static void SetSortStepHook(SortStepHook hook);

    // The row at a point in twips of the list's client area, or none.
    ListItem* HitTest(float x, float y) const;
    Hit HitTestPixels(QPoint clientPos) const;
    // Where the last mouse press fell, in pixels of the client area.
    QPoint LastMousePos() const { return m_lastMousePos; }
    void Refresh();
    // Starts editing the selected row's text (also under manual label edit).
    void StartLabelEdit();
    // The first row whose text equals the text, letter case ignored.
    ListItem* FindItem(const QString& text) const;

    // Part rectangles of a row's first cell, in viewport pixels.
    struct RowParts {
        QRect state;
        QRect icon;
        QRect label;
    };
    RowParts rowParts(const ListItem* item, const QRect& cell) const;
    ListItem* listItemAt(const QModelIndex& index) const;
    // While rows come in slices: the view learns of rows appended from the
    // event loop only once there are at least this many (0: at once).
    void holdRowAnnouncements(int belowCount);
    // The rows the view knows of.
    int announcedRows() const;
    // While a fill holds its sort back to its end: copies the sort column's
    // cells of the rows appended since the last call, while they are at
    // hand, so that the sort then copies only the rest. Any other change of
    // the rows meanwhile makes that sort copy every row again.
    void copySortCells();
    // The model index of a row's cell (the view learns of new rows first).
    QModelIndex indexOf(const ListItem* item, int column = 0) const;
    // The view's rectangle of a row, in viewport pixels.
    QRect itemRect(const ListItem* item) const;

    static int toPixels(double twips) { return ui::PixelsFromTwips(twips); }
    static float toTwips(int pixels) { return static_cast<float>(ui::TwipsFromPixels(pixels)); }

signals:
    void ItemClick(ListItem* item);
    void Click();
    void DblClick();
    void ColumnClick(ColumnHeader* column);
    void BeforeLabelEdit(int16_t* Cancel);
    void AfterLabelEdit(int16_t* Cancel, QString* NewString);
    void ItemCheck(ListItem* item);
    void KeyDown(int16_t* KeyCode, int16_t Shift);
    void KeyPress(int16_t* KeyAscii);
    void KeyUp(int16_t* KeyCode, int16_t Shift);
    void MouseDown(int16_t Button, int16_t Shift, float x, float y);
    void MouseMove(int16_t Button, int16_t Shift, float x, float y);
    void MouseUp(int16_t Button, int16_t Shift, float x, float y);
    void Validate(bool* Cancel);
    void OLEDragOver(const QMimeData* Data, int32_t* Effect, int16_t Button, int16_t Shift, float x,
                     float y, int16_t State);
    void OLEDragDrop(const QMimeData* Data, int32_t* Effect, int16_t Button, int16_t Shift, float x,
                     float y);

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class ListItem;
    friend class ::ListItems;
    friend class ListViewDelegate;
    friend class ListViewModel;
    friend class ColumnHeader;
    friend class ::ColumnHeaders;
    void itemDestroyed(ListItem* item);
    bool isRowSelected(const ListItem* item) const;
    void selectRow(ListItem* item, bool selected);
    void removeRow(ListItem* item);
    void clearRows();
    // Frees the rows a clear took out, a slice at a time from the event
    // loop when there are many: the list's next rows show meanwhile.
    void letGo(std::vector<ListItemPtr> rows);
    void freeLetGoSlice();
    // The setters' common road; false when the user gave the sort up.
    bool sortAs(int column, int order, bool sorted);
    // False when the user gave it up.
    bool resort();
    // The sort column's ranking, or none.
    ListColumnSort::Ranking rankingOf(int column) const;
    void scheduleResort();
    // Lets the model announce rows appended after the `before` it had, then
    // lays them out with the scroll bars they need before the next paint,
    // which would otherwise paint the rows twice: once at its own layout,
    // again once the queued scroll bar shows.
    void layOutNewRows(const std::function<void()>& announce, int before);
    // True when the first `rows` rows reach below the viewport, so a row
    // after them is not on screen and needs no room the view lacks.
    bool rowsFillView(int rows) const;
    void emitMouse(int which, QMouseEvent* event);
    void commitLabel(ListItem* item, const QString& text);
    bool m_allowManualEdit = false;

    ListViewModel* m_model;
    ::ListItems m_items{this};
    ::ColumnHeaders m_columns{this};
    const ImageList* m_smallIcons = nullptr;
    const ImageList* m_icons = nullptr;
    const ImageList* m_stateIcons = nullptr;
    ListItem* m_dropHighlight = nullptr;
    std::vector<std::vector<ListItemPtr>> m_letGo;
    QPoint m_lastMousePos;
    int m_view = lvwReport;
    int m_labelEdit = lvwAutomatic;
    int m_sortKey = 0;
    int m_sortOrder = lvwAscending;
    int m_textBackground = 0;
    int m_dropMode = ccOLEDropNone;
    bool m_sorted = false;
    // Sorted is wanted, but the rows are not in that order: the sort was
    // given up, and rows added wait for the next one.
    bool m_orderStale = false;
    // A big sort waits for its order; asked again meanwhile.
    bool m_resorting = false;
    bool m_resortAgain = false;
    std::vector<std::pair<int, ListColumnSort::Ranking>> m_rankings;
    // The sort column's cells of the first rows, copied while a fill ran.
    struct SortCells {
        int column = 0;
        bool descending = false;
        int rows = 0;
        uint64_t generation = 0; // the model's after the copy
        ListColumnSort sort;
    };
    std::unique_ptr<SortCells> m_sortCells;
    // The copy when it still holds the first rows as they are: only rows
    // appended since, each a generation of the model.
    std::unique_ptr<SortCells> takeSortCells(int column, bool descending);
    bool m_fullRowSelect = false;
    bool m_gridlines = false;
    bool m_multiSelect = false;
    bool m_hideSelection = true;
    bool m_hideHeaders = false;
    bool m_checkboxes = false;
    bool m_clearing = false;
    bool m_resortPosted = false;
    bool m_letGoPosted = false;
    bool m_closing = false;
};
