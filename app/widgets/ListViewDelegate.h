#pragma once

#include <QStyledItemDelegate>

class ListViewCtl;

// Paints a list view's rows: the indent, the state image and the small icon
// before the text of the first cell, grid lines, the drop-highlighted row;
// and hands a finished label edit to the list for its events.
class ListViewDelegate : public QStyledItemDelegate {
public:
    explicit ListViewDelegate(ListViewCtl* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    ListViewCtl* m_view;
};
