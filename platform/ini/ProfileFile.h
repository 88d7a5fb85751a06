#pragma once

#include <QString>

// Private profile files ("name=value" lines under "[section]" headers) with
// the semantics the program was written against: section and key names match
// in any letter case and around blanks; a value is trimmed and loses one pair
// of matching surrounding quotes; reads go through a fixed-size buffer.
namespace ini {

// Copies the value (or, when the key, section or file is missing, the default)
// into *out, cut to bufferSize - 1 characters, and returns the count copied.
int getProfileString(const QString& section, const QString& key, const QString& defaultValue,
                     QString* out, int bufferSize, const QString& path);

// Sets the key, creating the file, section or key as needed and keeping every
// other line. The file is replaced atomically, owner-only. False when the file
// cannot be read or written, or its owner's write right is taken away, or when a name or the value
// would break the line format (a line break, "=" in a key, "]" in a section); the file is then
// unchanged.
bool writeProfileString(const QString& section, const QString& key, const QString& value,
                        const QString& path);

} // namespace ini
