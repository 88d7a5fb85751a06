#pragma once

#include <QString>

#include <optional>

// Rules for names that come from outside (typed, pasted, mailed): what may be
// shown and stored, and how a file name is made to fit the file system.
namespace filenames {

// The longest file name the file systems take, in bytes of UTF-8.
constexpr qsizetype kMaxFileNameBytes = 255;

// A Unicode format character (general category Cf): bidi embeddings,
// overrides, isolates and marks, zero-width characters, the byte-order mark,
// tag characters. None is seen, and some turn the text around it, so that
// "a\u202Etxt.exe" shows as "aexe.txt".
bool IsFormatCharacter(char32_t codePoint);
// The first format character of the text, or 0 when it has none.
char32_t FirstFormatCharacter(const QString& text);
// The text without its format characters.
QString DropFormatCharacters(const QString& text);

// A control character: C0 (TAB, CR, LF, ESC, ...), DEL or C1. A name or a
// path holding one prints as something else, or breaks the line it is in.
bool IsControlCharacter(char32_t codePoint);
// The first control character of the text (NUL among them), if any.
std::optional<char32_t> FirstControlCharacter(const QString& text);
// "U+202E": how a message names a character the user cannot see.
QString CodePointName(char32_t codePoint);

// The name cut to at most maxBytes of UTF-8 without splitting a character,
// keeping a short extension (up to 16 bytes with its dot) whole.
QString FitFileName(const QString& name, qsizetype maxBytes = kMaxFileNameBytes);
// The name with " (n)" before its extension, the rest cut to fit as above.
QString NumberedFileName(const QString& name, int n, qsizetype maxBytes = kMaxFileNameBytes);

} // namespace filenames
