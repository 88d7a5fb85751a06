#pragma once

#include <QString>
#include <QStringList>

// The viewer's folder listing: the files (no folders, no hidden files) of one
// folder whose names match one of the ";"-separated patterns, sorted by name
// without regard to letter case.
class FileListBox {
public:
    QString path() const { return m_path; }
    // Reads the new folder; true when the folder changed.
    bool SetPath(const QString& folder);
    QString Pattern() const { return m_pattern; }
    // Stored; the listing follows at the next Refresh.
    void SetPattern(const QString& pattern) { m_pattern = pattern; }
    void Refresh();
    int ListCount() const { return static_cast<int>(m_files.size()); }
    QString List(int index) const { return m_files.value(index); }

private:
    QString m_path;
    QString m_pattern = QStringLiteral("*.jp*;*.gif;*.bmp");
    QStringList m_files;
};
