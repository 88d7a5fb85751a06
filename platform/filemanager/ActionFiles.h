#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The per-user files that put the program's items into the context menus of
// common file managers: a KDE service menu (Dolphin, Konqueror), Nemo
// actions and Nautilus scripts, under $XDG_DATA_HOME. Each item runs the
// sender with its tag and the one chosen path; the path reaches the sender
// only through the file manager's field code or the script's arguments.
namespace filemanager {

// What an item is offered on.
enum class ItemTargets { FilesAndFolders, Folders };

struct ActionItem {
    QString caption;
    QString tag;
    ItemTargets targets = ItemTargets::FilesAndFolders;
    // The picture's file (read when the files are written) and the name its
    // copy beside the action files takes; no picture when empty.
    QString iconSource;
    QString iconName;
};

// One argument of a desktop entry's Exec value: quoted when it holds a
// reserved character, then escaped as a string value ("%" doubled).
QString DesktopExecArgument(const QString& argument);
// The Exec value running `program --menu <tag>` followed by a field code.
QString DesktopExecLine(const QString& program, const QString& tag, const QString& fieldCode);
// A word of a POSIX shell script that stands for exactly this text.
QString ShellScriptWord(const QString& text);

class ActionFiles {
public:
    // The folders the files go to.
    static QString KdeServiceMenuFolder();
    static QString NemoActionFolder();
    static QString NautilusScriptFolder();

    // Writes the files for these items (each file replaced atomically); the
    // files of an earlier call that these items no longer need are removed.
    // Why a file could not be written, else empty.
    QString Write(const QString& sender, const std::vector<ActionItem>& items);
    // Deletes every file written; nothing when none was.
    void Remove();
    QStringList WrittenFiles() const { return m_written; }

private:
    QString put(const QString& path, const QByteArray& content, bool executable,
                QStringList& written);

    QStringList m_written;
};

} // namespace filemanager
