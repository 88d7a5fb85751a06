#pragma once

#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>
#include <QtGlobal>

#include <ostream>

// Pictures of drawn controls, kept where the build tree's test environment
// points (nowhere when run by hand without it).
namespace screenshots {

inline bool save(const QImage& image, const QString& name) {
    const QString dir = qEnvironmentVariable("TALLYBOOK_ARTIFACTS");
    if (dir.isEmpty())
        return true;
    QDir().mkpath(dir);
    return image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

} // namespace screenshots

// Sampled pixels read as #rrggbb (with alpha when not opaque) in failures.
inline void PrintTo(const QColor& colour, std::ostream* os) {
    *os << colour.name(colour.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb).toStdString();
}
