/*
 * Starts real programs through the desktop code and checks, largely by reading /proc, what they
 * inherit and what becomes of them. One test starts sleep while this process holds descriptors
 * open, then compares both descriptor tables and looks at the session and the reaping. The other
 * two go through SystemLauncher: programs that cannot start, and a file handed to xdg-open. The
 * started programs run on their own, so the tests poll with a deadline.
 */
#include "TallybookTest.h"
#include "tests/support/LogCatcher.h"

#include "platform/desktop/DetachedProcess.h"
#include "platform/desktop/SystemLauncher.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class DetachedProcessTest : public TallybookTest {
protected:
    static QString proc(qint64 pid, const QString& rest) {
        return QStringLiteral("/proc/%1/%2").arg(pid).arg(rest);
    }
    // Gone from the process table: ended and reaped, not a zombie.
    static bool goneWithin(qint64 pid, int ms) {
        QDeadlineTimer deadline(ms);
        // An ended child keeps its /proc folder until it has been waited for, so only the folder's
        // disappearance proves the reaping.
        while (QFileInfo::exists(proc(pid, QString()))) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(10);
        }
        return true;
    }
    // The process group and session of a process, from its stat line.
    static std::pair<qint64, qint64> groupAndSession(qint64 pid) {
        QFile stat(proc(pid, QStringLiteral("stat")));
        if (!stat.open(QIODevice::ReadOnly))
            return {-1, -1};
        // The name may itself hold blanks and brackets, hence the search for the last one. "42 (a
        // b) S 1 42 42" splits into S, 1, 42, 42: index 2 is the group, index 3 the session.
        const QByteArray line = stat.readAll();
        // After the name in brackets: state, parent, group, session.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        return {fields.value(2).toLongLong(), fields.value(3).toLongLong()};
    }
    // Each open descriptor of a process and what it stands for.
    static std::map<int, QByteArray> descriptors(const QString& process) {
        std::map<int, QByteArray> found;
        const QString folder = QStringLiteral("/proc/%1/fd").arg(process);
        for (const QString& fd :
             QDir(folder).entryList(QDir::System | QDir::AllEntries | QDir::NoDotAndDotDot)) {
            char target[4096];
            // readlink adds no closing zero, so the length it returns bounds the text. A
            // descriptor closed since the listing gives -1 and is skipped.
            const ssize_t n = ::readlink(QFile::encodeName(folder + u'/' + fd).constData(), target,
                                         sizeof target);
            if (n > 0)
                found[fd.toInt()] = QByteArray(target, n);
        }
        return found;
    }
    // Descriptors opened here without close-on-exec, as a library might, and
    // a standard input that is not /dev/null, as in a terminal.
    struct OpenDescriptors {
        // None of these calls asks for close-on-exec, so a plain fork and exec would pass the
        // descriptors on. The real input is saved before the pipe takes its place.
        OpenDescriptors() {
            file = ::open("/proc/self/status", O_RDONLY);
            socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
            savedInput = ::dup(STDIN_FILENO);
            if (::pipe(input) == 0)
                ::dup2(input[0], STDIN_FILENO);
        }
        // Standard input belongs to the whole test process, so it is put back first, while the
        // saved copy is still open. If the pipe failed, its ends are still -1 and closing them
        // does nothing.
        ~OpenDescriptors() {
            ::dup2(savedInput, STDIN_FILENO);
            for (int fd : {file, socket, savedInput, input[0], input[1]})
                ::close(fd);
        }
        int file;
        int socket;
        int savedInput;
        int input[2] = {-1, -1};
    };
};

TEST_F(DetachedProcessTest, AStartedProgramRunsAloneAndIsReapedWhenItEnds) {
    OpenDescriptors held;
    // The leak check below skips descriptors 0 to 2, so one that landed there would prove nothing.
    ASSERT_GT(held.file, 2);
    ASSERT_GT(held.socket, 2);
    const std::optional<qint64> pid =
        desktop::startDetachedProcess(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(pid);
    // The start returns while the kernel is still setting the program up:
    // its command line shows once it is done.
    QDeadlineTimer deadline(5000);
    QByteArray args;
    while (args.isEmpty() && !deadline.hasExpired()) {
        QFile cmdline(proc(*pid, QStringLiteral("cmdline")));
        if (cmdline.open(QIODevice::ReadOnly))
            args = cmdline.readAll();
        if (args.isEmpty())
            QThread::msleep(5);
    }
    // Each argument ends in a zero byte: 6 bytes for "sleep" and 3 for "30" make the 9 given. The
    // literal is split because \030 would be read as a single octal escape.
    ASSERT_EQ(args, QByteArray("sleep\0"
                               "30\0",
                               9));

    // The program's loader may open files of its own for a moment; what
    // must not be there is anything we hold open.
    const std::map<int, QByteArray> theirs = descriptors(QString::number(*pid));
    // Our own input is a pipe at this point, so /dev/null cannot have been inherited.
    EXPECT_EQ(theirs.count(0) ? theirs.at(0) : QByteArray(), QByteArray("/dev/null"));
    // Targets are compared rather than numbers, because the program may reuse a number for a file
    // of its own.
    std::set<QByteArray> ours;
    for (const auto& [fd, target] : descriptors(QStringLiteral("self")))
        if (fd > 2)
            ours.insert(target);
    // Shows that the set really holds our open file; with an empty set the leak loop would pass
    // unnoticed.
    ASSERT_TRUE(ours.count("/proc/" + QByteArray::number(::getpid()) + "/status"));
    for (const auto& [fd, target] : theirs)
        EXPECT_TRUE(fd <= 2 || !ours.count(target))
            << "our " << target.toStdString() << " leaked into the program as " << fd;

    const auto [group, session] = groupAndSession(*pid);
    // Session and group both equal to the pid mean that the program leads a new session, apart
    // from our terminal and process group.
    EXPECT_EQ(session, *pid);
    EXPECT_EQ(group, *pid);

    // Nothing in this test waits for the child, so its disappearance shows that the starting code
    // sees to the reaping.
    ASSERT_EQ(::kill(static_cast<pid_t>(*pid), SIGKILL), 0);
    EXPECT_TRUE(goneWithin(*pid, 5000)) << "the ended program stays a zombie";
}

TEST_F(DetachedProcessTest, AProgramThatCannotRunIsReportedNotStarted) {
    const QString plain = home().path(QStringLiteral("notes.txt"));
    {
        // QFile creates the file without execute permission, so it is found but cannot be run.
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a program\n");
    }
    struct Case {
        const char* what;
        QString program;
    };
    const Case cases[] = {
        {"a name found nowhere in PATH", QStringLiteral("tallybook-no-such-program")},
        {"a path to nothing", home().path(QStringLiteral("missing/prog"))},
        {"a file that may not be run", plain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCatcher log;
        desktop::SystemLauncher launcher;
        EXPECT_FALSE(launcher.startProgram(c.program, {QStringLiteral("x")}));
        const QStringList warnings = log.texts(QStringLiteral("tallybook.desktop"));
        ASSERT_EQ(warnings.size(), 1) << log.all().toStdString();
        EXPECT_TRUE(warnings[0].contains(QStringLiteral("could not start")));
        EXPECT_TRUE(warnings[0].contains(c.program));
    }
}

TEST_F(DetachedProcessTest, AFileIsOpenedThroughXdgOpenWithItsEncodedAddress) {
    // A stand-in for xdg-open that writes down its arguments.
    const QString bin = home().path(QStringLiteral("bin"));
    const QString written = home().path(QStringLiteral("opened"));
    ASSERT_TRUE(QDir().mkpath(bin));
    QFile opener(bin + QStringLiteral("/xdg-open"));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    // The script writes under another name and then renames, so the awaited file appears only when
    // complete. "$#" records the argument count, which would exceed 1 if the blanks had split the
    // address.
    opener.write(
        QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > %1.part && mv %1.part %1\n")
            .arg(written)
            .toUtf8());
    // Closing flushes the text and is needed before the start: Linux refuses to run a file still
    // open for writing.
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    home().set("PATH", bin + QStringLiteral(":") + qEnvironmentVariable("PATH"));

    desktop::SystemLauncher launcher;
    ASSERT_TRUE(launcher.openUrl(QUrl::fromLocalFile(QStringLiteral("/tmp/a b/Links \"1\".xlsx"))));
    QDeadlineTimer deadline(5000);
    while (!QFile::exists(written) && !deadline.hasExpired())
        QThread::msleep(10);
    QFile result(written);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly)) << "xdg-open was not started";
    EXPECT_EQ(result.readAll(), QByteArray("1\nfile:///tmp/a%20b/Links%20%221%22.xlsx\n"));
}

} // namespace
