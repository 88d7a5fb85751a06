/*
 * Builds an in-memory index of desktop entries and MIME associations, and turns an entry's Exec
 * line into an argument list. The constructor does all the loading, through loadMimeApps and
 * loadApplications; the queries afterwards only read the maps, so a change on disk shows up in a
 * newly built object. Both loaders rest on readGroups, which keeps values raw: readDesktopEntry
 * resolves the escapes, and commandFor undoes the Exec quoting. Folder order is precedence: the
 * first folder to bring an application id settles it, while association lists grow in reading
 * order.
 */
#include "DesktopApps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

namespace desktop {

namespace {

const QString kOctetStream = QStringLiteral("application/octet-stream");

// Resolves one level of backslash escapes: `a\sb` becomes `a b`, while `\;` keeps its backslash. A
// lone backslash at the very end stays as it is.
QString unescapeValue(const QString& raw) {
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c != QLatin1Char('\\') || i + 1 == raw.size()) {
            out += c;
            continue;
        }
        const QChar e = raw[++i];
        switch (e.unicode()) {
        case 's':
            out += QLatin1Char(' ');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        default:
            // "\\" and escapes the Exec quoting reads later ("\;" in lists).
            if (e != QLatin1Char('\\'))
                out += QLatin1Char('\\');
            out += e;
            break;
        }
    }
    return out;
}

// Empty parts are dropped, so the usual closing semicolon in `a.desktop;b.desktop;` still gives
// two entries.
QStringList splitList(const QString& value) {
    QStringList out;
    for (const QString& part : value.split(QLatin1Char(';')))
        if (!part.trimmed().isEmpty())
            out << part.trimmed();
    return out;
}

// The groups of an ini-like freedesktop file: group -> key -> raw value.
QMap<QString, QMap<QString, QString>> readGroups(const QString& file) {
    QMap<QString, QMap<QString, QString>> groups;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return groups;
    QString group;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        // Only the first '=' separates, so `Exec=env A=1 app` has the value `env A=1 app`. Lines
        // with no key before the '=', or standing before the first group header, are skipped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || group.isEmpty())
            continue;
        const QString key = line.left(eq).trimmed();
        if (key.contains(QLatin1Char('[')))
            continue; // localised variant
        // The first value of a key wins, also when its group header is repeated further down.
        if (!groups[group].contains(key))
            groups[group][key] = line.mid(eq + 1).trimmed();
    }
    return groups;
}

// Splits an Exec line into arguments by its quoting rules; nullopt when a
// quote is left open.
std::optional<QStringList> splitExec(const QString& exec) {
    QStringList args;
    QString cur;
    bool inQuotes = false;
    // Tells an empty quoted argument from no argument at all: `app "" x` gives three arguments,
    // while a run of blanks adds none.
    bool have = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (inQuotes) {
            // A backslash escapes the next character only inside quotes; outside them it is an
            // ordinary character.
            if (c == QLatin1Char('\\') && i + 1 < exec.size())
                cur += exec[++i];
            else if (c == QLatin1Char('"'))
                inQuotes = false;
            else
                cur += c;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (have)
                args << cur;
            cur.clear();
            have = false;
        } else if (c == QLatin1Char('"')) {
            inQuotes = true;
            have = true;
        } else {
            cur += c;
            have = true;
        }
    }
    if (inQuotes)
        return std::nullopt;
    if (have)
        args << cur;
    return args;
}

} // namespace

DesktopApps DesktopApps::fromEnvironment() {
    // standardLocations lists the user's own folder before the system-wide ones, which is the
    // precedence the constructor relies on.
    return DesktopApps(QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation),
                       QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation));
}

// The config folders are read before the data folders, so their defaults stand first in each
// type's list. Applications start with an empty prefix because the applications folder itself adds
// nothing to an id.
DesktopApps::DesktopApps(const QStringList& dataDirs, const QStringList& configDirs) {
    for (const QString& dir : configDirs)
        loadMimeApps(dir + QStringLiteral("/mimeapps.list"));
    for (const QString& dir : dataDirs)
        loadMimeApps(dir + QStringLiteral("/applications/mimeapps.list"));
    for (const QString& dir : dataDirs)
        loadApplications(dir + QStringLiteral("/applications"), QString());
}

QMap<QString, QString> DesktopApps::readDesktopEntry(const QString& file) {
    QMap<QString, QString> out;
    const auto groups = readGroups(file);
    const auto it = groups.find(QStringLiteral("Desktop Entry"));
    if (it == groups.end())
        return out;
    for (auto kv = it->begin(); kv != it->end(); ++kv)
        out.insert(kv.key(), unescapeValue(kv.value()));
    return out;
}

void DesktopApps::loadApplications(const QString& dir, const QString& prefix) {
    const QFileInfoList entries =
        QDir(dir).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& fi : entries) {
        if (fi.isDir()) {
            // A subfolder becomes part of the id: `applications/kde/viewer.desktop` is known as
            // `kde-viewer.desktop`, the form mimeapps.list refers to.
            loadApplications(fi.filePath(), prefix + fi.fileName() + QLatin1Char('-'));
            continue;
        }
        if (fi.suffix() != QLatin1String("desktop"))
            continue;
        const QString id = prefix + fi.fileName();
        // A folder earlier in the list hides the same id further on.
        if (m_apps.contains(id) || m_hidden.contains(id))
            continue;
        const auto entry = readDesktopEntry(fi.filePath());
        const bool hidden = entry.value(QStringLiteral("Hidden")) == QLatin1String("true");
        if (hidden || entry.value(QStringLiteral("Type")) != QLatin1String("Application") ||
            entry.value(QStringLiteral("Exec")).isEmpty()) {
            // Remembering the refused id is what lets a user's file with Hidden=true switch off a
            // system application: without it, the same id in a later folder would be registered
            // after all.
            m_hidden.insert(id);
            continue;
        }
        DesktopApp app;
        app.id = id;
        app.name = entry.value(QStringLiteral("Name"), id);
        app.exec = entry.value(QStringLiteral("Exec"));
        app.icon = entry.value(QStringLiteral("Icon"));
        app.mimeTypes = splitList(entry.value(QStringLiteral("MimeType")));
        app.file = fi.filePath();
        m_apps.insert(id, app);
    }
}

// Appends to the three association maps, so lists for one type add up over all files read. A
// missing file yields no groups and changes nothing.
void DesktopApps::loadMimeApps(const QString& file) {
    const auto groups = readGroups(file);
    const struct {
        const char* group;
        QMap<QString, QStringList>* target;
    } sections[] = {
        {"Default Applications", &m_defaults},
        {"Added Associations", &m_added},
        {"Removed Associations", &m_removed},
    };
    for (const auto& s : sections) {
        const auto it = groups.find(QString::fromLatin1(s.group));
        if (it == groups.end())
            continue;
        for (auto kv = it->begin(); kv != it->end(); ++kv)
            (*s.target)[kv.key()] << splitList(kv.value());
    }
}

// Gives the defaults first, then the added associations, then applications naming the type in
// their own MimeType list, in id order. Removals apply to that last set. An application can occur
// twice here, as a default and by its own list; applicationsFor drops the repeats.
QList<DesktopApp> DesktopApps::applicationsForName(const QString& mimeName) const {
    QStringList ids = m_defaults.value(mimeName);
    ids << m_added.value(mimeName);
    const QStringList removed = m_removed.value(mimeName);
    for (const DesktopApp& app : m_apps)
        if (app.mimeTypes.contains(mimeName) && !removed.contains(app.id))
            ids << app.id;
    QList<DesktopApp> out;
    // mimeapps.list may name applications that are not installed or are hidden; those ids are
    // passed over.
    for (const QString& id : ids)
        if (m_apps.contains(id))
            out << m_apps.value(id);
    return out;
}

// Works from the closest name outwards: the type, its aliases, then its ancestors. For a C source
// file, handlers of text/x-csrc come before those of text/plain, even before the default for
// text/plain. An application keeps the place where it is first met.
QList<DesktopApp> DesktopApps::applicationsFor(const QMimeType& type) const {
    QStringList names{type.name()};
    names << type.aliases() << type.allAncestors();
    QList<DesktopApp> out;
    QSet<QString> seen;
    for (const QString& name : names) {
        // Nearly every type descends from this one, so its handlers would otherwise turn up for
        // almost any file.
        if (name == kOctetStream)
            continue;
        for (const DesktopApp& app : applicationsForName(name))
            if (!seen.contains(app.id)) {
                seen.insert(app.id);
                out << app;
            }
    }
    return out;
}

QList<DesktopApp> DesktopApps::applicationsForFile(const QString& path) const {
    return applicationsFor(QMimeDatabase().mimeTypeForFile(path));
}

// Splits first and expands the field codes afterwards, so blanks in a path or name never break an
// argument. With the name `My Viewer` and the file `/tmp/a b.pdf`, `view --title %c %f` becomes
// `view`, `--title`, `My Viewer`, `/tmp/a b.pdf`.
QStringList DesktopApps::commandFor(const DesktopApp& app, const QString& filePath) {
    const auto split = splitExec(app.exec);
    if (!split || split->isEmpty())
        return {};
    QStringList out;
    bool fileGiven = false;
    for (const QString& arg : *split) {
        // Handled apart from the other codes because it yields two arguments, or none without an
        // icon.
        if (arg == QLatin1String("%i")) {
            if (!app.icon.isEmpty())
                out << QStringLiteral("--icon") << app.icon;
            continue;
        }
        QString expanded;
        bool dropped = false;
        for (qsizetype i = 0; i < arg.size(); ++i) {
            if (arg[i] != QLatin1Char('%') || i + 1 == arg.size()) {
                expanded += arg[i];
                continue;
            }
            const QChar code = arg[++i];
            switch (code.unicode()) {
            case '%':
                expanded += QLatin1Char('%');
                break;
            case 'f':
            case 'F':
            case 'u':
            case 'U':
                // All four file codes take the same plain path; the URL codes get no file:
                // address.
                expanded += filePath;
                fileGiven = true;
                break;
            case 'c':
                expanded += app.name;
                break;
            case 'k':
                expanded += app.file;
                break;
            default:
                // Deprecated and unknown codes take nothing.
                dropped = true;
                break;
            }
        }
        // An argument that held nothing but dropped codes vanishes, while a deliberately empty
        // `""` is kept.
        if (!(dropped && expanded.isEmpty()))
            out << expanded;
    }
    if (out.isEmpty())
        return {};
    // An Exec line without a file code gets the path as its last argument.
    if (!fileGiven)
        out << filePath;
    return out;
}

QList<DesktopApp> DesktopApps::applicationsTakingFiles() const {
    static const QStringList fileCodes = {QStringLiteral("%f"), QStringLiteral("%F"),
                                          QStringLiteral("%u"), QStringLiteral("%U")};
    QList<DesktopApp> out;
    for (const DesktopApp& app : m_apps)
        for (const QString& code : fileCodes)
            if (app.exec.contains(code)) {
                out << app;
                // One match is enough; going on would list an application twice if it had two of
                // the codes.
                break;
            }
    std::sort(out.begin(), out.end(), [](const DesktopApp& a, const DesktopApp& b) {
        return QString::localeAwareCompare(a.name, b.name) < 0;
    });
    return out;
}

} // namespace desktop
