#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QVector>

// A list of images taken by key or by 1-based index.
class ImageList {
public:
    struct ListImage {
        int Index = 0;
        QString Key;
        QIcon Picture;
    };
    // One image: its key and the desktop theme's name for a like picture
    // (empty when the theme has none).
    struct Source {
        const char* key;
        const char* themeName;
    };

    // Images come from the desktop theme where it has one, else from the
    // program's own pictures under ":/icons/<folder>/<key>.png".
    ImageList(QSize imageSize, QColor maskColor, const QString& folder,
              const QVector<Source>& sources);

    int ImageWidth() const { return m_size.width(); }
    int ImageHeight() const { return m_size.height(); }
    QColor MaskColor() const { return m_mask; }
    int Count() const { return static_cast<int>(m_images.size()); }

    // Raise error 35600 for an index outside 1..Count, 35601 for an unknown
    // key.
    const ListImage& ListImages(int index) const;
    const ListImage& ListImages(const QString& key) const;
    // 0 when no image has that key.
    int IndexOf(const QString& key) const;
    // The picture at the list's size; a null pixmap for an unknown key.
    QPixmap Pixmap(const QString& key) const;
    QStringList Keys() const;

private:
    QSize m_size;
    QColor m_mask;
    QVector<ListImage> m_images;
};
