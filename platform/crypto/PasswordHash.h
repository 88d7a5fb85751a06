#pragma once

#include <QString>

// Salted password hashes in libsodium's self-describing string form (the
// algorithm, its limits and the salt travel inside the text), so a stored
// hash stays checkable after the limits change.
namespace crypto {

// A new salted hash of the password at the interactive limits. Throws
// AppError when the library cannot start or runs out of memory.
QString HashPassword(const QString& password);

// True when `hash` is a hash string made by HashPassword for exactly this
// password. A text that is not such a hash gives false.
bool VerifyPassword(const QString& hash, const QString& password);

// True when the text has the form of a hash string that VerifyPassword reads.
bool IsPasswordHash(const QString& text);

// Compares two texts in a time that does not depend on where they differ
// (for passwords still stored in the clear).
bool EqualInConstantTime(const QString& a, const QString& b);

} // namespace crypto
