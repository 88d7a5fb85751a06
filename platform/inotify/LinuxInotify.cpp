/*
 * Wraps one inotify descriptor and one eventfd behind IInotify. Open must succeed before the other
 * calls are of use; AddWatch and RemoveWatch then change what the kernel queues, and Read turns
 * the queued bytes into RawEvent records. Read tries the queue first and polls both descriptors
 * only when it is empty, so Wake, which writes to the eventfd, can end a wait from another thread.
 * MaxUserWatches stands apart and reads its limits from /proc.
 */
#include "LinuxInotify.h"

#include <QFile>
#include <QLoggingCategory>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcInotify, "tallybook.inotify", QtWarningMsg)

namespace fswatch {

// Masks pass between callers and the kernel unconverted, so a differing value must stop the build.
static_assert(kAttrib == IN_ATTRIB && kCloseWrite == IN_CLOSE_WRITE &&
              kMovedFrom == IN_MOVED_FROM && kMovedTo == IN_MOVED_TO && kCreate == IN_CREATE &&
              kDelete == IN_DELETE && kDeleteSelf == IN_DELETE_SELF && kMoveSelf == IN_MOVE_SELF &&
              kUnmount == IN_UNMOUNT && kQueueOverflow == IN_Q_OVERFLOW && kIgnored == IN_IGNORED &&
              kIsFolder == IN_ISDIR);

LinuxInotify::~LinuxInotify() {
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_wake >= 0)
        ::close(m_wake);
}

bool LinuxInotify::Open() {
    if (m_fd >= 0)
        return true;
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0) {
        qCWarning(lcInotify) << "no inotify instance:" << std::strerror(errno)
                             << "(fs.inotify.max_user_instances may be used up)";
        return false;
    }
    // Without this descriptor a wait of -1 could not be ended by Wake, so Open fails as a whole.
    // m_fd goes back to -1, or the next Open would return true at its first check.
    m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wake < 0) {
        qCWarning(lcInotify) << "no wake-up descriptor:" << std::strerror(errno);
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    return true;
}

int LinuxInotify::AddWatch(const QString& folder, uint32_t mask, WatchError& error) {
    error = WatchError::None;
    const QByteArray path = QFile::encodeName(folder);
    // Symbolic links are not followed: a link to a folder above would loop.
    const int wd = ::inotify_add_watch(m_fd, path.constData(), mask | IN_ONLYDIR | IN_DONT_FOLLOW);
    if (wd >= 0)
        return wd;
    switch (errno) {
    case ENOSPC:
        error = WatchError::LimitReached;
        break;
    case ENOENT:
        error = WatchError::NotFound;
        break;
    // With IN_DONT_FOLLOW and IN_ONLYDIR together, a symbolic link ends here too, even one that
    // points to a folder.
    case ENOTDIR:
        error = WatchError::NotFolder;
        break;
    case EACCES:
    case EPERM:
        error = WatchError::NoAccess;
        break;
    default:
        error = WatchError::Other;
        break;
    }
    return -1;
}

void LinuxInotify::RemoveWatch(int wd) {
    if (m_fd >= 0)
        ::inotify_rm_watch(m_fd, wd);
}

bool LinuxInotify::Read(std::vector<RawEvent>& events, int timeoutMs) {
    if (m_fd < 0)
        return false;
    for (;;) {
        const ssize_t n = ::read(m_fd, m_buffer.data(), m_buffer.size());
        if (n > 0) {
            for (ssize_t at = 0; at < n;) {
                inotify_event ev{};
                // Copied out rather than cast, so the record's alignment in the buffer does not
                // matter.
                std::memcpy(&ev, m_buffer.data() + at, sizeof ev);
                RawEvent raw;
                raw.wd = ev.wd;
                raw.mask = ev.mask;
                raw.cookie = ev.cookie;
                if (ev.len > 0) {
                    const char* name = m_buffer.data() + at + sizeof ev;
                    // ev.len counts the padding NULs: "a.txt" may come with len 16, which gives a
                    // name of 5 bytes but a step of 16 + 16 = 32 to the next record.
                    raw.name = QFile::decodeName(QByteArray(name, int(::strnlen(name, ev.len))));
                }
                events.push_back(std::move(raw));
                at += static_cast<ssize_t>(sizeof ev + ev.len);
            }
            return true;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            qCWarning(lcInotify) << "reading events failed:" << std::strerror(errno);
            return false;
        }
        if (timeoutMs == 0)
            return true;
        pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wake, POLLIN, 0}};
        const int ready = ::poll(fds, 2, timeoutMs);
        // A signal starts the wait over with the full timeoutMs, so the total can exceed it.
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return true;
        if (fds[1].revents & POLLIN) {
            uint64_t count = 0;
            // Reading resets the counter, so several Wakes before this point end one wait. Events
            // that arrived together with it stay queued for the next Read.
            [[maybe_unused]] const ssize_t r = ::read(m_wake, &count, sizeof count);
            return true;
        }
        // Data waits: read it without waiting again.
        timeoutMs = 0;
    }
}

void LinuxInotify::Wake() {
    if (m_wake < 0)
        return;
    const uint64_t one = 1;
    // The count stays until a poll sees it, so a Wake sent before Read starts waiting is not lost.
    [[maybe_unused]] const ssize_t w = ::write(m_wake, &one, sizeof one);
}

std::unique_ptr<IInotify> MakeInotify() {
    return std::make_unique<LinuxInotify>();
}

namespace {

long readLimit(const char* file) {
    QFile f(QString::fromLatin1(file));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    const long value = f.readLine(64).trimmed().toLong(&ok);
    return ok && value > 0 ? value : 0;
}

} // namespace

long MaxUserWatches() {
    const long system = readLimit("/proc/sys/fs/inotify/max_user_watches");
    // A user namespace (a sandbox, a container) may set a lower one.
    const long own = readLimit("/proc/sys/user/max_inotify_watches");
    // 0 means unknown, so the larger value is the known one: 0 and 8192 give 8192. With both known
    // the stricter applies: 65536 and 8192 give 8192.
    if (system == 0 || own == 0)
        return std::max(system, own);
    return std::min(system, own);
}

} // namespace fswatch
