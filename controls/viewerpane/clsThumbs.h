#pragma once

#include "clsThumb.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

class PictureBox;

using ThumbPtr = std::shared_ptr<clsThumb>;

// The viewer's cells, keyed by text, in insertion order. A missing key
// raises error 5, a key already there error 457, to the caller.
class clsThumbs {
public:
    ThumbPtr Add(PictureBox* Target, int32_t Size, int32_t Left, int32_t Top, int32_t row,
                 int32_t col, const QString& key);
    // A copy of the cell under the same key; the picture is shared.
    ThumbPtr AddThumb(const ThumbPtr& Thumb);
    void ClearAll();
    ThumbPtr Item(const QString& key) const;
    // The cell under key, or null: for callers that treat a gone cell as absent.
    ThumbPtr Find(const QString& key) const;
    int32_t SelCount() const;
    int64_t SelSize() const;
    int32_t Count() const { return static_cast<int32_t>(m_items.size()); }
    // Erases the cell's square, then takes it out.
    void Remove(const QString& key);
    int32_t ThumbRow(const QString& key) const { return Item(key)->row; }
    int32_t ThumbCol(const QString& key) const { return Item(key)->col; }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    void insert(const QString& key, const ThumbPtr& thumb);
    std::vector<ThumbPtr> m_items;
    QHash<QString, ThumbPtr> m_byKey;
};
