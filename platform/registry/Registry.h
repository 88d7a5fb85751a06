#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// Hives and value types, with the numbers the program passes around.
using HKEY = uint32_t;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr HKEY HKEY_USERS = 0x80000003u;

constexpr int REG_NONE = 0;
constexpr int REG_SZ = 1;
constexpr int REG_EXPAND_SZ = 2;
constexpr int REG_BINARY = 3;
constexpr int REG_DWORD = 4;

// The settings store: per hive, keys named by backslash paths ("SOFTWARE\Tallybook"),
// each holding named values. Key and value names compare without regard to case.
// Each hive is one owner-only file in the settings folder, read fresh on every
// call (nothing is cached) and replaced atomically on every change.
namespace registry {

enum class Status {
    Ok,
    NotFound,     // hive file, key or value absent
    MoreData,     // the value does not fit the caller's buffer
    AccessDenied, // the store cannot be written
    BadStore,     // the hive file exists but cannot be read as a store
    BadHive,      // not one of the hives the store keeps
};

struct Value {
    int type = REG_NONE;
    // REG_SZ and REG_EXPAND_SZ: the characters, without a terminating NUL.
    QString text;
    // False when another writer stored the text without its NUL.
    bool terminated = true;
    // REG_DWORD.
    uint32_t number = 0;
    // Any other type: the raw bytes.
    QByteArray bytes;

    static Value ofText(const QString& text) { return Value{REG_SZ, text, true, 0, {}}; }
    static Value ofNumber(uint32_t n) { return Value{REG_DWORD, {}, true, n, {}}; }

    // What a query reports as the size, counted in characters for texts: a
    // non-empty text that is terminated counts its NUL.
    int size() const;
    // Texts with their NUL when stored with one.
    QString textWithNul() const;
};

// "HKEY_LOCAL_MACHINE" ...; empty for an unknown hive.
QString hiveName(HKEY hive);
// The file that keeps the hive.
QString hiveFile(HKEY hive);

// Opening for reading never needs write access to the store.
Status openKey(HKEY hive, const QString& keyPath);
Status createKey(HKEY hive, const QString& keyPath);
// A text of more characters (NUL included) than bufferSize gives MoreData, with
// out->type still set; a number needs a bufferSize of at least 4.
Status queryValue(HKEY hive, const QString& keyPath, const QString& valueName, int bufferSize,
                  Value* out);
// Creates the key when it is missing.
Status setValue(HKEY hive, const QString& keyPath, const QString& valueName, const Value& value);
// Stores a text without its terminating NUL, as another writer can.
Status setTextWithoutNul(HKEY hive, const QString& keyPath, const QString& valueName,
                         const QString& text);
Status deleteValue(HKEY hive, const QString& keyPath, const QString& valueName);

} // namespace registry
