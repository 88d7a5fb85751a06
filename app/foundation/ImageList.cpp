/*
 * Builds a list of icons in the constructor and then serves them by key or number. An image's
 * Index is its position plus one, so lookups read m_images[index - 1] and 0 is free to mean not
 * found. ListImages raises an error for a bad index or key, while Pixmap answers with a null
 * pixmap.
 */
#include "ImageList.h"

#include "platform/core/AppError.h"

#include <QStringList>

ImageList::ImageList(QSize imageSize, QColor maskColor, const QString& folder,
                     const QVector<Source>& sources)
    : m_size(imageSize), m_mask(maskColor) {
    m_images.reserve(sources.size());
    for (const Source& s : sources) {
        ListImage image;
        image.Index = static_cast<int>(m_images.size()) + 1;
        image.Key = QString::fromLatin1(s.key);
        const QIcon own(QStringLiteral(":/icons/%1/%2.png").arg(folder, image.Key));
        const QString theme = QString::fromLatin1(s.themeName);
        // The program's own picture is the fallback that fromTheme returns when the theme lacks
        // the name.
        image.Picture = theme.isEmpty() ? own : QIcon::fromTheme(theme, own);
        m_images.push_back(std::move(image));
    }
}

const ImageList::ListImage& ImageList::ListImages(int index) const {
    if (index < 1 || index > Count())
        throw AppError(35600, QStringLiteral("Index out of bounds"), QStringLiteral("ImageList"));
    return m_images[index - 1];
}

const ImageList::ListImage& ImageList::ListImages(const QString& key) const {
    const int index = IndexOf(key);
    if (index == 0)
        throw AppError(35601, QStringLiteral("Element not found"), QStringLiteral("ImageList"));
    return m_images[index - 1];
}

// With the keys "Open" and "open", asking for "open" finds the second, while "OPEN" finds the
// first.
int ImageList::IndexOf(const QString& key) const {
    // Keys are matched as the runtime's collections match them: without
    // regard to case, an exact match first.
    for (const ListImage& image : m_images)
        if (image.Key == key)
            return image.Index;
    for (const ListImage& image : m_images)
        if (image.Key.compare(key, Qt::CaseInsensitive) == 0)
            return image.Index;
    return 0;
}

QPixmap ImageList::Pixmap(const QString& key) const {
    const int index = IndexOf(key);
    if (index == 0)
        return QPixmap();
    return m_images[index - 1].Picture.pixmap(m_size);
}

QStringList ImageList::Keys() const {
    QStringList keys;
    for (const ListImage& image : m_images)
        keys << image.Key;
    return keys;
}
