/*
 * Puts a whole byte array on disk so that the target path never shows half-written content. Both
 * entry points create a TempFile in the target's folder, pass it through writeComplete and then
 * move it onto the target; one replaces an existing file, the other refuses it. Early returns rely
 * on the TempFile destructor for cleanup, so a successful rename is followed by keep(). The shared
 * folder matters because rename does not work across file systems.
 */
#include "SecureFile.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A permission without a table entry is dropped. kOwnerOnly gives 0400 | 0200 = 0600.
mode_t modeOf(QFileDevice::Permissions p) {
    static const std::pair<QFileDevice::Permission, mode_t> bits[] = {
        {QFileDevice::ReadOwner, S_IRUSR},  {QFileDevice::WriteOwner, S_IWUSR},
        {QFileDevice::ExeOwner, S_IXUSR},   {QFileDevice::ReadGroup, S_IRGRP},
        {QFileDevice::WriteGroup, S_IWGRP}, {QFileDevice::ReadOther, S_IROTH},
        {QFileDevice::WriteOther, S_IWOTH},
    };
    mode_t m = 0;
    for (const auto& [permission, bit] : bits)
        if (p & permission)
            m |= bit;
    return m;
}

// Closes the descriptor and removes the temporary file unless it was kept.
class TempFile {
public:
    explicit TempFile(QByteArray pattern) : m_path(std::move(pattern)) {
        // mkstemp replaces the X characters in place, so m_path holds the real name from here on.
        m_fd = mkstemp(m_path.data());
        m_created = m_fd >= 0;
    }
    ~TempFile() {
        if (m_fd >= 0)
            ::close(m_fd);
        // m_created is kept apart from m_fd because close() sets m_fd to -1 while the file may
        // still have to be removed.
        if (m_created && !m_kept)
            ::unlink(m_path.constData());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    bool ok() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    const char* path() const { return m_path.constData(); }
    bool close() {
        const int r = ::close(m_fd);
        // Reset even when close fails, so the destructor does not close the same number again.
        m_fd = -1;
        return r == 0;
    }
    void keep() { m_kept = true; }

private:
    QByteArray m_path;
    int m_fd = -1;
    bool m_created = false;
    bool m_kept = false;
};

bool writeAll(int fd, const QByteArray& data) {
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        // write may take fewer bytes than asked: if it takes 6 of 10, the next round starts at p +
        // 6 with 4 left.
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

bool writeComplete(TempFile& tmp, const QByteArray& data, QFileDevice::Permissions permissions) {
    if (!tmp.ok())
        return false;
    // mkstemp creates the file owner-only; widen only when asked to.
    if (::fchmod(tmp.fd(), modeOf(permissions)) != 0)
        return false;
    // fsync and close can still report a failed write, so both must succeed before a caller
    // renames the file.
    return writeAll(tmp.fd(), data) && ::fsync(tmp.fd()) == 0 && tmp.close();
}

// In the target's folder, under a short name: a target whose name is as long
// as the file system allows still gets its temporary file.
QByteArray tempPattern(const QFileInfo& info) {
    return QFile::encodeName(info.absolutePath()) + "/.tallybook-XXXXXX";
}

} // namespace

namespace securefile {

bool writeAtomically(const QString& path, const QByteArray& data,
                     QFileDevice::Permissions permissions) {
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    TempFile tmp(tempPattern(info));
    if (!writeComplete(tmp, data, permissions))
        return false;
    if (std::rename(tmp.path(), target.constData()) != 0)
        return false;
    tmp.keep();
    return true;
}

CreateResult createExclusively(const QString& path, const QByteArray& data,
                               QFileDevice::Permissions permissions, QString* failure) {
    const QFileInfo info(path);
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    if (info.exists() || info.isSymLink())
        return CreateResult::Exists;
    int error = 0;
    const auto failed = [&] {
        if (failure)
            *failure = QString::fromLocal8Bit(std::strerror(error));
        return CreateResult::Failed;
    };
    // Length of the bare name in bytes: "/data/a.pdf" has 11, less 5 for the folder and 1 for the
    // slash, leaves 5. Checking here avoids writing the data first.
    if (target.size() - QFile::encodeName(info.absolutePath()).size() - 1 > NAME_MAX) {
        error = ENAMETOOLONG;
        return failed();
    }
    TempFile tmp(tempPattern(info));
    if (!writeComplete(tmp, data, permissions)) {
        error = errno;
        return failed();
    }
    // The check above may race with another writer: the rename itself refuses
    // an existing target.
    if (::renameat2(AT_FDCWD, tmp.path(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) {
        tmp.keep();
        return CreateResult::Created;
    }
    error = errno;
    if (error == EEXIST)
        return CreateResult::Exists;
    // EINVAL and ENOSYS can mean that the flag or the call is unsupported, so only they lead on to
    // the link. After a successful link keep() is not called: the destructor removes the temporary
    // name, and the file lives on under the target name.
    if (error != EINVAL && error != ENOSYS)
        return failed();
    // File systems without that rename: a hard link also refuses a taken name.
    if (::link(tmp.path(), target.constData()) == 0)
        return CreateResult::Created;
    error = errno;
    return error == EEXIST ? CreateResult::Exists : failed();
}

} // namespace securefile
