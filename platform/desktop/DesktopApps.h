#pragma once

#include <QList>
#include <QMap>
#include <QMimeType>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace desktop {

// One application of the desktop: a .desktop file of type Application.
struct DesktopApp {
    QString id; // the desktop-file id, such as "org.example.Viewer.desktop"
    QString name;
    QString exec;
    QString icon;
    QStringList mimeTypes;
    QString file;
};

// The applications the desktop registers and the file types they open, read
// from the freedesktop folders: applications/*.desktop and mimeapps.list.
class DesktopApps {
public:
    // Folders from $XDG_DATA_HOME/$XDG_DATA_DIRS and $XDG_CONFIG_HOME/$XDG_CONFIG_DIRS.
    static DesktopApps fromEnvironment();
    // dataDirs hold an applications/ folder each, most important first.
    DesktopApps(const QStringList& dataDirs, const QStringList& configDirs);

    // The applications for a type or one of its parent types; the defaults
    // of mimeapps.list come first. Everything-handlers of
    // application/octet-stream do not count as an association.
    QList<DesktopApp> applicationsFor(const QMimeType& type) const;
    QList<DesktopApp> applicationsForFile(const QString& path) const;
    // Every application that takes a file on its command line, by name.
    QList<DesktopApp> applicationsTakingFiles() const;

    // The argument list that starts the application on one file (program
    // first); empty when the Exec line cannot be read.
    static QStringList commandFor(const DesktopApp& app, const QString& filePath);
    // The [Desktop Entry] keys of a desktop file (unlocalised, escapes
    // resolved); empty when the file cannot be read or has no such group.
    static QMap<QString, QString> readDesktopEntry(const QString& file);

private:
    void loadApplications(const QString& dir, const QString& prefix);
    void loadMimeApps(const QString& file);
    QList<DesktopApp> applicationsForName(const QString& mimeName) const;

    QMap<QString, DesktopApp> m_apps; // by id
    QSet<QString> m_hidden;           // ids hidden or not applications
    QMap<QString, QStringList> m_defaults;
    QMap<QString, QStringList> m_added;
    QMap<QString, QStringList> m_removed;
};

} // namespace desktop
