#pragma once

#include <QString>

namespace twain {

// A file written under a temporary name in its target's folder and renamed
// to the target only when complete: no half-written file carries the name.
// Removed when the object ends uncommitted.
class PartialFile {
public:
    explicit PartialFile(QString target);
    ~PartialFile();
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    // Reserves the temporary name; false (with error()) when the folder
    // cannot take a file.
    bool create();
    const QString& tempPath() const { return m_temp; }
    const QString& target() const { return m_target; }
    // Replaces the target with the temporary file.
    bool commit();
    const QString& error() const { return m_error; }

private:
    QString m_target;
    QString m_temp;
    QString m_error;
    bool m_committed = false;
};

} // namespace twain
