#pragma once

#include "platform/core/Variant.h"

#include <QIcon>
#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

// A list of same-sized images reached by 1-based index or by key, as list and
// tree views name their icons.
class ImageList {
public:
    explicit ImageList(QSize imageSize = QSize(16, 16)) : m_size(imageSize) {}

    QSize ImageSize() const { return m_size; }
    int Count() const { return static_cast<int>(m_images.size()); }

    // Appends an image; a key that is already used raises error 35602.
    void Add(const QIcon& picture, const QString& key = QString());
    void Clear() { m_images.clear(); }
    // Removes the image with that key; an unknown key does nothing.
    void Remove(const QString& key);
    // The keys, in image order (an image without a key gives the empty text).
    QStringList Keys() const;

    // The image named by a 1-based index or a key; a null icon for an empty
    // value, an index out of range or an unknown key.
    QIcon Picture(const Variant& indexOrKey) const;
    bool Contains(const Variant& indexOrKey) const { return !Picture(indexOrKey).isNull(); }

private:
    struct Image {
        QString key;
        QIcon picture;
    };
    QSize m_size;
    std::vector<Image> m_images;
};
