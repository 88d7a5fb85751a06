/*
 * Checks that a scan of the running processes finds the office, drops it once it has ended and
 * does not read known processes again. A listing is checked only for the id of the process the
 * test started, so another office on the machine does not matter.
 */
#include "platform/office/OfficeProcesses.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A stand-in office: a long sleep under the office's process name.
class OfficeProcessesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        office = dir.filePath(QStringLiteral("soffice.bin"));
        ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), office));
    }

    void TearDown() override {
        process.kill();
        process.waitForFinished();
    }

    bool listed(const office::OfficeProcesses& list) const {
        const auto& ids = list.Offices();
        return std::find(ids.begin(), ids.end(), process.processId()) != ids.end();
    }

    QTemporaryDir dir;
    QString office;
    QProcess process;
};

TEST_F(OfficeProcessesTest, AnOfficeIsListedWhileItRuns) {
    office::OfficeProcesses list;
    list.Scan();
    EXPECT_FALSE(listed(list));
    process.start(office, {QStringLiteral("600")});
    ASSERT_TRUE(process.waitForStarted());
    EXPECT_TRUE(list.Scan());
    EXPECT_TRUE(listed(list));
    process.kill();
    process.waitForFinished();
    list.Scan();
    EXPECT_FALSE(listed(list));
}

TEST_F(OfficeProcessesTest, OnlyNewProcessesAreExaminedAgain) {
    office::OfficeProcesses list;
    list.Scan();
    const auto first = list.Examined();
    list.Scan();
    // Examined() counts on from scan to scan, so the difference is the second scan's own work.
    // After a first scan of 200 it must stay under 100, which leaves room for processes started in
    // between.
    EXPECT_LT(list.Examined() - first, first / 2) << "the second scan read every process again";
}

TEST_F(OfficeProcessesTest, AProcessThatBecomesTheOfficeIsFoundLater) {
    // Seen first as a shell, then the office by exec under the same id.
    process.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"), QStringLiteral("read x; exec \"$0\" 600"), office});
    ASSERT_TRUE(process.waitForStarted());
    office::OfficeProcesses list;
    list.Scan();
    ASSERT_FALSE(listed(list));
    // The shell waits in read until this line arrives.
    process.write("go\n");
    bool found = false;
    for (int i = 0; i < 40 && !found; ++i) {
        // Besides pausing for up to 20 ms, this wait lets QProcess send the written line, as no
        // event loop runs here.
        process.waitForFinished(20);
        found = list.Scan() && listed(list);
    }
    EXPECT_TRUE(found);
}

} // namespace
