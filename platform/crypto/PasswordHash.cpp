/*
 * Hashes and checks passwords with libsodium. HashPassword yields a text that carries its own salt
 * and cost settings, so hashing one password twice gives two different texts; a stored hash is
 * therefore checked with VerifyPassword, not by comparing hashes. The functions that call the
 * library go through ensureStarted first.
 */
#include "PasswordHash.h"

#include "platform/core/AppError.h"

#include <QByteArray>

#include <sodium.h>

namespace crypto {

namespace {

constexpr long kCryptoError = 0x80004005;

void ensureStarted() {
    // Runs once, even with several threads; sodium_init gives 1 when already started, which counts
    // as success. After a failure each later call throws again.
    static const bool started = sodium_init() >= 0;
    if (!started)
        throw AppError(kCryptoError, QStringLiteral("The password library could not start"),
                       QStringLiteral("PasswordHash"));
}

} // namespace

QString HashPassword(const QString& password) {
    ensureStarted();
    QByteArray clear = password.toUtf8();
    char out[crypto_pwhash_STRBYTES] = {};
    const int rc =
        crypto_pwhash_str(out, clear.constData(), static_cast<unsigned long long>(clear.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
    // Wiped before rc is looked at, so the copy is cleared on failure too.
    sodium_memzero(clear.data(), static_cast<size_t>(clear.size()));
    if (rc != 0)
        throw AppError(kCryptoError, QStringLiteral("Out of memory while hashing a password"),
                       QStringLiteral("PasswordHash"));
    return QString::fromLatin1(out);
}

bool IsPasswordHash(const QString& text) {
    return text.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX)) ||
           text.startsWith(QLatin1String(crypto_pwhash_argon2i_STRPREFIX));
}

bool VerifyPassword(const QString& hash, const QString& password) {
    // The library works on a zero-terminated text that fits this size with its zero; one this long
    // cannot be a hash it made.
    if (!IsPasswordHash(hash) || hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    ensureStarted();
    const QByteArray stored = hash.toLatin1();
    QByteArray clear = password.toUtf8();
    const bool ok = crypto_pwhash_str_verify(stored.constData(), clear.constData(),
                                             static_cast<unsigned long long>(clear.size())) == 0;
    sodium_memzero(clear.data(), static_cast<size_t>(clear.size()));
    return ok;
}

bool EqualInConstantTime(const QString& a, const QString& b) {
    ensureStarted();
    // Equal lengths go to the library; the length itself is no secret here.
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    if (x.size() != y.size())
        return false;
    // Two empty texts are equal without asking the library.
    return x.isEmpty() || sodium_memcmp(x.constData(), y.constData(), size_t(x.size())) == 0;
}

} // namespace crypto
