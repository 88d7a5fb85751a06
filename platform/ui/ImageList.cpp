/*
 * Holds icons in insertion order; Add's duplicate test goes through Contains to Picture, so both
 * follow the same key lookup.
 */
#include "ImageList.h"

#include "platform/core/AppError.h"

void ImageList::Add(const QIcon& picture, const QString& key) {
    if (!key.isEmpty() && Contains(Variant(key)))
        throw AppError(35602, QStringLiteral("Key is not unique in collection"), "ImageList");
    m_images.push_back({key, picture});
}

QIcon ImageList::Picture(const Variant& indexOrKey) const {
    if (indexOrKey.isEmptyOrNull())
        return {};
    // A number is taken as a position, not a key: with three images, 3 gives the last one, 0 and 4
    // a null icon.
    if (indexOrKey.isNumber()) {
        const auto i = indexOrKey.toLongLong();
        if (i < 1 || i > Count())
            return {};
        return m_images[static_cast<size_t>(i - 1)].picture;
    }
    const QString key = indexOrKey.toString();
    if (key.isEmpty())
        return {};
    for (const auto& image : m_images)
        if (image.key == key)
            return image.picture;
    return {};
}

void ImageList::Remove(const QString& key) {
    // Images without a key all store the empty text, so an empty key would otherwise remove every
    // one of them.
    if (key.isEmpty())
        return;
    std::erase_if(m_images, [&](const Image& image) { return image.key == key; });
}

QStringList ImageList::Keys() const {
    QStringList keys;
    for (const auto& image : m_images)
        keys << image.key;
    return keys;
}
