/*
 * Keeps named values in a map whose keys are the lower-case names, while each entry holds the name
 * as it was last written. Writing a default removes the entry, so reading finds nothing and
 * returns the caller's default. Contents writes a header, a count and the name and value pairs;
 * SetContents reads them in that order.
 */
#include "PropertyBag.h"

#include <QDataStream>
#include <QIODevice>

namespace {

// "TBPB" and the format's version.
constexpr quint32 kMagic = 0x54425042;
constexpr quint16 kVersion = 1;
// Pinned so that a later Qt writes and reads the same byte layout.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_4;

} // namespace

QVariant PropertyBag::ReadProperty(const QString& name, const QVariant& defaultValue) const {
    auto it = m_values.find(name.toLower());
    return it == m_values.end() ? defaultValue : it->second.value;
}

void PropertyBag::WriteProperty(const QString& name, const QVariant& value,
                                const QVariant& defaultValue) {
    const QString key = name.toLower();
    if (value == defaultValue) {
        m_values.erase(key);
        return;
    }
    // Writing Width and then WIDTH leaves one entry, named WIDTH.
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

QByteArray PropertyBag::Contents() const {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out << kMagic << kVersion << quint32(m_values.size());
    for (const auto& [lower, entry] : m_values)
        out << entry.name << entry.value;
    return bytes;
}

bool PropertyBag::SetContents(const QByteArray& bytes) {
    QDataStream in(bytes);
    in.setVersion(kStreamVersion);
    quint32 magic = 0;
    quint16 version = 0;
    quint32 count = 0;
    in >> magic >> version >> count;
    if (in.status() != QDataStream::Ok || magic != kMagic || version != kVersion)
        return false;
    // Filled apart from m_values, so a failure halfway leaves the bag unchanged.
    std::map<QString, Entry> values;
    for (quint32 i = 0; i < count; ++i) {
        Entry entry;
        in >> entry.name >> entry.value;
        // Checked at each entry, so a count larger than the data stops at the first failed read.
        if (in.status() != QDataStream::Ok || entry.name.isEmpty())
            return false;
        values[entry.name.toLower()] = std::move(entry);
    }
    if (!in.atEnd())
        return false;
    m_values = std::move(values);
    return true;
}
