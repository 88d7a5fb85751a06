/*
 * Draws, measures and edits a list's cells on top of Qt's styled delegate. Painting, clicks and
 * editing find the row's item through column 0 of the index, and all take the label's place from
 * the list's rowParts, so the check box and the editor lie where the label is drawn. Without an
 * item, painting, events and editor placement fall back to the base class, and an edit is dropped.
 */
#include "ListViewDelegate.h"

#include "ListItem.h"
#include "ListViewCtl.h"
#include "platform/ui/BidiText.h"
#include "platform/ui/ImageList.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>

ListViewDelegate::ListViewDelegate(ListViewCtl* view) : QStyledItemDelegate(view), m_view(view) {}

void ListViewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    ListItem* item = m_view->listItemAt(index.siblingAtColumn(0));
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // A path or other left-to-right text keeps its order in a right-to-left
    // list; the row's stored text is left as it is.
    if (opt.direction == Qt::RightToLeft)
        opt.text = ui::IsolateLeftToRight(opt.text);
    if (!item) {
        QStyledItemDelegate::paint(painter, opt, index);
        return;
    }
    const bool hidden = m_view->HideSelection() && !m_view->hasFocus();
    // The drop target is tested first, so it looks selected even in a list that hides its
    // selection without focus. Otherwise cells past the first column lose the mark unless
    // FullRowSelect is on.
    if (item == m_view->DropHighlight())
        opt.state |= QStyle::State_Selected;
    else if (hidden || (index.column() != 0 && !m_view->FullRowSelect()))
        opt.state &= ~QStyle::State_Selected;
    // The model keeps one column even when the list has no headers, so a cell may have no header
    // to ask and keeps its default alignment. Headers count from 1: cell column 2 asks for Item 3.
    if (index.column() < m_view->ColumnHeaders().Count()) {
        const int align =
            m_view->ColumnHeaders().Item(Variant(int32_t(index.column() + 1)))->Alignment();
        opt.displayAlignment =
            Qt::AlignVCenter | (align == ColumnHeader::lvwColumnRight    ? Qt::AlignRight
                                : align == ColumnHeader::lvwColumnCenter ? Qt::AlignHCenter
                                                                         : Qt::AlignLeft);
    }
    QStyle* style = m_view->style();
    if (index.column() == 0) {
        // The indent stays unselected; marker and icon sit before the label.
        const ListViewCtl::RowParts parts = m_view->rowParts(item, opt.rect);
        if (const ImageList* states = m_view->StateIcons(); states && item->StateImage() > 0) {
            const QIcon marker = states->Picture(Variant(int32_t(item->StateImage())));
            marker.paint(painter, parts.state);
        }
        if (const ImageList* icons = m_view->SmallIcons()) {
            const QIcon icon = icons->Picture(item->SmallIcon());
            if (!icon.isNull())
                icon.paint(painter, parts.icon);
        }
        // The style is left only the label's rectangle, and the decoration is cleared so that it
        // neither draws an icon nor keeps room for one.
        opt.rect = parts.label;
        opt.icon = QIcon();
        opt.features &= ~QStyleOptionViewItem::HasDecoration;
    }
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, m_view);
    if (m_view->Gridlines()) {
        painter->save();
        painter->setPen(opt.palette.color(QPalette::Mid));
        // The rectangle as passed in, since opt.rect has shrunk to the label in the first cell and
        // the lines must run along the whole cell.
        const QRect r = option.rect;
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->restore();
    }
}

QSize ListViewDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // However small the font, a row has room for an icon and one pixel more; a taller text keeps
    // its height.
    size.setHeight(std::max(size.height(), ListViewCtl::IconSize + 1));
    return size;
}

bool ListViewDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
    // The check box is drawn in the label part of the first cell; clicks are
    // taken there too.
    ListItem* item = m_view->listItemAt(index.siblingAtColumn(0));
    if (!item || index.column() != 0)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    QStyleOptionViewItem opt = option;
    opt.rect = m_view->rowParts(item, option.rect).label;
    // A click on the box ends in the model's setData with Qt::CheckStateRole.
    return QStyledItemDelegate::editorEvent(event, model, opt, index);
}

void ListViewDelegate::setModelData(QWidget* editor, QAbstractItemModel*,
                                    const QModelIndex& index) const {
    auto* line = qobject_cast<QLineEdit*>(editor);
    ListItem* item = m_view->listItemAt(index.siblingAtColumn(0));
    // The text goes to the list and not to the model, whose setData takes check states only.
    if (line && item)
        m_view->commitLabel(item, line->text());
}

void ListViewDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const {
    ListItem* item = m_view->listItemAt(index.siblingAtColumn(0));
    if (!item) {
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
        return;
    }
    editor->setGeometry(m_view->rowParts(item, option.rect).label);
}
