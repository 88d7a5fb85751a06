/*
 * Installs menu entries for three file managers: KDE service menus, Nemo actions and Nautilus
 * scripts. Write builds each file's text, has put save it and records the path, so that the next
 * Write can delete what it did not renew and Remove can delete the rest. Each entry runs the
 * sender with --menu, the item's tag and the chosen paths. Text is escaped for the place it lands
 * in: escapeValue for desktop entry values, DesktopExecArgument for the words of an Exec line,
 * ShellScriptWord for the sender's path in a script.
 */
#include "ActionFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace filemanager {

namespace {

// An argument with one of these needs quotes in an Exec line. The percent sign is not among them
// because it is doubled instead.
const QString kReserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#`()");

QString dataHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

// A string value of a desktop entry: backslash and the control characters
// escaped, a leading blank kept.
QString escapeValue(const QString& value) {
    // Each character is looked at once, so a backslash added here is not escaped again.
    QString out;
    for (const QChar c : value) {
        if (c == u'\\')
            out += QLatin1String("\\\\");
        else if (c == u'\n')
            out += QLatin1String("\\n");
        else if (c == u'\t')
            out += QLatin1String("\\t");
        else if (c == u'\r')
            out += QLatin1String("\\r");
        else
            out += c;
    }
    // Blanks right after the equals sign are dropped by readers of the format, so only the first
    // one needs the escape; it protects those behind it.
    if (out.startsWith(u' '))
        out.replace(0, 1, QStringLiteral("\\s"));
    return out;
}

// Used both to save the picture and to name it in the menu files, so the two paths agree.
QString iconFile(const QString& folder, const ActionItem& item) {
    return folder + QStringLiteral("/tallybook-") + item.iconName + QStringLiteral(".png");
}

// Each tag listed in Actions needs its own Desktop Action group: tags a and b give Actions=a;b;
// and two groups below it.
QString serviceMenu(const QString& sender, const std::vector<const ActionItem*>& items,
                    const QString& mimeTypes, const QString& folder) {
    QStringList actions;
    for (const ActionItem* item : items)
        actions << item->tag;
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Service\n"
                                  "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n"
                                  "MimeType=%1\n"
                                  "X-KDE-Protocols=file\n"
                                  "X-KDE-RequiredNumberOfUrls=1\n"
                                  "Actions=%2;\n")
                       .arg(mimeTypes, actions.join(QLatin1Char(';')));
    for (const ActionItem* item : items) {
        // Both texts go through one arg call, which fills the places in a single pass; with
        // chained calls a %1 inside a caption would be replaced too.
        text += QStringLiteral("\n[Desktop Action %1]\nName=%2\n")
                    .arg(item->tag, escapeValue(item->caption));
        if (!item->iconName.isEmpty())
            text += QStringLiteral("Icon=%1\n").arg(escapeValue(iconFile(folder, *item)));
        text += QStringLiteral("Exec=%1\n").arg(DesktopExecLine(sender, item->tag, "%f"));
    }
    return text;
}

QString nemoAction(const QString& sender, const ActionItem& item, const QString& folder) {
    QString text = QStringLiteral("[Nemo Action]\n"
                                  "Active=true\n"
                                  "Name=%1\n"
                                  "Comment=%1\n"
                                  "Exec=%2\n"
                                  "Selection=s\n"
                                  "Extensions=%3\n")
                       .arg(escapeValue(item.caption), DesktopExecLine(sender, item.tag, "%F"),
                            item.targets == ItemTargets::Folders ? QStringLiteral("dir;")
                                                                 : QStringLiteral("any;"));
    if (!item.iconName.isEmpty())
        text += QStringLiteral("Icon-Name=%1\n").arg(escapeValue(iconFile(folder, item)));
    return text;
}

// The shell expands the loop's list once, before the first pass, so the arguments may change
// inside it. Each pass appends one absolute path and shift drops the oldest entry: in /docs, the
// arguments a and /b become /b and /docs/a, then /docs/a and /b, in the old order. Line breaks are
// taken out of the caption because one would end the shell comment and leave the rest to run as a
// command.
QString nautilusScript(const QString& sender, const ActionItem& item) {
    // The file manager passes the whole selection as arguments, each a name
    // within the folder it runs the script in; the sender takes them all,
    // one request after another.
    return QStringLiteral("#!/bin/sh\n"
                          "# Tallybook: \"%1\" for each chosen file or folder.\n"
                          "for f in \"$@\"; do\n"
                          "    case $f in\n"
                          "    /*) set -- \"$@\" \"$f\" ;;\n"
                          "    *) set -- \"$@\" \"$PWD/$f\" ;;\n"
                          "    esac\n"
                          "    shift\n"
                          "done\n"
                          "exec %2 --menu %3 \"$@\"\n")
        .arg(QString(item.caption).remove(QLatin1Char('\n')), ShellScriptWord(sender), item.tag);
}

} // namespace

// Works in three layers whose order matters: percent signs are doubled, the word is quoted with
// its special characters escaped, and the result is escaped again as an entry value. So a$b
// becomes "a\$b" and then "a\\$b" in the file.
QString DesktopExecArgument(const QString& argument) {
    QString arg = argument;
    arg.replace(QLatin1Char('%'), QLatin1String("%%"));
    // An empty argument needs quotes as well, or it would vanish from the command line.
    bool quote = arg.isEmpty();
    for (const QChar c : arg)
        quote = quote || kReserved.contains(c);
    if (quote) {
        QString quoted = QStringLiteral("\"");
        for (const QChar c : arg) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                quoted += QLatin1Char('\\');
            quoted += c;
        }
        arg = quoted + QLatin1Char('"');
    }
    return escapeValue(arg);
}

// fieldCode goes in as it is: DesktopExecArgument would double its percent sign, and the file
// manager would then pass a literal %f instead of the path.
QString DesktopExecLine(const QString& program, const QString& tag, const QString& fieldCode) {
    return QStringLiteral("%1 --menu %2 %3")
        .arg(DesktopExecArgument(program), DesktopExecArgument(tag), fieldCode);
}

// Nothing is special within single quotes except the quote itself, which is closed, escaped and
// reopened: it's becomes 'it'\''s'.
QString ShellScriptWord(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

QString ActionFiles::KdeServiceMenuFolder() {
    return dataHome() + QStringLiteral("/kio/servicemenus");
}

QString ActionFiles::NemoActionFolder() {
    return dataHome() + QStringLiteral("/nemo/actions");
}

QString ActionFiles::NautilusScriptFolder() {
    return dataHome() + QStringLiteral("/nautilus/scripts");
}

// Returns an empty text on success, and only then adds the path to written.
QString ActionFiles::put(const QString& path, const QByteArray& content, bool executable,
                         QStringList& written) {
    // The result is not tested here; a folder that could not be made shows up when the file is
    // opened.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // QSaveFile replaces path only on commit, so a failed or short write leaves an earlier file
    // there intact.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        return QStringLiteral("%1: %2").arg(path, file.errorString());
    QFile::Permissions mode =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    if (executable)
        mode |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    // Set after the commit, when path names the new file: mode 644, or 755 for an executable one.
    QFile::setPermissions(path, mode);
    written << path;
    return QString();
}

QString ActionFiles::Write(const QString& sender, const std::vector<ActionItem>& items) {
    QStringList written;
    QString error;
    // Once error is set, this does nothing, so the first failure stops all later writing.
    const auto add = [&](const QString& path, const QByteArray& content, bool executable) {
        if (error.isEmpty())
            error = put(path, content, executable, written);
    };
    // MimeType holds for a whole service menu file, so KDE gets up to two files, one per kind of
    // target, while Nemo and Nautilus get one per item.
    std::vector<const ActionItem*> anything;
    std::vector<const ActionItem*> folders;
    for (const ActionItem& item : items)
        (item.targets == ItemTargets::Folders ? folders : anything).push_back(&item);

    // Pictures beside the files that name them.
    for (const QString& folder : {KdeServiceMenuFolder(), NemoActionFolder()}) {
        for (const ActionItem& item : items) {
            if (item.iconName.isEmpty())
                continue;
            QFile source(item.iconSource);
            if (!source.open(QIODevice::ReadOnly)) {
                // Setting error turns the later add calls into no-ops, so no menu is written that
                // would name a picture that could not be read.
                error = QStringLiteral("%1: %2").arg(item.iconSource, source.errorString());
                break;
            }
            add(iconFile(folder, item), source.readAll(), false);
        }
    }
    const QString kde = KdeServiceMenuFolder();
    // Dolphin runs only service menus that may be executed.
    if (!anything.empty())
        add(kde + QStringLiteral("/tallybook-files.desktop"),
            serviceMenu(sender, anything, QStringLiteral("all/all;"), kde).toUtf8(), true);
    if (!folders.empty())
        add(kde + QStringLiteral("/tallybook-folders.desktop"),
            serviceMenu(sender, folders, QStringLiteral("inode/directory;"), kde).toUtf8(), true);
    for (const ActionItem& item : items) {
        add(NemoActionFolder() + QStringLiteral("/tallybook-") + item.tag +
                QStringLiteral(".nemo_action"),
            nemoAction(sender, item, NemoActionFolder()).toUtf8(), false);
        // The file name is the text Nautilus shows in its menu. A slash would be taken for a
        // folder, so In/Out becomes In-Out.
        QString name = item.caption;
        name.replace(QLatin1Char('/'), QLatin1Char('-'));
        add(NautilusScriptFolder() + QLatin1Char('/') + name, nautilusScript(sender, item).toUtf8(),
            true);
    }
    // Deletes files of the previous call that this one did not write again, such as the script of
    // an item whose caption has changed.
    for (const QString& old : std::as_const(m_written))
        if (!written.contains(old))
            QFile::remove(old);
    m_written = written;
    return error;
}

// Deletes what the last Write recorded in this object; the folders stay, and a second call finds
// an empty list.
void ActionFiles::Remove() {
    for (const QString& path : std::as_const(m_written))
        QFile::remove(path);
    m_written.clear();
}

} // namespace filemanager
