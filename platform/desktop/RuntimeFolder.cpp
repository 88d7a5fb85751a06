/*
 * Finds a folder that the effective user alone can enter. One function tries up to three
 * candidates in order and hands each to the other, which creates or checks it and answers with a
 * reason for refusal, or an empty string for yes. The first accepted candidate is returned, and
 * the collected reasons go to the log and to the caller. The checks run on an open descriptor, so
 * the path cannot be swapped between one check and the next.
 */
#include "RuntimeFolder.h"

#include "platform/core/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcRuntimeFolder, "tallybook.desktop.runtimefolder", QtWarningMsg)

namespace {

constexpr mode_t kPrivateMode = S_IRWXU;

// Closes the descriptor when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

namespace desktop {

QString makePrivateFolder(const QString& path) {
    if (path.isEmpty())
        return QStringLiteral("no folder is set");
    const QFileInfo info(path);
    // Only the parents are made here, with ordinary rights. The result is not looked at, since a
    // missing parent makes the mkdir below fail and that failure is reported.
    QDir().mkpath(info.absolutePath());
    const QByteArray native = QFile::encodeName(info.absoluteFilePath());
    // Created here, it is private from the first moment; the umask can only
    // take rights away.
    bool created = ::mkdir(native.constData(), kPrivateMode) == 0;
    // An existing entry is no error yet: it may be a folder from an earlier run, and the checks
    // below decide.
    if (!created && errno != EEXIST)
        return QStringLiteral("it cannot be created (%1)").arg(systemReason(errno));
    // Opened without following a link, so what is checked is what is used.
    const Fd dir(::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dir.get() < 0) {
        // Which of the two errors a link gives depends on the system when both flags are set, so
        // lstat tells a link from a plain file.
        if (errno == ELOOP || errno == ENOTDIR) {
            struct stat st {};
            if (::lstat(native.constData(), &st) == 0 && S_ISLNK(st.st_mode))
                return QStringLiteral("it is a symbolic link");
            return QStringLiteral("it is not a folder");
        }
        return QStringLiteral("it cannot be opened (%1)").arg(systemReason(errno));
    }
    struct stat st {};
    if (::fstat(dir.get(), &st) != 0)
        return QStringLiteral("it cannot be read (%1)").arg(systemReason(errno));
    if (st.st_uid != ::geteuid())
        return QStringLiteral("it belongs to another user (uid %1)").arg(st.st_uid);
    // The mask keeps the set-id and sticky bits too, so a folder with mode 1700 is not taken for
    // 0700.
    const mode_t mode = st.st_mode & 07777;
    // Only a folder made by this call is repaired. With umask 0200 it starts as 0500 and is set to
    // 0700; an existing folder with 0500 is refused and left as it is.
    if (created && mode != kPrivateMode && (mode & 077) == 0)
        ::fchmod(dir.get(), kPrivateMode); // a umask that took the owner's own rights
    else if (mode != kPrivateMode)
        return QStringLiteral("its mode is %1, not 0700").arg(mode, 4, 8, QLatin1Char('0'));
    return {};
}

QString privateRuntimeFolder(QString* refusal) {
    QStringList candidates;
    if (const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR"); !runtime.isEmpty())
        candidates << runtime;
    // The user id in the name keeps users apart in a temporary folder they share.
    candidates << QDir::tempPath() + QStringLiteral("/tallybook-") + QString::number(::geteuid());
    candidates << AppPaths::home() + QStringLiteral("/run");
    QStringList refused;
    for (const QString& folder : candidates) {
        const QString why = makePrivateFolder(folder);
        if (why.isEmpty()) {
            // Refusals are logged even on success, because the program then runs from a later
            // folder than expected.
            if (!refused.isEmpty())
                qCWarning(lcRuntimeFolder).noquote()
                    << "Not private, passed over:" << refused.join(QStringLiteral("; "));
            if (refusal)
                refusal->clear();
            return folder;
        }
        refused << QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(folder), why);
    }
    qCWarning(lcRuntimeFolder).noquote()
        << "No private folder for sockets:" << refused.join(QStringLiteral("; "));
    if (refusal)
        *refusal = QStringLiteral("Tallybook needs a folder that only you can enter for its "
                                  "local endpoint, and none of these is one:\n%1\n"
                                  "Remove or correct the folder and start the program again.")
                       .arg(refused.join(QLatin1Char('\n')));
    return {};
}

} // namespace desktop
