#pragma once

#include <QString>

#include <vector>

// A folder name taken apart for the folder order: the items between the
// separator characters, each empty, a number or a text.
class FolderOrderKey {
public:
    // `name` as it is compared (already upper-cased); a separator splits only
    // when it is a single character.
    FolderOrderKey(const QString& name, const QString& separator1, const QString& separator2,
                   const QString& separator3);

    // -1 when this name sorts before `targ`, 1 after, 0 when neither.
    int compare(const FolderOrderKey& targ) const;
    // The name is the empty text: such a name never displaces the smallest
    // name found so far.
    bool isEmptyName() const { return m_emptyName; }

    enum Kind { Empty, Number, Text };
    struct Item {
        Kind kind = Empty;
        double number = 0; // rounded half to even
        QString text;
    };
    const std::vector<Item>& items() const { return m_items; }

private:
    std::vector<Item> m_items;
    bool m_emptyName = false;
};

// Position (0-based) of the first smallest key, the later keys with an
// empty name never displacing the smallest so far; -1 for none.
int FolderOrderMinimum(const std::vector<FolderOrderKey>& keys, const std::vector<int>& among);

// The order in which repeatedly taking FolderOrderMinimum of the remaining
// keys (kept in their original order) removes them: positions into `keys`.
std::vector<int> FolderOrderSequence(const std::vector<FolderOrderKey>& keys);
