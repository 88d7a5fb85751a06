/*
 * Keeps fields and their optional keys in two vectors that Add fills side by side, so that a key's
 * position finds its field.
 */
#include "FieldCollection.h"

#include "platform/core/AppError.h"

namespace {

AppError invalidArgument() {
    return AppError(5, QStringLiteral("Invalid procedure call or argument"), "Collection");
}

} // namespace

void FieldCollection::Add(Ptr field, const QString& key) {
    if (!key.isEmpty()) {
        // Checked before anything is stored, so a refused key leaves the collection as it was.
        for (const QString& k : m_keys)
            if (k.compare(key, Qt::CaseInsensitive) == 0)
                throw AppError(457,
                               QStringLiteral("This key is already associated with an element of "
                                              "this collection"),
                               "Collection");
    }
    m_items.push_back(std::move(field));
    m_keys.push_back(key);
}

FieldCollection::Ptr FieldCollection::Item(int index) const {
    // Positions start at 1: Item(1) reads slot 0, and 0 is refused.
    if (index < 1 || index > Count())
        throw invalidArgument();
    return m_items[static_cast<size_t>(index - 1)];
}

FieldCollection::Ptr FieldCollection::Item(const QString& key) const {
    // Fields added without a key are not reachable by an empty one.
    for (size_t i = 0; i < m_keys.size(); ++i)
        if (!key.isEmpty() && m_keys[i].compare(key, Qt::CaseInsensitive) == 0)
            return m_items[i];
    throw invalidArgument();
}
