#pragma once

#include "ListSubItem.h"
#include "platform/core/Variant.h"

#include <QColor>
#include <QString>
#include <QTreeWidgetItem>

class ListViewCtl;

// One row of a list view. Rows are top-level items of the inner tree, so a
// sort may move any row, child rows included.
class ListItem : public QTreeWidgetItem {
public:
    static constexpr int ItemType = QTreeWidgetItem::UserType + 101;

    explicit ListItem(ListViewCtl* view);
    ~ListItem() override;
    ListItem(const ListItem&) = delete;
    ListItem& operator=(const ListItem&) = delete;

    ListViewCtl* ListView() const { return m_view; }

    // 1-based position in the list; 0 once the row has left it.
    int Index() const;

    QString Key() const { return m_key; }
    // An empty key removes the key; a key another row has raises error 35602.
    void setKey(const QString& key);

    QString Text() const { return text(0); }
    void setText(const QString& text);

    // Sub-item n is column n + 1; n runs from 1 to the column count - 1.
    QString SubItems(int n) const;
    void setSubItems(int n, const QString& text);
    ListSubItem ListSubItems(int n);

    Variant SmallIcon() const { return m_smallIcon; }
    void setSmallIcon(const Variant& indexOrKey);
    Variant Icon() const { return m_icon; }
    void setIcon(const Variant& indexOrKey) { m_icon = indexOrKey; }

    bool Selected() const { return isSelected(); }
    void setSelected(bool selected);
    bool Checked() const { return m_checked; }
    void setChecked(bool checked);

    Variant Tag() const { return m_tag; }
    void setTag(const Variant& tag) { m_tag = tag; }
    QColor ForeColor() const { return ListSubItem(const_cast<ListItem*>(this), 0).ForeColor(); }
    void setForeColor(const QColor& color) { ListSubItem(this, 0).setForeColor(color); }
    bool Bold() const { return ListSubItem(const_cast<ListItem*>(this), 0).Bold(); }
    void setBold(bool bold) { ListSubItem(this, 0).setBold(bold); }

    // Scrolls the list so that the row is entirely visible.
    bool EnsureVisible();

    // Row attributes of the inner list: the indent in small-icon widths and
    // the state-image index (0 shows none). Writing either repaints the row.
    int Indent() const { return m_indent; }
    int StateImage() const { return m_stateImage; }
    void setIndentAndState(int indent, int stateImage);

    // Text order of the list's sort column, letter case ignored.
    bool operator<(const QTreeWidgetItem& other) const override;
    static bool textLess(const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    }

    // Used by the list when it empties itself.
    void detach() { m_view = nullptr; }

private:
    friend class ListSubItem;
    friend class ListViewCtl;
    friend class ListItems;

    ListViewCtl* m_view;
    QString m_key;
    Variant m_tag;
    Variant m_smallIcon;
    Variant m_icon;
    int m_indent = 0;
    int m_stateImage = 0;
    bool m_checked = false;
    QString m_sortText; // while the list sorts
};
