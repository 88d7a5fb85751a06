/*
 * Reads a file's or folder's metadata with statx through a descriptor it opens and closes itself.
 */
#include "FileStatus.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace desktop {

namespace {

FileTime timeOf(const statx_timestamp& t) {
    return {t.tv_sec, t.tv_nsec};
}

} // namespace

std::optional<FileStatus> ReadFileStatus(const QString& path) {
    // An embedded NUL would end the C string early and open a different path.
    if (path.isEmpty() || path.contains(QChar(0)))
        return std::nullopt;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct statx st {};
    // With AT_EMPTY_PATH and an empty name, statx describes the open descriptor itself.
    const int rc = ::statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &st);
    ::close(fd);
    if (rc != 0)
        return std::nullopt;
    FileStatus status;
    status.isDirectory = S_ISDIR(st.stx_mode);
    // Drops the file type bits: 0100644 becomes 0644. Set-id and sticky bits stay.
    status.permissions = st.stx_mode & 07777;
    status.created = timeOf((st.stx_mask & STATX_BTIME) ? st.stx_btime : st.stx_mtime);
    status.accessed = timeOf(st.stx_atime);
    status.modified = timeOf(st.stx_mtime);
    status.deviceMajor = st.stx_dev_major;
    status.deviceMinor = st.stx_dev_minor;
    status.size = st.stx_size;
    status.links = st.stx_nlink;
    status.inode = st.stx_ino;
    return status;
}

} // namespace desktop
