#pragma once

#include "ListSubItem.h"
#include "platform/core/Variant.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QColor>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

class CellHeads;
class ListViewCtl;
class RowArena;

// One row of a list view, kept as a compact record: a list of a million rows
// costs records, not widgets. The cells' texts share one buffer; what few rows
// carry (a tag, colours, a key that is not a letter and a number) sits aside.
class ListItem {
public:
    explicit ListItem(ListViewCtl* view);
    ~ListItem();
    // Ends a row wherever it was made: on the heap or in its list's arena.
    struct Deleter {
        void operator()(ListItem* item) const;
    };
    // A row with its cells' UTF-8 texts, both made in the arena: the row
    // must end (through Deleter) before the arena is released. With heads,
    // the cells' shared starts are kept there once (in the same arena).
    static ListItem* newInArena(RowArena& arena, ListViewCtl* view,
                                std::span<const QByteArrayView> cells, CellHeads* heads = nullptr);
    ListItem(const ListItem&) = delete;
    ListItem& operator=(const ListItem&) = delete;

    ListViewCtl* ListView() const { return m_view; }
    // Made in its list's arena: it must end before the arena is released.
    bool inArena() const { return m_inArena; }

    // 1-based position in the list; 0 once the row has left it.
    int Index() const;

    QString Key() const;
    // An empty key removes the key; a key another row has raises error 35602.
    void setKey(const QString& key);

    QString Text() const { return cellText(0); }
    void setText(const QString& text);

    // Sub-item n is column n + 1; n runs from 1 to the column count - 1.
    QString SubItems(int n) const;
    void setSubItems(int n, const QString& text);
    ListSubItem ListSubItems(int n);

    Variant SmallIcon() const;
    void setSmallIcon(const Variant& indexOrKey);
    Variant Icon() const;
    void setIcon(const Variant& indexOrKey);

    bool Selected() const;
    void setSelected(bool selected);
    bool Checked() const { return m_checked; }
    void setChecked(bool checked);

    Variant Tag() const;
    void setTag(const Variant& tag);
    QColor ForeColor() const { return ListSubItem(const_cast<ListItem*>(this), 0).ForeColor(); }
    void setForeColor(const QColor& color) { ListSubItem(this, 0).setForeColor(color); }
    bool Bold() const { return ListSubItem(const_cast<ListItem*>(this), 0).Bold(); }
    void setBold(bool bold) { ListSubItem(this, 0).setBold(bold); }

    // Scrolls the list so that the row is entirely visible.
    bool EnsureVisible();

    // Row attributes of the inner list: the indent in small-icon widths and
    // the state-image index (0 shows none). Writing either repaints the row.
    int Indent() const { return m_extras ? m_extras->indent : 0; }
    int StateImage() const { return m_extras ? m_extras->stateImage : 0; }
    void setIndentAndState(int indent, int stateImage);

    // Text order of the list's sort column, letter case ignored.
    static bool textLess(const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    }

    // The text folded as textLess folds it, appended in UTF-16: keys made so
    // compare unit by unit in textLess's order, with no folding left for
    // each comparison.
    static void appendFoldedText(const QString& text, std::vector<char16_t>& to);

    // textLess of two cells' UTF-8 bytes, read where the rows keep them: ASCII
    // compared byte by byte, other texts as textLess compares them.
    static int compareCellUtf8(QByteArrayView a, QByteArrayView b);

    // The text of a 0-based column of the list, without the sub-item range check.
    QString cellText(int column) const;
    // A cell's UTF-8 text as the row keeps it, valid until the row changes:
    // a start the list keeps once for many rows (often none), then the rest.
    struct Utf8Cell {
        QByteArrayView head;
        QByteArrayView rest;
        qsizetype size() const { return head.size() + rest.size(); }
        QByteArray toByteArray() const;
    };
    Utf8Cell cellUtf8(int column) const;
    void setCellText(int column, const QString& text);
    // Every cell at once, from column 0; the cells after them are emptied.
    void setCellTexts(std::initializer_list<QStringView> texts);
    // The same from texts already in UTF-8.
    void setCellsUtf8(std::span<const QByteArrayView> cells);
    void setCellsUtf8(std::initializer_list<QByteArrayView> cells) {
        setCellsUtf8(std::span(cells.begin(), cells.size()));
    }

    // Used by the list when it empties itself.
    void detach() { m_view = nullptr; }

    // A key of one letter and a number without leading zeros ("L123"), coded
    // as a number for the list's index; 0 for any other key.
    static uint64_t numberKeyOf(const QString& key);
    // The same code for the key of prefix and number, without writing it.
    static uint64_t numberKeyOf(QChar prefix, int64_t number);
    static QString keyOfNumber(uint64_t code);

private:
    friend class ListSubItem;
    friend class ListViewCtl;
    friend class ListViewModel;
    friend class ListItems;
    friend class ListRowBatch;

    // Per-cell look that some rows set.
    struct CellLook {
        int column = 0;
        QColor fore;
        bool bold = false;
        Variant tag;
    };
    struct Extras {
        QString textKey;
        Variant tag;
        Variant icon;
        Variant smallIcon; // when the list's icon table is full
        std::vector<CellLook> cells;
        int16_t indent = 0;
        int16_t stateImage = 0;
    };
    // Takes the buffer as the row's cells, freeing the one it had.
    void setCells(std::unique_ptr<char[]> cells);
    Extras& extras();
    CellLook* look(int column) const;
    CellLook& lookFor(int column);
    void changed(int column = -1);

    // A buffer for cells of exactly this size, their size written first,
    // and where the cells go (none when empty); raises error 7 above 4 GB.
    static std::unique_ptr<char[]> newCells(qsizetype size, char** at);
    // Error 7 for cells above 4 GB.
    static void checkCellsSize(qsizetype size);

    ListViewCtl* m_view;
    // The cells' size as a varint, then per cell: its UTF-8 length as a
    // varint, a shared head's pointer where the cell has one, then the bytes.
    // Not a QByteArray, and its size not in the row: a million rows share no
    // header, and the size of most rows' cells takes one byte. Owned, unless
    // it sits in the arena right after a row made there.
    char* m_cells = nullptr;
    uint64_t m_numberKey = 0;
    // With the indent and state image, which few rows have.
    std::unique_ptr<Extras> m_extras;
    int m_row = 0;            // position in the model, valid while the model's numbering is
    uint16_t m_smallIcon = 0; // into the list's table of icon values
    // One byte for the flags: the row stays 40 bytes.
    bool m_checked : 1 = false;
    bool m_inArena : 1 = false;
    bool m_cellsInArena : 1 = false;
};

using ListItemPtr = std::unique_ptr<ListItem, ListItem::Deleter>;
