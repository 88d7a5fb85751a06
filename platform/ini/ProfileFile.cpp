/*
 * Reads and writes single values of an INI file. Both public functions load the file with
 * readLines and locate the section and key with find, which compares names without regard to case
 * or outer blanks. Nothing is cached between calls. A write changes or adds its entry in the list
 * of lines, so comments and unknown lines keep their place, and hands the whole text to
 * writeAtomically.
 */
#include "ProfileFile.h"

#include "platform/registry/SecureFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <optional>

namespace ini {

namespace {

struct Lines {
    QStringList lines;
    QString eol = QStringLiteral("\n");
};

// A missing file reads as no lines; an unreadable one as nullopt.
std::optional<Lines> readLines(const QString& path) {
    QFile f(path);
    if (!f.exists())
        return Lines{};
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString text = QString::fromUtf8(f.readAll());
    Lines l;
    if (text.contains(QStringLiteral("\r\n")))
        l.eol = QStringLiteral("\r\n");
    l.lines = text.split(QLatin1Char('\n'));
    for (QString& line : l.lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    // A final line break leaves an empty last part: "a=1" and a line break split into "a=1" and
    // "". Dropping it keeps each write from adding a blank line; an empty file becomes no lines.
    if (!l.lines.isEmpty() && l.lines.last().isEmpty())
        l.lines.removeLast();
    return l;
}

// The section name of a header line, or nullopt for any other line.
std::optional<QString> sectionOf(const QString& line) {
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    // Text after the bracket is ignored, so "[Main] x" gives "Main"; without a closing bracket the
    // rest of the line is the name.
    return (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
}

// The key of a "name=value" line; nullopt for comments and other lines.
std::optional<QString> keyOf(const QString& line) {
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char(';')))
        return std::nullopt;
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq < 0)
        return std::nullopt;
    return t.left(eq).trimmed();
}

bool same(const QString& a, const QString& b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

struct Found {
    qsizetype header = -1;    // line of the section header
    qsizetype lastEntry = -1; // last non-blank line of the section
    qsizetype keyLine = -1;
};

// Among duplicates the first section and its first matching key win. With the header at 0, an
// entry at 1, a blank line at 2 and the next header at 3, lastEntry is 1, so a new key goes in at
// 2.
Found find(const QStringList& lines, const QString& section, const QString& key) {
    Found f;
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (const auto name = sectionOf(lines[i])) {
            if (inSection)
                break; // the first matching section is the one used
            inSection = same(*name, section);
            if (inSection)
                f.header = f.lastEntry = i;
            continue;
        }
        if (!inSection)
            continue;
        if (!lines[i].trimmed().isEmpty())
            f.lastEntry = i;
        if (const auto k = keyOf(lines[i]); k && f.keyLine < 0 && same(*k, key))
            f.keyLine = i;
    }
    return f;
}

QString valueOf(const QString& line) {
    QString v = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) &&
        v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

bool hasLineBreak(const QString& s) {
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

} // namespace

// A key that is present but empty gives an empty string, not the default. One place of bufferSize
// is kept back: 10 leaves room for 9 characters, and 0 or less gives an empty string.
int getProfileString(const QString& section, const QString& key, const QString& defaultValue,
                     QString* out, int bufferSize, const QString& path) {
    QString value = defaultValue;
    // Trailing blanks of the default are dropped, as the system does.
    while (!value.isEmpty() && value.back() == QLatin1Char(' '))
        value.chop(1);
    if (const auto l = readLines(path)) {
        const Found f = find(l->lines, section, key);
        if (f.keyLine >= 0)
            value = valueOf(l->lines[f.keyLine]);
    }
    const int room = bufferSize > 0 ? bufferSize - 1 : 0;
    *out = value.left(room);
    return static_cast<int>(out->size());
}

bool writeProfileString(const QString& section, const QString& key, const QString& value,
                        const QString& path) {
    // These would change the file's structure when read back: a line break starts another line,
    // "]" ends the section name early, "=" cuts the key short, and a leading ";" or "[" turns the
    // entry into a comment or a header.
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value) ||
        section.contains(QLatin1Char(']')) || key.contains(QLatin1Char('=')) ||
        key.trimmed().isEmpty() || key.trimmed().startsWith(QLatin1Char(';')) ||
        key.trimmed().startsWith(QLatin1Char('[')))
        return false;
    // A file the user made read-only is not replaced behind their back.
    if (const QFileInfo info(path);
        info.exists() && !(info.permissions() & QFileDevice::WriteOwner))
        return false;
    // An unreadable file has to stop the write: going on with no lines would replace its contents
    // with this one entry. A missing file instead starts from no lines.
    auto l = readLines(path);
    if (!l)
        return false;
    const QString entry = key.trimmed() + QLatin1Char('=') + value;
    const Found f = find(l->lines, section, key);
    if (f.keyLine >= 0) {
        l->lines[f.keyLine] = entry;
    } else if (f.header >= 0) {
        l->lines.insert(f.lastEntry + 1, entry);
    } else {
        l->lines << QLatin1Char('[') + section.trimmed() + QLatin1Char(']') << entry;
    }
    const QString text = l->lines.join(l->eol) + l->eol;
    return securefile::writeAtomically(path, text.toUtf8(), securefile::kOwnerOnly);
}

} // namespace ini
