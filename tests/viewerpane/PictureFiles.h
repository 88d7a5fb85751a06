#pragma once

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>

// Picture files for the viewer's folders. Qt writes BMP and JPEG; a GIF is
// written here: two colours, each pixel sent right after a clear code so the
// decoder's table never grows and the codes stay three bits wide.
namespace picturefiles {

inline bool writeImage(const QString& path, const QSize& size, const QColor& colour,
                       const char* format) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, format);
}

inline bool writeGif(const QString& path, const QSize& size, const QColor& colour) {
    QByteArray gif("GIF89a");
    auto word = [&](int v) {
        gif.append(char(v & 0xff));
        gif.append(char((v >> 8) & 0xff));
    };
    word(size.width());
    word(size.height());
    gif.append(char(0x81)); // a global table of four colours
    gif.append(char(0));
    gif.append(char(0));
    const QColor table[4] = {colour, Qt::black, Qt::black, Qt::black};
    for (const QColor& c : table) {
        gif.append(char(c.red()));
        gif.append(char(c.green()));
        gif.append(char(c.blue()));
    }
    gif.append(',');
    word(0);
    word(0);
    word(size.width());
    word(size.height());
    gif.append(char(0));
    gif.append(char(2)); // smallest code size: codes 0-3 colours, 4 clear, 5 end
    QByteArray data;
    quint32 bits = 0;
    int count = 0;
    auto code = [&](int c) {
        bits |= quint32(c) << count;
        count += 3;
        while (count >= 8) {
            data.append(char(bits & 0xff));
            bits >>= 8;
            count -= 8;
        }
    };
    for (int i = 0; i < size.width() * size.height(); ++i) {
        code(4);
        code(0);
    }
    code(5);
    if (count > 0)
        data.append(char(bits & 0xff));
    for (int at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        gif.append(char(block.size()));
        gif.append(block);
    }
    gif.append(char(0));
    gif.append(';');
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(gif) == gif.size();
}

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Lengthens a file with zero bytes to the given size; picture readers stop
// at the end of the picture.
inline bool padTo(const QString& path, qint64 size) {
    QFile file(path);
    return file.resize(size);
}

} // namespace picturefiles
