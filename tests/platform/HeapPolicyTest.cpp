#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

// The program starts again once with the allocator's choice of large pages;
// the programs it starts inherit nothing of it, and a choice the user made is
// kept as it stands.
TEST(HeapStart, TheAllocatorsChoiceIsTheProgramsOwnAndTheUsersWins) {
    struct Case {
        const char* userTunables;
        const char* started;
        const char* inherited;
    };
    const Case cases[] = {
        {nullptr, "glibc.malloc.hugetlb=1", "- -"},
        {"glibc.malloc.check=0", "glibc.malloc.check=0", "glibc.malloc.check=0 -"},
        {"glibc.malloc.hugetlb=1", "glibc.malloc.hugetlb=1", "glibc.malloc.hugetlb=1 -"},
    };
    for (const Case& c : cases) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("GLIBC_TUNABLES"));
        env.remove(QStringLiteral("TALLYBOOK_LARGE_PAGES_START"));
        if (c.userTunables)
            env.insert(QStringLiteral("GLIBC_TUNABLES"), QString::fromLatin1(c.userTunables));
        QProcess probe;
        probe.setProcessEnvironment(env);
        probe.start(QStringLiteral(TALLYBOOK_HEAP_START_PROBE), {});
        ASSERT_TRUE(probe.waitForFinished(30000));
        ASSERT_EQ(probe.exitCode(), 0);
        const QString out = QString::fromUtf8(probe.readAllStandardOutput());
        EXPECT_EQ(out, QStringLiteral("started %1\ninherited %2\n")
                           .arg(QString::fromLatin1(c.started), QString::fromLatin1(c.inherited)))
            << (c.userTunables ? c.userTunables : "(none)");
    }
}

} // namespace
