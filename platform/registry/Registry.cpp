/*
 * Keeps registry-like hives of keys and typed values in one JSON file per hive. Each operation
 * checks the hive, loads its whole file, works on that copy in memory and drops it, so no state
 * lives between calls. Changes run through modify(), which saves only after both the load and the
 * change succeeded. Key paths are normalised first, and keys and values are matched without regard
 * to case.
 */
#include "Registry.h"

#include "SecureFile.h"
#include "platform/core/AppPaths.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <utility>
#include <vector>

namespace registry {

namespace {

// The path is stored as normalKey() gives it. Names keep the spelling they were first stored with,
// since lookups ignore case.
struct KeyEntry {
    QString path;
    std::vector<std::pair<QString, Value>> values;
};

struct HiveData {
    std::vector<KeyEntry> keys;
    // The store's text as read: a change that leaves it the same is not
    // written again (a write waits for the disk, and a click writes).
    QByteArray stored;
};

// Types listed here are stored by name and others by number.
const std::pair<int, const char*> kTypeNames[] = {
    {REG_NONE, "REG_NONE"},     {REG_SZ, "REG_SZ"},       {REG_EXPAND_SZ, "REG_EXPAND_SZ"},
    {REG_BINARY, "REG_BINARY"}, {REG_DWORD, "REG_DWORD"}, {7, "REG_MULTI_SZ"},
    {11, "REG_QWORD"},
};

bool isTextType(int type) {
    return type == REG_SZ || type == REG_EXPAND_SZ;
}

// Type 7 becomes "REG_MULTI_SZ", while an unlisted type such as 99 is written as the number 99, so
// it survives a round trip.
QJsonValue typeToJson(int type) {
    for (const auto& [code, name] : kTypeNames)
        if (code == type)
            return QString::fromLatin1(name);
    return type;
}

bool typeFromJson(const QJsonValue& v, int* type) {
    if (v.isDouble()) {
        const double d = v.toDouble();
        // The range is tested before the cast, as casting a double outside int's range is
        // undefined. The last test refuses fractions: 2.5 casts to 2, which differs.
        if (d < 0 || d > 0x7FFFFFFF || d != static_cast<double>(static_cast<int>(d)))
            return false;
        *type = static_cast<int>(d);
        return true;
    }
    for (const auto& [code, name] : kTypeNames)
        if (v.toString() == QLatin1String(name)) {
            *type = code;
            return true;
        }
    return false;
}

// "\SOFTWARE\\Tallybook\" and "SOFTWARE\Tallybook" name the same key.
QString normalKey(const QString& path) {
    // An empty path, or one of backslashes alone, comes out empty, which keyPresent() takes as the
    // hive itself.
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts).join(QLatin1Char('\\'));
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QJsonObject valueToJson(const Value& v) {
    QJsonObject o;
    o.insert(QStringLiteral("type"), typeToJson(v.type));
    if (isTextType(v.type)) {
        o.insert(QStringLiteral("data"), v.text);
        // The flag is written only where it differs from the default, true, that valueFromJson()
        // assumes. An empty text needs none, since its size is 0 either way.
        if (!v.terminated && !v.text.isEmpty())
            o.insert(QStringLiteral("nul"), false);
    } else if (v.type == REG_DWORD) {
        // Widened to qint64 so that 0xFFFFFFFF is stored as 4294967295.
        o.insert(QStringLiteral("data"), static_cast<qint64>(v.number));
    } else {
        // Any other type is kept as raw bytes in hex: the bytes 01 FF become "01ff".
        o.insert(QStringLiteral("data"), QString::fromLatin1(v.bytes.toHex()));
    }
    return o;
}

// Writes to out only when the whole entry is valid; a missing or wrongly typed field gives false,
// which load() turns into BadStore.
bool valueFromJson(const QJsonValue& j, Value* out) {
    if (!j.isObject())
        return false;
    const QJsonObject o = j.toObject();
    Value v;
    if (!typeFromJson(o.value(QStringLiteral("type")), &v.type))
        return false;
    const QJsonValue data = o.value(QStringLiteral("data"));
    if (isTextType(v.type)) {
        if (!data.isString())
            return false;
        v.text = data.toString();
        v.terminated = o.value(QStringLiteral("nul")).toBool(true);
    } else if (v.type == REG_DWORD) {
        // Accepts whole numbers from 0 to 4294967295; the range tests come first so that the cast
        // to uint32_t is defined.
        const double d = data.toDouble(-1);
        if (!data.isDouble() || d < 0 || d > 0xFFFFFFFFu ||
            d != static_cast<double>(static_cast<uint32_t>(d)))
            return false;
        v.number = static_cast<uint32_t>(data.toInteger());
    } else {
        if (!data.isString())
            return false;
        v.bytes = QByteArray::fromHex(data.toString().toLatin1());
    }
    *out = std::move(v);
    return true;
}

// A missing file is an empty hive.
Status load(HKEY hive, HiveData* out) {
    QFile f(hiveFile(hive));
    if (!f.exists())
        return Status::Ok;
    if (!f.open(QIODevice::ReadOnly))
        return Status::AccessDenied;
    QJsonParseError err{};
    // Kept even before parsing, for save() to compare with. With no file it stays empty, so the
    // first change always writes one.
    out->stored = f.readAll();
    const QJsonDocument doc = QJsonDocument::fromJson(out->stored, &err);
    // An empty file is not valid JSON and counts as a bad store, unlike a missing one. On failure
    // out may be partly filled, and callers must not use it.
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return Status::BadStore;
    const QJsonValue keys = doc.object().value(QStringLiteral("keys"));
    if (!keys.isObject())
        return Status::BadStore;
    const QJsonObject keyObj = keys.toObject();
    for (auto k = keyObj.begin(); k != keyObj.end(); ++k) {
        if (!k.value().isObject())
            return Status::BadStore;
        // Normalised here too, so a path written in the file with extra backslashes still matches
        // the lookups.
        KeyEntry entry{normalKey(k.key()), {}};
        const QJsonObject values = k.value().toObject();
        for (auto v = values.begin(); v != values.end(); ++v) {
            Value value;
            if (!valueFromJson(v.value(), &value))
                return Status::BadStore;
            entry.values.emplace_back(v.key(), std::move(value));
        }
        out->keys.push_back(std::move(entry));
    }
    return Status::Ok;
}

// QJsonObject sorts its names, so the text depends on the content and not on the order of the
// lists; that makes the comparison with the stored text work.
Status save(HKEY hive, const HiveData& data) {
    QJsonObject keys;
    for (const KeyEntry& k : data.keys) {
        QJsonObject values;
        for (const auto& [name, value] : k.values)
            values.insert(name, valueToJson(value));
        keys.insert(k.path, values);
    }
    QJsonObject root;
    // Written for the reader of the file; load() looks at "keys" alone.
    root.insert(QStringLiteral("hive"), hiveName(hive));
    root.insert(QStringLiteral("keys"), keys);
    const QByteArray text = QJsonDocument(root).toJson(QJsonDocument::Indented);
    if (text == data.stored)
        return Status::Ok;
    return securefile::writeAtomically(hiveFile(hive), text) ? Status::Ok : Status::AccessDenied;
}

// The pointer leads into data.keys and is valid until a key is added.
KeyEntry* findKey(HiveData& data, const QString& path) {
    for (KeyEntry& k : data.keys)
        if (sameName(k.path, path))
            return &k;
    return nullptr;
}

Value* findValue(KeyEntry& key, const QString& name) {
    for (auto& [n, v] : key.values)
        if (sameName(n, name))
            return &v;
    return nullptr;
}

// A key also exists when only its sub-keys were created.
bool keyPresent(const HiveData& data, const QString& path) {
    if (path.isEmpty())
        return true;
    // The closing backslash stops partial names from matching: with only "SOFTWARE\Tallybook"
    // stored, "software" exists but "SOFT" does not.
    const QString prefix = path + QLatin1Char('\\');
    for (const KeyEntry& k : data.keys)
        if (sameName(k.path, path) || k.path.startsWith(prefix, Qt::CaseInsensitive))
            return true;
    return false;
}

// Loads the hive, lets change() edit it and saves it; a store that cannot be
// read is never overwritten.
template <typename Change> Status modify(HKEY hive, Change change) {
    // Checked before any file access, as hiveFile() would build a name of just ".json" for an
    // unknown hive.
    if (hiveName(hive).isEmpty())
        return Status::BadHive;
    HiveData data;
    if (const Status s = load(hive, &data); s != Status::Ok)
        return s;
    // A change that reports anything but Ok ends here, so nothing is written.
    if (const Status s = change(data); s != Status::Ok)
        return s;
    return save(hive, data);
}

// Expects a normalised path, which it stores as given. Parent keys get no entry, as keyPresent()
// infers them. The reference holds until the next key is added.
KeyEntry& ensureKey(HiveData& data, const QString& path) {
    if (KeyEntry* k = findKey(data, path))
        return *k;
    data.keys.push_back(KeyEntry{path, {}});
    return data.keys.back();
}

} // namespace

// Counts characters for text and bytes for the rest. "abc" gives 4 when terminated and 3 when not;
// an empty text gives 0 in both cases.
int Value::size() const {
    if (isTextType(type))
        return static_cast<int>(text.size()) + (terminated && !text.isEmpty() ? 1 : 0);
    if (type == REG_DWORD)
        return 4;
    return static_cast<int>(bytes.size());
}

// Follows the same rule as size(), so for text types the result's length equals size().
QString Value::textWithNul() const {
    if (terminated && !text.isEmpty())
        return text + QChar(0);
    return text;
}

// The empty result for an unknown hive is what the other functions test to return BadHive.
QString hiveName(HKEY hive) {
    switch (hive) {
    case HKEY_CLASSES_ROOT:
        return QStringLiteral("HKEY_CLASSES_ROOT");
    case HKEY_CURRENT_USER:
        return QStringLiteral("HKEY_CURRENT_USER");
    case HKEY_LOCAL_MACHINE:
        return QStringLiteral("HKEY_LOCAL_MACHINE");
    case HKEY_USERS:
        return QStringLiteral("HKEY_USERS");
    default:
        return QString();
    }
}

QString hiveFile(HKEY hive) {
    return AppPaths::settingsDir() + QLatin1Char('/') + hiveName(hive) + QStringLiteral(".json");
}

Status openKey(HKEY hive, const QString& keyPath) {
    if (hiveName(hive).isEmpty())
        return Status::BadHive;
    HiveData data;
    if (const Status s = load(hive, &data); s != Status::Ok)
        return s;
    // Succeeds for a key known only through its sub-keys, for which queryValue() gives NotFound.
    return keyPresent(data, normalKey(keyPath)) ? Status::Ok : Status::NotFound;
}

Status createKey(HKEY hive, const QString& keyPath) {
    const QString path = normalKey(keyPath);
    return modify(hive, [&](HiveData& data) {
        ensureKey(data, path);
        return Status::Ok;
    });
}

Status queryValue(HKEY hive, const QString& keyPath, const QString& valueName, int bufferSize,
                  Value* out) {
    if (hiveName(hive).isEmpty())
        return Status::BadHive;
    HiveData data;
    if (const Status s = load(hive, &data); s != Status::Ok)
        return s;
    KeyEntry* key = findKey(data, normalKey(keyPath));
    if (!key)
        return Status::NotFound;
    const Value* v = findValue(*key, valueName);
    if (!v)
        return Status::NotFound;
    // Set before the size test, so a caller told MoreData still learns the type. "abc" with its
    // null needs 4, so a buffer of 3 gives MoreData and the rest of out stays untouched.
    out->type = v->type;
    if (v->size() > bufferSize)
        return Status::MoreData;
    *out = *v;
    return Status::Ok;
}

Status setValue(HKEY hive, const QString& keyPath, const QString& valueName, const Value& value) {
    const QString path = normalKey(keyPath);
    return modify(hive, [&](HiveData& data) {
        KeyEntry& key = ensureKey(data, path);
        // Replacing keeps the stored name: setting "PATH" over "Path" changes the value and leaves
        // "Path" as its name.
        if (Value* v = findValue(key, valueName))
            *v = value;
        else
            key.values.emplace_back(valueName, value);
        return Status::Ok;
    });
}

Status setTextWithoutNul(HKEY hive, const QString& keyPath, const QString& valueName,
                         const QString& text) {
    Value v = Value::ofText(text);
    // Cleared before the value is stored, so size() and textWithNul() add no closing null for it.
    v.terminated = false;
    return setValue(hive, keyPath, valueName, v);
}

Status deleteValue(HKEY hive, const QString& keyPath, const QString& valueName) {
    const QString path = normalKey(keyPath);
    return modify(hive, [&](HiveData& data) {
        KeyEntry* key = findKey(data, path);
        if (!key)
            return Status::NotFound;
        const auto before = key->values.size();
        // Compares the counts before and after to tell whether the name was there. The key stays
        // even when its last value goes, so openKey() still finds it.
        std::erase_if(key->values, [&](const auto& p) { return sameName(p.first, valueName); });
        return key->values.size() == before ? Status::NotFound : Status::Ok;
    });
}

} // namespace registry
