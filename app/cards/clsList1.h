#pragma once

#include "app/widgets/clsListItem.h"
#include "platform/core/Variant.h"

#include <QAnyStringView>
#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

class ComboCtl;

// A value list: the key and text pairs of one query, in the order the query
// gives them. Keys are unique without regard to letter case; look-ups by key
// or text compare exactly and find the first match.
class clsList1 {
public:
    // The list's name in the cache (a field's list: "table.column").
    QString Name;
    // The query of the last load and its key and text columns.
    QString sql;
    QString KeyField;
    QString txtField;
    // -1 once a load has read every row; never set back.
    int16_t loaded = 0;

    // Empties the items; the other members stay.
    void Clear();
    // Appends an item; a key already present raises error 457.
    void AddItem(const QString& key, const QString& text);
    // Gives the item with that key the new text; false when there is none.
    bool UpdateItem(const QString& key, const QString& text);
    // Moves the item with oldKey to newKey with the new text, in its place;
    // false when there is none. newKey held by another item raises error 457.
    bool ChangeKey(const QString& oldKey, const QString& newKey, const QString& text);
    // The text of the item whose key is the id written as text; the empty
    // text for an id that is not a number or that no item has.
    QString getText(const Variant& id) const;
    // The key of the first item with that text; empty for an empty or null
    // text or when no item has it.
    Variant getId(const Variant& text) const;
    int32_t Count() const { return static_cast<int32_t>(m_items.size()); }
    bool IsInList(const QString& key) const;
    // Loads again from the stored query.
    void Reload();
    // Reads the pairs of a query on the active database. Any blank argument
    // leaves the list as it is. Errors are shown in a box; the items read
    // before them stay and the list is not marked loaded.
    void LoadList(const QString& sql, const QString& keyfld, const QString& txtfld);
    // Fills a combo with the items (texts trimmed), "New" with key -2 first
    // when asked. Errors are shown in a box.
    void FillComboCtl(ComboCtl& cbCtl, bool WithNew) const;

    // The items in their order, each as a record of its own.
    std::vector<clsListItem> Items() const;

private:
    // Where an item's key and text lie in the letters' buffer.
    struct Entry {
        int32_t keyAt = 0;
        int32_t keyLen = 0;
        int32_t textAt = 0;
        int32_t textLen = 0;
    };

    QAnyStringView keyOf(size_t at) const;
    QAnyStringView textOf(size_t at) const;
    QAnyStringView lettersAt(int32_t where, int32_t length) const;
    // Stores the chars where the old ones lay when they fit, else at the end.
    void put(int32_t& where, int32_t& length, QStringView chars);
    // Moves the letters to two bytes each, for a letter beyond Latin-1.
    void widen();
    // The position of the item whose key is exactly this one, or -1.
    qsizetype indexOfKey(QStringView key) const;
    // The position of the item whose key equals this one in any letter
    // case, or -1; *slot is where the search ended.
    qsizetype findFolded(QStringView key, uint32_t hash, size_t* slot = nullptr) const;
    // Makes the index anew for the items (after a key changed, or to grow).
    void reindex(size_t size);
    // Empties the items but keeps every buffer's memory for the next load.
    void empty();
    // Takes a copy of another list's items, each buffer allocated once at
    // its final size.
    void copyItems(const clsList1& from);

    // All keys and texts share one buffer: a list of thousands of entries
    // read at start-up then costs no allocation per entry, and its memory
    // is a third of a string pair per entry. While every letter is Latin-1
    // (most lists) it takes one byte a letter; the first one beyond moves
    // them all to two.
    std::vector<Entry> m_items;
    QByteArray m_narrow;
    QString m_chars;
    bool m_wide = false;
    // The index of the keys without regard to letter case: open addressing
    // over item positions (-1 free), at most half full, beside each item's
    // folded hash. Plain numbers, so a list of thousands of entries costs no
    // allocation per entry.
    std::vector<int32_t> m_slots;
    std::vector<uint32_t> m_hashes;
};
