#pragma once

#include "app/widgets/ListItem.h"
#include "app/widgets/ListViewCtl.h"
#include "platform/core/Variant.h"
#include "platform/ui/ImageList.h"

#include <QWidget>

#include <cstdint>

class QMimeData;

// A list view whose rows may carry an expand/collapse marker (state image 1
// plus, 2 minus) and indented child rows shown directly below their head
// row. Row numbers start at 1; positions are twips of the inner list.
class lvPwCtl : public QWidget {
    Q_OBJECT
public:
    explicit lvPwCtl(QWidget* parent = nullptr);

    ::ListItems& ListItems() { return m_lv.ListItems(); }
    ::ColumnHeaders& ColumnHeaders() { return m_lv.ColumnHeaders(); }
    ListViewCtl& lvObj() { return m_lv; }
    const ListViewCtl& lvObj() const { return m_lv; }

    void setView(long view) { m_lv.setView(static_cast<int>(view)); }
    bool FullRowSelect() const { return m_lv.FullRowSelect(); }
    void setFullRowSelect(bool on) { m_lv.setFullRowSelect(on); }
    long TextBackground() const { return m_lv.TextBackground(); }
    void setTextBackground(long value) { m_lv.setTextBackground(static_cast<int>(value)); }
    void setBackColor(const QColor& color) { m_lv.setBackColor(color); }
    bool MultiSelect() const { return m_lv.MultiSelect(); }
    void setMultiSelect(bool on) { m_lv.setMultiSelect(on); }
    long LabelEdit() const { return m_lv.LabelEdit(); }
    void setLabelEdit(long mode) { m_lv.setLabelEdit(static_cast<int>(mode)); }
    bool Gridlines() const { return m_lv.Gridlines(); }
    void setGridlines(bool on) { m_lv.setGridlines(on); }
    void setSmallIcons(const ImageList* images) { m_lv.setSmallIcons(images); }
    ListItem* SelectedItem() const { return m_lv.SelectedItem(); }
    void setSelectedItem(ListItem* item) { m_lv.setSelectedItem(item); }
    int16_t SortKey() const { return static_cast<int16_t>(m_lv.SortKey()); }
    void setSortKey(int16_t column) { m_lv.setSortKey(column); }
    int16_t SortOrder() const { return static_cast<int16_t>(m_lv.SortOrder()); }
    void setSortOrder(int16_t order) { m_lv.setSortOrder(order); }
    bool Sorted() const { return m_lv.Sorted(); }
    void setSorted(bool on) { m_lv.setSorted(on); }
    // False when the user gave the sort up (ListViewCtl::sortBy).
    bool sortBy(int16_t column, int16_t order) { return m_lv.sortBy(column, order); }
    void setOLEDropMode(long mode) { m_lv.setOLEDropMode(static_cast<int>(mode)); }
    ListItem* DropHighlight() const { return m_lv.DropHighlight(); }
    void setDropHighlight(ListItem* item) { m_lv.setDropHighlight(item); }

    // Places the inner list 20 twips in, 60 twips smaller than the control.
    void Resize();
    void Refresh() { m_lv.Refresh(); }
    ListItem* Add(const Variant& position, const QString& key, const QString& text,
                  const Variant& icon = Variant(), const Variant& smallIcon = Variant(),
                  long indent = 0);
    // Writing the indent clears the marker; writing the marker resets the
    // indent to 0. Rows that do not exist read 0 and ignore writes.
    void SetIndent(long index, long indent);
    long GetIndent(long index) const;
    void SetItemState(long index, long state);
    long GetItemState(long index) const;
    ListItem* HitTest(float x, float y) const { return m_lv.HitTest(x, y); }
    // Marks the parent expanded (unless it is -1) and adds a child row at
    // parent + position; note the text comes before the key.
    ListItem* AddChildItem(long parentIndex, const Variant& position, const QString& text,
                           const QString& key, const Variant& icon = Variant(),
                           const Variant& smallIcon = Variant());
    // Marks the parent collapsed and removes the rows below it that are
    // indented deeper than parentIndent.
    void RemoveChildItems(long parentIndex, long parentIndent);

signals:
    void DblClick(ListItem* item, int32_t stateImage);
    void Click(ListItem* item, bool onMarker, int32_t stateImage);
    void AfterLabelEdit(int16_t* Cancel, QString* NewString);
    void BeforeLabelEdit(int16_t* Cancel);
    void KeyDown(int16_t* KeyCode, int16_t Shift);
    void KeyPress(int16_t* KeyAscii);
    void MouseDown(int16_t Button, int16_t Shift, float x, float y);
    void MouseMove(int16_t Button, int16_t Shift, float x, float y);
    void MouseUp(int16_t Button, int16_t Shift, float x, float y);
    void ColumnClick(ColumnHeader* column);
    void Validate(bool* Cancel);
    // Never raised: the inner list's item click is dropped.
    void ItemClick(ListItem* item);
    void OLEDragDrop(const QMimeData* Data, int32_t* Effect, int16_t Button, int16_t Shift, float x,
                     float y);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ListItem* row(long index) const;
    // The state-image index of a row, its indent into *indent; false (and
    // *indent untouched) when the row does not exist.
    bool readRow(long index, long* indent, long* state) const;
    void writeRow(long index, long indent, long state);
    void raiseClick(bool doubleClick);
    void raiseDrop(const QMimeData* data, int32_t* effect, int16_t button, int16_t shift, float x,
                   float y);
    void ensureVisibleLater(int row);

    ImageList m_stateIcons;
    ImageList m_imageList1;
    ListViewCtl m_lv;
};
