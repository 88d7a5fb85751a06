/*
 * Keeps values under lower-cased names, so lookups ignore letter case, while Keys returns the
 * spelling last written.
 */
#include "PropertyBag.h"

QVariant PropertyBag::ReadProperty(const QString& name, const QVariant& defaultValue) const {
    auto it = m_values.find(name.toLower());
    return it == m_values.end() ? defaultValue : it->second.value;
}

void PropertyBag::WriteProperty(const QString& name, const QVariant& value,
                                const QVariant& defaultValue) {
    const QString key = name.toLower();
    if (value == defaultValue) {
        // A value equal to its default is not stored; a later read returns the default which that
        // reader passes.
        m_values.erase(key);
        return;
    }
    m_values[key] = Entry{name, value};
}

bool PropertyBag::Contains(const QString& name) const {
    return m_values.count(name.toLower()) != 0;
}

QStringList PropertyBag::Keys() const {
    QStringList keys;
    for (const auto& [lower, entry] : m_values)
        keys << entry.name;
    return keys;
}
