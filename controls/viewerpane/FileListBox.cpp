/*
 * Reads a folder's matching file names into a list that stays as it is until the next SetPath or
 * Refresh.
 */
#include "FileListBox.h"

#include <QDir>

bool FileListBox::SetPath(const QString& folder) {
    // Cleaned paths are compared, so /a/b/ equals /a/b.
    const bool changed = QDir::cleanPath(folder) != QDir::cleanPath(m_path) || m_path.isEmpty();
    m_path = folder;
    Refresh();
    return changed;
}

void FileListBox::Refresh() {
    m_files.clear();
    if (m_path.isEmpty())
        return;
    QStringList patterns;
    for (const QString& p : m_pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        patterns << p.trimmed();
    QDir dir(m_path);
    m_files = dir.entryList(patterns, QDir::Files, QDir::Name | QDir::IgnoreCase);
}
