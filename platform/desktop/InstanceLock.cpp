/*
 * Takes a non-blocking flock on a file and ties it to an object's lifetime through the open
 * descriptor.
 */
#include "InstanceLock.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace desktop {

std::unique_ptr<InstanceLock> InstanceLock::Take(const QString& path, Result* result,
                                                 QString* error) {
    const QByteArray name = QFile::encodeName(path);
    // Not inherited by the programs we start, or one of them would keep a
    // later start of ours out after we end.
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        *result = Result::Failed;
        if (error)
            *error =
                QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return nullptr;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Saved at once, because close may overwrite errno before it decides between InUse and
        // Failed.
        const int err = errno;
        ::close(fd);
        *result = err == EWOULDBLOCK ? Result::InUse : Result::Failed;
        // A lock held elsewhere is an expected outcome, so `error` is left untouched for InUse.
        if (error && *result == Result::Failed)
            *error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(err)));
        return nullptr;
    }
    *result = Result::Taken;
    return std::unique_ptr<InstanceLock>(new InstanceLock(fd));
}

// Closing the descriptor gives up the flock; the file itself stays on disk for the next start.
InstanceLock::~InstanceLock() {
    ::close(m_fd);
}

} // namespace desktop
