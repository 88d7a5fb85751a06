#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/stat.h>

// What a test looks at in files the program wrote.
namespace fileprobe {

// The whole content; empty when the file cannot be read.
inline QByteArray bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The permission bits (0600 ...), or -1 when the file does not exist.
inline int mode(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// The file's inode: a file replaced whole (written to a temporary file and
// renamed) gets a new one. 0 when the file does not exist.
inline unsigned long long inode(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace fileprobe
