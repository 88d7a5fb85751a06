/*
 * Keeps the designs in a vector and searches it from the front, which preserves the order added.
 * Each key is stored beside its design, so renaming a design leaves its entry under the old key.
 */
#include "FieldDesignCollection.h"

#include "platform/core/AppError.h"

void FieldDesignCollection::Add(const Ptr& design, const QString& key) {
    if (Find(key))
        throw AppError(457,
                       QStringLiteral("This key is already associated with an element of this "
                                      "collection"),
                       "Collection");
    m_items.push_back({key, design});
}

void FieldDesignCollection::Remove(const QString& key) {
    for (auto it = m_items.begin(); it != m_items.end(); ++it)
        if (it->key.compare(key, Qt::CaseInsensitive) == 0) {
            // Erasing invalidates the iterator, so the loop must end here.
            m_items.erase(it);
            return;
        }
}

FieldDesignCollection::Ptr FieldDesignCollection::Find(const QString& key) const {
    for (const Entry& e : m_items)
        if (e.key.compare(key, Qt::CaseInsensitive) == 0)
            return e.design;
    return nullptr;
}

std::vector<FieldDesignCollection::Ptr> FieldDesignCollection::Designs() const {
    // A separate vector sharing the designs, so a caller can change the collection while walking
    // it.
    std::vector<Ptr> out;
    out.reserve(m_items.size());
    for (const Entry& e : m_items)
        out.push_back(e.design);
    return out;
}
