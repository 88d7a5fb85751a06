#include "TallybookTest.h"

#include "platform/office/LibreOfficeWord.h"

#include <QCoreApplication>
#include <QFile>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The layer without an office: a pipe's socket file left behind by an office
// that was killed, and an interpreter that only notes each start of a bridge.
class WordConnectorTest : public TallybookTest {
protected:
    void SetUp() override {
        TallybookTest::SetUp();
        pipe = QStringLiteral("tallybook-stale-%1").arg(QCoreApplication::applicationPid());
        socketFile = QStringLiteral("/tmp/OSL_PIPE_%1_%2").arg(::geteuid()).arg(pipe);
        starts = home().path("bridge-starts");
        const QString python = home().path("python");
        QFile script(python);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\necho started >> '%1'\n").arg(starts).toUtf8());
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        home().set("TALLYBOOK_WORD_PIPE", pipe);
        home().set("TALLYBOOK_WORD_PYTHON", python);
    }

    void TearDown() override {
        QFile::remove(socketFile);
        TallybookTest::TearDown();
    }

    // The office's end of the pipe: a socket bound to its file; closed at
    // once, the file stays as a killed office leaves it.
    int bindSocket() {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = socketFile.toLocal8Bit();
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    QString pipe;
    QString socketFile;
    QString starts;
};

TEST_F(WordConnectorTest, AStaleSocketFileStartsNoBridge) {
    const int fd = bindSocket();
    ASSERT_GE(fd, 0);
    ::close(fd);
    auto connector = office::DefaultWordConnector();
    for (int tick = 0; tick < 5; ++tick)
        EXPECT_EQ(connector->GetRunningApplication(), nullptr);
    EXPECT_FALSE(QFile::exists(starts)) << "a bridge was started for a dead office";
}

TEST_F(WordConnectorTest, ABridgeThatCannotStartIsNotTriedOnEveryTick) {
    // A live listener on the pipe, but no bridge can run.
    const int fd = bindSocket();
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::listen(fd, 8), 0);
    auto connector = office::DefaultWordConnector();
    for (int tick = 0; tick < 5; ++tick)
        EXPECT_EQ(connector->GetRunningApplication(), nullptr);
    ::close(fd);
    QFile f(starts);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().count('\n'), 1);
}

} // namespace
