#include "MountTable.h"

#include <QFile>
#include <QStringList>

namespace fswatch {

namespace {

// Blanks, tabs, newlines and backslashes in names come as three octal digits.
QString unescape(const QString& field) {
    QByteArray out;
    const QByteArray in = field.toUtf8();
    for (int i = 0; i < in.size(); ++i) {
        if (in[i] == '\\' && i + 3 < in.size()) {
            bool ok = false;
            const int code = in.mid(i + 1, 3).toInt(&ok, 8);
            if (ok && code < 256) {
                out.append(static_cast<char>(code));
                i += 3;
                continue;
            }
        }
        out.append(in[i]);
    }
    return QFile::decodeName(out);
}

} // namespace

MountEntry ParseMountInfoLine(const QString& line) {
    // id parent major:minor root mount-point options [optional...] - type source super-options
    const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const qsizetype dash = f.indexOf(QStringLiteral("-"));
    if (f.size() < 5 || dash < 6 || dash + 2 >= f.size())
        return {};
    return {unescape(f[4]), unescape(f[dash + 1]), unescape(f[dash + 2])};
}

std::vector<MountEntry> ReadMountTable(const QString& file) {
    std::vector<MountEntry> mounts;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return mounts;
    // A table has some hundred lines; this bounds a broken one.
    constexpr int kMaxLines = 100000;
    for (int n = 0; n < kMaxLines && !f.atEnd(); ++n) {
        const MountEntry e = ParseMountInfoLine(QString::fromUtf8(f.readLine(65536)).trimmed());
        if (!e.mountPoint.isEmpty())
            mounts.push_back(e);
    }
    return mounts;
}

} // namespace fswatch
