#include "DetachedProcess.h"

#include "DesktopLog.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

#ifndef __GLIBC_PREREQ
#define __GLIBC_PREREQ(major, minor) 0
#endif
#if __GLIBC_PREREQ(2, 34)
#define TALLYBOOK_HAVE_ADDCLOSEFROM 1
#else
#include <cstdlib>
#include <dirent.h>
#endif

namespace desktop {

namespace {

// The start's attributes and file actions, destroyed whatever happens.
class SpawnSetup {
public:
    SpawnSetup() {
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        ::posix_spawnattr_destroy(&attributes);
        ::posix_spawn_file_actions_destroy(&actions);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

#ifndef TALLYBOOK_HAVE_ADDCLOSEFROM
// Without a close action for "every descriptor from 3 on", each of ours is
// marked to close when the child runs its program.
void closeOnExecFromThree() {
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir)
        return;
    const int own = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const int fd = std::atoi(entry->d_name);
        if (fd > 2 && fd != own)
            ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
    }
    ::closedir(dir);
}
#endif

// Waits for the child on a thread of its own, so that its end is collected
// whenever it comes.
void reapWhenItEnds(pid_t pid, const QString& program) {
    try {
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error& e) {
        qCWarning(lcDesktop) << "started" << program << "but cannot wait for its end (" << e.what()
                             << "); it stays a zombie when it ends";
    }
}

} // namespace

std::optional<qint64> startDetachedProcess(const QString& program, const QStringList& arguments) {
    std::vector<QByteArray> texts;
    texts.reserve(static_cast<size_t>(arguments.size()) + 1);
    texts.push_back(QFile::encodeName(program));
    for (const QString& argument : arguments)
        texts.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    argv.reserve(texts.size() + 1);
    for (QByteArray& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    SpawnSetup setup;
    ::posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
#ifdef TALLYBOOK_HAVE_ADDCLOSEFROM
    ::posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
#else
    closeOnExecFromThree();
#endif
    // A signal we block or ignore is none of the program's business.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    ::posix_spawnattr_setsigmask(&setup.attributes, &none);
    ::posix_spawnattr_setsigdefault(&setup.attributes, &all);
    ::posix_spawnattr_setflags(&setup.attributes,
                               POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    // glibc starts the child in our memory (no copy of the pages) and tells
    // here whether its program could be run.
    const int error =
        ::posix_spawnp(&pid, argv[0], &setup.actions, &setup.attributes, argv.data(), environ);
    if (error != 0) {
        qCWarning(lcDesktop) << "could not start" << program << arguments << ":"
                             << std::generic_category().message(error).c_str();
        return std::nullopt;
    }
    reapWhenItEnds(pid, program);
    return pid;
}

} // namespace desktop
