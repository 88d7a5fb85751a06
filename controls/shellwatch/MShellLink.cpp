/*
 * Pulls the target path, working directory and icon out of a desktop entry of type Link.
 * ReadShortcutFile limits the size, walks the lines of the main group and undoes escapes through
 * unescapeValue. The caller's fields are written at the very end, so a false return leaves them
 * untouched.
 */
#include "MShellLink.h"

#include <QFile>
#include <QUrl>

namespace MShellLink {

namespace {

// Values of the main group, escapes (\s \n \t \r \\) undone.
QString unescapeValue(const QString& v) {
    QString out;
    out.reserve(v.size());
    for (qsizetype i = 0; i < v.size(); ++i) {
        // A backslash at the very end has no partner and is copied as it stands. An escape not in
        // the list gives the character after the backslash, so \; becomes a plain semicolon.
        if (v[i] == QLatin1Char('\\') && i + 1 < v.size()) {
            const QChar c = v[++i];
            out += c == QLatin1Char('s')   ? QLatin1Char(' ')
                   : c == QLatin1Char('n') ? QLatin1Char('\n')
                   : c == QLatin1Char('t') ? QLatin1Char('\t')
                   : c == QLatin1Char('r') ? QLatin1Char('\r')
                                           : c;
            continue;
        }
        out += v[i];
    }
    return out;
}

} // namespace

bool ReadShortcutFile(const QString& path, ShortcutFields& fields) {
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxShortcutBytes)
        return false;
    // The file may grow after its size was asked, so one byte more than allowed is requested:
    // getting it proves the file too large.
    const QByteArray data = file.read(kMaxShortcutBytes + 1);
    if (data.size() > kMaxShortcutBytes)
        return false;
    bool inEntry = false;
    QString type;
    QString url;
    QString workDir;
    QString icon;
    for (const QByteArray& raw : data.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Any other group header switches reading off again, so a key of the same name there
            // does not count.
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!inEntry || eq <= 0)
            continue;
        // Keys are compared whole, so Icon[de] is not taken for Icon; when a key is repeated, its
        // last line wins.
        const QString key = line.left(eq).trimmed();
        const QString value = unescapeValue(line.mid(eq + 1).trimmed());
        if (key == QLatin1String("Type"))
            type = value;
        else if (key == QLatin1String("URL"))
            url = value;
        else if (key == QLatin1String("Path"))
            workDir = value;
        else if (key == QLatin1String("Icon"))
            icon = value;
    }
    if (type != QLatin1String("Link") || url.isEmpty())
        return false;
    // A document on this computer: a file URL or a plain absolute path.
    const QUrl parsed(url);
    QString target;
    if (parsed.isLocalFile())
        target = parsed.toLocalFile();
    else if (url.startsWith(QLatin1Char('/')))
        target = url;
    else
        return false;
    fields.targetPath = target;
    fields.workingDirectory = workDir;
    fields.arguments.clear();
    fields.iconLocation = icon;
    fields.iconIndex = 0;
    fields.showCommand = 1;
    return true;
}

} // namespace MShellLink
