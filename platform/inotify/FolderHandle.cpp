#include "FolderHandle.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace fswatch {

FolderHandle::FolderHandle(const QString& folder) {
    // A path-only descriptor: it needs no read right and keeps nothing busy.
    m_fd = ::open(QFile::encodeName(folder).constData(),
                  O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (m_fd < 0)
        return;
    struct stat st {};
    if (::fstat(m_fd, &st) == 0)
        m_id = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

FolderHandle::~FolderHandle() {
    if (m_fd >= 0)
        ::close(m_fd);
}

FolderHandle::FolderHandle(FolderHandle&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_id(other.m_id) {}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_id = other.m_id;
    }
    return *this;
}

QString FolderHandle::CurrentPath() const {
    if (m_fd < 0)
        return {};
    // The kernel names an open descriptor's current place in /proc.
    char target[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(m_fd);
    const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
    if (n <= 0)
        return {};
    const QString path = QFile::decodeName(QByteArray(target, int(n)));
    // A deleted folder reads "<old path> (deleted)", and another may have
    // taken its name since: only the same folder at that path counts.
    return IsAt(path) ? path : QString();
}

} // namespace fswatch
