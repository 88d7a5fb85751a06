#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>

// The property store a form keeps for the controls placed on it: one value
// per key, keys compared without regard to letter case. A value equal to its
// default (or, without a default, no value at all) is not stored, so reading
// falls back to the same default.
class PropertyBag {
public:
    QVariant ReadProperty(const QString& name, const QVariant& defaultValue = QVariant()) const;
    void WriteProperty(const QString& name, const QVariant& value,
                       const QVariant& defaultValue = QVariant());

    bool Contains(const QString& name) const;
    // The keys as they were written, in no particular order.
    QStringList Keys() const;
    void Clear() { m_values.clear(); }

private:
    struct Entry {
        QString name;
        QVariant value;
    };
    std::map<QString, Entry> m_values; // by lower-case key
};
