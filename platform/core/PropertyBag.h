#pragma once

#include <QByteArray>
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

    // The whole contents as bytes, and back. A value of a type of its own
    // travels when the type is registered with its stream operators.
    // SetContents refuses bytes that are no bag's contents (empty, cut
    // short, another format) and then leaves the bag as it was.
    QByteArray Contents() const;
    bool SetContents(const QByteArray& bytes);

private:
    struct Entry {
        QString name;
        QVariant value;
    };
    std::map<QString, Entry> m_values; // by lower-case key
};
