#pragma once

#include "app/data/clsFieldDesign.h"

#include <QString>

#include <memory>
#include <vector>

// Field designs by their field names, in the order added; names compare
// without regard to letter case.
class FieldDesignCollection {
public:
    using Ptr = std::shared_ptr<clsFieldDesign>;

    // A name already present raises error 457.
    void Add(const Ptr& design, const QString& key);
    // Nothing happens for a name that is not present.
    void Remove(const QString& key);
    // None when the name is not present.
    Ptr Find(const QString& key) const;
    int Count() const { return static_cast<int>(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    void Clear() { m_items.clear(); }

private:
    struct Entry {
        QString key;
        Ptr design;
    };
    std::vector<Entry> m_items;

public:
    // The designs in order.
    std::vector<Ptr> Designs() const;
};
