/*
 * Checks which folder the program accepts for its private runtime files. makePrivateFolder is
 * tried on single paths and answers with an empty text or the reason for its refusal.
 * privateRuntimeFolder tries the session's folder, then a per-user one under the temporary folder,
 * then "run" in the program's home, and takes the first that passes. The tests set the environment
 * and the modes on disk before each call, since the choice depends on both.
 */
#include "FileProbe.h"
#include "TallybookTest.h"
#include "ThrowawayUser.h"

#include "platform/desktop/RuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

class RuntimeFolderTest : public TallybookTest {
protected:
    QString at(const QString& name) { return home().path(QStringLiteral("t/") + name); }
    void SetUp() override {
        TallybookTest::SetUp();
        QDir().mkpath(home().path(QStringLiteral("t")));
    }
    static void makeFolder(const QString& path, int mode) {
        ASSERT_TRUE(QDir().mkpath(path));
        // mkpath creates folders under the process umask, so the exact mode has to be set
        // afterwards.
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    }
    // No runtime folder from the session: the temporary folder is the next place.
    QString tempFallback() {
        // Creates just the parent folder and returns the per-user path without making it, so a
        // test can let the program create it or put something unsuitable there first.
        home().unset("XDG_RUNTIME_DIR");
        home().set("TMPDIR", home().path(QStringLiteral("tmp")));
        QDir().mkpath(home().path(QStringLiteral("tmp")));
        return home().path(QStringLiteral("tmp/tallybook-")) + QString::number(::geteuid());
    }
};

TEST_F(RuntimeFolderTest, OnlyAFolderOfThisUserWithMode0700IsTaken) {
    struct Case {
        const char* what;
        std::function<void(const QString&)> make;
        const char* refusal; // nullptr: accepted
    };
    // The link rows show that the path itself is examined, not what it leads to: the first target
    // is a private folder and would pass on its own, the second does not exist and must not be
    // created through the link.
    const Case cases[] = {
        {"missing: made private", [](const QString&) {}, nullptr},
        {"0700", [](const QString& p) { makeFolder(p, 0700); }, nullptr},
        {"0777", [](const QString& p) { makeFolder(p, 0777); }, "its mode is 0777, not 0700"},
        {"0755", [](const QString& p) { makeFolder(p, 0755); }, "its mode is 0755, not 0700"},
        {"0770", [](const QString& p) { makeFolder(p, 0770); }, "its mode is 0770, not 0700"},
        {"a link to a private folder",
         [this](const QString& p) {
             makeFolder(at("target"), 0700);
             ASSERT_TRUE(QFile::link(at("target"), p));
         },
         "it is a symbolic link"},
        {"a dangling link",
         [this](const QString& p) { ASSERT_TRUE(QFile::link(at("nowhere"), p)); },
         "it is a symbolic link"},
        {"a file",
         [](const QString& p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         },
         "it is not a folder"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets a path of its own, case1, case2 and so on, because what one row makes
        // would be in the way of the next.
        const QString path = at(QStringLiteral("case%1").arg(++n));
        c.make(path);
        EXPECT_EQ(desktop::makePrivateFolder(path), c.refusal ? QString::fromUtf8(c.refusal) : "");
        if (!c.refusal) {
            // This holds for the missing folder too, which the call itself has to create with the
            // right mode.
            EXPECT_EQ(fileprobe::mode(path), 0700);
        }
    }
}

TEST_F(RuntimeFolderTest, AFolderOfAnotherUserIsRefused) {
    ThrowawayUser other;
    // Where no second user can be had, the test is skipped with the reason instead of failing.
    if (!other.unavailable().isEmpty())
        GTEST_SKIP() << other.unavailable().toStdString();
    const QString path = at(QStringLiteral("theirs"));
    // The mode is right, which leaves the owner as the sole ground for refusal.
    makeFolder(path, 0700);
    ASSERT_TRUE(other.give(path));
    EXPECT_EQ(desktop::makePrivateFolder(path),
              QStringLiteral("it belongs to another user (uid %1)").arg(other.uid()));
    // Their link to a folder of ours is refused as well.
    makeFolder(at(QStringLiteral("ours")), 0700);
    ASSERT_TRUE(QFile::link(at(QStringLiteral("ours")), at(QStringLiteral("link"))));
    ASSERT_TRUE(other.give(at(QStringLiteral("link"))));
    // This path is both a link and another user's, and the answer names the link: that check comes
    // before the one for the owner.
    EXPECT_EQ(desktop::makePrivateFolder(at(QStringLiteral("link"))),
              QStringLiteral("it is a symbolic link"));
}

TEST_F(RuntimeFolderTest, TheRuntimeFolderFallsBackToPrivatePlaces) {
    // The session's folder when it is private.
    EXPECT_EQ(desktop::privateRuntimeFolder(), qEnvironmentVariable("XDG_RUNTIME_DIR"));

    // Without one, the per-user folder under the temporary folder, made private.
    const QString temp = tempFallback();
    EXPECT_EQ(desktop::privateRuntimeFolder(), temp);
    EXPECT_EQ(fileprobe::mode(temp), 0700);

    // Opened to everyone by someone else: the program's home instead.
    ASSERT_EQ(::chmod(QFile::encodeName(temp).constData(), 0777), 0);
    // Filled beforehand to show that success empties the text, even though a folder was passed
    // over on the way.
    QString refusal = QStringLiteral("stale");
    EXPECT_EQ(desktop::privateRuntimeFolder(&refusal), home().home() + QStringLiteral("/run"));
    EXPECT_TRUE(refusal.isEmpty());
    EXPECT_EQ(fileprobe::mode(home().home() + QStringLiteral("/run")), 0700);
    EXPECT_EQ(fileprobe::mode(temp), 0777) << "another's folder is left alone";

    // A session folder that is not private is passed over too.
    home().set("XDG_RUNTIME_DIR", temp);
    EXPECT_EQ(desktop::privateRuntimeFolder(), home().home() + QStringLiteral("/run"));
}

TEST_F(RuntimeFolderTest, NoPrivatePlaceIsRefusedNamingEachFolder) {
    const QString temp = tempFallback();
    makeFolder(temp, 0777);
    const QString run = home().home() + QStringLiteral("/run");
    // The link has to be there before the first call, which would otherwise create "run" as a
    // proper private folder and succeed.
    ASSERT_TRUE(QFile::link(temp, run));
    QString refusal;
    EXPECT_EQ(desktop::privateRuntimeFolder(&refusal), QString());
    // The text gives a path and a reason for each refused folder, not just for the last one tried.
    EXPECT_TRUE(refusal.contains(temp + QStringLiteral(": its mode is 0777, not 0700")))
        << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(run + QStringLiteral(": it is a symbolic link")))
        << refusal.toStdString();
}

} // namespace
