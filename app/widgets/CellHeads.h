#pragma once

#include <QByteArrayView>
#include <QHash>

#include <cstddef>

class RowArena;

// The starts many cells of a big list share, a folder's path above all, each
// kept once in the list's arena: a million links in a few thousand folders
// hold a pointer each where they held their folder's path. A head lives as
// long as the arena's rows; clear() goes with the arena's release.
class CellHeads {
public:
    // The kept head of text (up to and with its last '/'), made in the arena
    // when new; null where the text has none worth sharing, or where the
    // list has shown its starts are seldom shared.
    const char* headOf(QByteArrayView text, RowArena& arena);
    // A head's bytes.
    static QByteArrayView bytes(const char* head);
    void clear();

    // Starts shorter than this stay in their cells: the pointer would save little.
    static constexpr qsizetype kLeast = 16;

private:
    QHash<QByteArrayView, const char*> m_heads;
    // Cells given a head made before them.
    size_t m_shared = 0;
};
