#pragma once

#include "clsField.h"

#include <QString>

#include <memory>
#include <vector>

// A keyed collection of fields in the order they were added; keys are
// compared without regard to case. The fields are shared with whoever
// added them (a field panel and the link list see the same objects).
class FieldCollection {
public:
    using Ptr = std::shared_ptr<clsField>;

    // Adds a field; an empty key adds it without one. A key already used
    // raises error 457.
    void Add(Ptr field, const QString& key = QString());
    int Count() const { return static_cast<int>(m_items.size()); }
    // By position from 1 or by key; error 5 when there is no such field.
    Ptr Item(int index) const;
    Ptr Item(const QString& key) const;
    void Clear() { m_items.clear(); }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<Ptr> m_items;
    std::vector<QString> m_keys; // parallel to m_items
};
