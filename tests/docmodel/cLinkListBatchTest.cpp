/*
 * Checks that storing many links in one call keeps either the whole batch or nothing, and that the
 * returned report tells the caller why. The tests fill the shared record with prepareBatch, hand a
 * list from manyFiles to AddLinks, then compare the report, the message boxes, the shown list and
 * the table itself. A file that cannot be stored is passed over, while a cancel, a full disk or a
 * lost server undoes the batch. The disk tests share one routine, run on a small mounted disk or
 * with writes made to fail; the server test stops its own server half way.
 */
#include "cLinkListTest.h"

#include "FailingDiskVfs.h"
#include "OnThrowawayServer.h"

#include "app/data/ConnectionGlobals.h"
#include "app/docmodel/lvPwCtl.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStorageInfo>

#include <functional>

namespace {

// The current record a batch takes its common values from.
void prepareBatch(cLinkList& links, int32_t folder) {
    // Clearing comes first so that values left in the record by earlier use do not reach the
    // batch. A test that wants another value, such as a HeadPage or a null FOLDER_ID, has to set
    // it after this call.
    links.ClearFields();
    links.FOLDER_ID = Variant(folder);
    links.DATE_OPEN = Variant(QDate(2024, 3, 1));
    links.User = Variant(QStringLiteral("ann"));
    links.MACHINE = Variant(QStringLiteral("desk"));
    links.IsShared = Variant(int16_t(0));
}

// n files under a folder whose name makes each path `pathLength` long.
std::vector<NewLinkFile> manyFiles(int n, int pathLength = 40) {
    // At least one letter is kept, so a small pathLength still gives a folder with a name. No file
    // is created at these paths: the batch gets them as text only.
    const QString folder =
        QStringLiteral("/docs/") + QString(qMax(1, pathLength - 20), QLatin1Char('f'));
    std::vector<NewLinkFile> files;
    for (int i = 0; i < n; ++i) {
        // Five digits with leading zeros keep the paths of a batch equally long and let them sort
        // in the order they were made: doc00000, doc00001 and so on.
        const QString name = QStringLiteral("doc%1").arg(i, 5, 10, QLatin1Char('0'));
        files.push_back({folder + QLatin1Char('/') + name + QStringLiteral(".pdf"), name, {}});
    }
    return files;
}

class LinkBatchTest : public LinkListDbTest {
protected:
    void SetUp() override {
        LinkListDbTest::SetUp();
        // Without a ready database there is nothing to put folders into, so the set-up stops after
        // the base class.
        if (ready())
            addFolders();
    }
};

TEST_P(LinkBatchTest, ABatchIsStoredWholeNumberedOnAndListed) {
    addLink({1, "old", "/docs/old.pdf"});
    links->LoadListByFolder(Variant(1));
    ASSERT_EQ(listRows().size(), 1);
    prepareBatch(*links, 1);
    std::vector<int> heard;
    const auto files = manyFiles(2000);
    // The callback hears how many files are handled, from 0 before the first up to 2000 after the
    // last, and keeps the batch going by returning true.
    const LinkBatchReport report = links->AddLinks(files, [&](int handled) {
        heard.push_back(handled);
        return true;
    });
    EXPECT_FALSE(report.failed()) << report.failure.toStdString();
    EXPECT_EQ(report.added, 2000);
    EXPECT_EQ(report.message(), QString()) << "nothing to tell";
    EXPECT_EQ(heard.front(), 0);
    EXPECT_EQ(heard.back(), 2000);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM T_LINKS WHERE FOLDER_ID=1"), QStringList{"2001"});
    EXPECT_EQ(rows("SELECT COUNT(DISTINCT LINK_ID) FROM T_LINKS"), QStringList{"2001"});
    // The old link has no number of its own, so the list shows it as 000.
    EXPECT_EQ(rows("SELECT Min([NO]), Max([NO]) FROM T_LINKS WHERE NAME<>'old'"),
              QStringList{"1|2000"});
    EXPECT_EQ(rows("SELECT NAME, PATH, UserName, MACHINE FROM T_LINKS WHERE [NO]=1"),
              QStringList{"doc00000|" + files[0].path + "|ann|desk"});
    // The test does not load the list again, so these 2001 rows, the old one and 2000 new, show
    // that AddLinks brings the shown folder up to date itself.
    EXPECT_EQ(listRows().size(), 2001);
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join("|").toStdString();
}

TEST_P(LinkBatchTest, PagesOfAHeadTheListDoesNotShowAreStoredWithoutABox) {
    const int32_t head = addLink({2, "head", "/docs/head.pdf"});
    links->LoadListByFolder(Variant(1));
    prepareBatch(*links, 2);
    // Set after prepareBatch, which starts by clearing the record. The head lies in folder 2 while
    // the list shows folder 1, so the batch has no row on screen to put its pages under.
    links->HeadPage = Variant(head);
    const LinkBatchReport report = links->AddLinks(manyFiles(2));
    EXPECT_FALSE(report.failed()) << report.failure.toStdString();
    EXPECT_EQ(report.added, 2);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM T_LINKS WHERE HeadPage=?", {Variant(head)}),
              QStringList{"2"});
    EXPECT_TRUE(listRows().isEmpty()) << "folder 1 shows none of them";
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join("|").toStdString();
}

TEST_P(LinkBatchTest, FilesThatCannotBeStoredArePassedOverAndNamed) {
    prepareBatch(*links, 1);
    // With this off, a path the folder already holds is refused. The link stored next has the
    // batch's folder and machine, so it counts as the same link as the last file of the list.
    links->AddSameLinkToSameFolder = false;
    addLink({1, "there", "/docs/there.pdf", Variant::null(), Variant("desk")});
    std::vector<NewLinkFile> files = manyFiles(3);
    const QString nonUtf8 =
        QStringLiteral("/docs/caf") + QChar(QChar::ReplacementCharacter) + QStringLiteral(".pdf");
    const QString withNul = QStringLiteral("/docs/a") + QChar(0) + QStringLiteral("b.pdf");
    const QString longPath = QStringLiteral("/docs/") + QString(2100, QLatin1Char('p'));
    const QString longName = QString(300, QLatin1Char('n'));
    // The first bad file goes between good ones, which shows that a refusal does not end the
    // batch. Only the two paths with bad characters come with their problem filled in; the length
    // limits and the duplicate are left for AddLinks to find.
    files.insert(files.begin() + 1, {nonUtf8, "caf", LinkPathProblem(nonUtf8)});
    files.push_back({withNul, "ab", LinkPathProblem(withNul)});
    files.push_back({longPath, "long", {}});
    files.push_back({"/docs/n.pdf", longName, {}});
    files.push_back({"/docs/there.pdf", "there again", {}});
    const LinkBatchReport report = links->AddLinks(files);
    // Refused files are no failure: the 3 good ones of 8 stay stored, and the refusals are listed
    // in the order of the input. The long path counts 6 characters of "/docs/" and 2100 letters,
    // hence 2106.
    EXPECT_FALSE(report.failed());
    EXPECT_EQ(report.added, 3);
    EXPECT_EQ(
        report.refused,
        (QStringList{nonUtf8 + ": the file name is not valid UTF-8 and cannot be stored as it is",
                     withNul + ": the path holds a NUL character",
                     longPath + ": the path is 2106 characters long; at most 2000 can be stored",
                     "/docs/n.pdf: the name is 300 characters long; at most 255 can be stored",
                     "/docs/there.pdf: the folder has a link to it already"}));
    EXPECT_TRUE(report.message().startsWith("3 of 8 files were added. Not added:\n" + nonUtf8))
        << report.message().toStdString();
    EXPECT_EQ(rows("SELECT COUNT(*) FROM T_LINKS"), QStringList{"4"});
}

TEST_P(LinkBatchTest, ACancelLeavesNothingStored) {
    prepareBatch(*links, 1);
    const auto files = manyFiles(600);
    // The first progress report of 300 or more returns false and cancels. Rows already written by
    // then must go too, so the count below is 0 and not about 300.
    LinkBatchReport report = links->AddLinks(files, [](int handled) { return handled < 300; });
    EXPECT_TRUE(report.cancelled);
    EXPECT_EQ(report.added, 0);
    EXPECT_EQ(report.message(), QString()) << "the user asked for it";
    EXPECT_EQ(rows("SELECT COUNT(*) FROM T_LINKS"), QStringList{"0"});
    EXPECT_TRUE(listRows().isEmpty());

    // The record is not prepared again: a cancelled batch must leave its common values in place
    // for the next one.
    EXPECT_EQ(links->AddLinks(files).added, 600) << "a later batch is not hindered";
}

TEST_P(LinkBatchTest, WithoutAFolderOneBoxSaysSo) {
    prepareBatch(*links, 1);
    links->FOLDER_ID = Variant::null();
    const LinkBatchReport report = links->AddLinks(manyFiles(5));
    // Here AddLinks shows the box itself and leaves the message empty, so a caller that shows any
    // message it gets does not tell the user twice.
    EXPECT_TRUE(report.failed());
    EXPECT_EQ(boxes().texts(), QStringList{"No link folder defined, save procedure canceled"});
    EXPECT_EQ(report.message(), QString()) << "shown already";
}

LINK_LIST_ENGINES(LinkBatchTest);

// A small file system of its own that the test can fill.
class SmallDisk {
public:
    SmallDisk(const QString& at, const QString& size) : m_at(at) {
        QDir().mkpath(at);
        QProcess p;
        // Merging the channels puts what mount writes to its error output into the text that m_why
        // takes over.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("mount"),
                {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                 QStringLiteral("size=") + size, QStringLiteral("tmpfs"), at});
        p.waitForFinished(30000);
        if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            m_mounted = true;
        else
            m_why = QStringLiteral("cannot mount a small file system: ") +
                    QString::fromLocal8Bit(p.readAll()).trimmed();
    }
    ~SmallDisk() {
        // The lazy option detaches the mount even while a file on it is still open, as the
        // database may be at this point.
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_at});
    }
    const QString& unavailable() const { return m_why; }
    // Fills the file system until only `left` bytes are free.
    bool fillLeaving(qint64 left) const {
        QFile filler(m_at + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly))
            return false;
        const qint64 free = QStorageInfo(m_at).bytesAvailable();
        const QByteArray block(4096, 'x');
        // Whole blocks only, stopping before the free space would drop under `left`, so up to 4095
        // bytes more than asked can remain free.
        for (qint64 written = 0; written + block.size() <= free - left; written += block.size())
            if (filler.write(block) != block.size())
                return false;
        // QFile buffers its writes, so a block that did not fit may show only here.
        return filler.flush();
    }
    void makeRoom() const { QFile::remove(m_at + QStringLiteral("/filler")); }

private:
    QString m_at;
    QString m_why;
    bool m_mounted = false;
};

class DiskFullTest : public LinkListDbTest {
protected:
    void SetUp() override {
        LinkListDbTest::SetUp();
        if (ready())
            addFolders();
    }

    // Rows far larger than what is left, and than the engine's page cache.
    const std::vector<NewLinkFile> files = manyFiles(2000, 1500);

    // The batch onto a disk with no room left half way: nothing is kept and
    // one report says how many and why; with room again it goes in whole.
    void expectWholeOrNothing(EngineDatabase& onDisk, const std::function<void()>& makeRoom) {
        // The record is filled once for both batches: the second AddLinks below relies on the
        // failed one leaving it as it was. With paths of about 1500 characters the 2000 rows need
        // some 3 MB, far beyond the 256 KB of room the tests leave.
        prepareBatch(*links, 1);
        const LinkBatchReport report = links->AddLinks(files);
        ASSERT_TRUE(report.failed());
        EXPECT_EQ(report.added, 0);
        EXPECT_TRUE(report.failure.contains("full", Qt::CaseInsensitive))
            << report.failure.toStdString();
        const QString message = report.message();
        EXPECT_TRUE(message.startsWith("No link was added (0 of 2000 files): "))
            << message.toStdString();
        EXPECT_TRUE(message.contains(report.failure));
        EXPECT_TRUE(boxes().texts().isEmpty())
            << "the caller shows the one message: " << boxes().texts().join("|").toStdString();
        EXPECT_TRUE(listRows().isEmpty());

        makeRoom();
        // Read through the second connection, so it is the file that is judged and not what the
        // failed connection may still hold in memory.
        EXPECT_EQ(onDisk.rows("PRAGMA integrity_check"), QStringList{"ok"});
        EXPECT_EQ(onDisk.rows("SELECT COUNT(*) FROM T_LINKS"), QStringList{"0"});
        EXPECT_EQ(links->AddLinks(files).added, 2000);
        EXPECT_EQ(onDisk.rows("SELECT COUNT(*) FROM T_LINKS"), QStringList{"2000"});
    }

    // Writes of the database's files fail once `room` bytes are written.
    void onFailingWrites(int64_t room) {
        // Declared before the connection so that it is destroyed after it; the connection must not
        // outlive the layer its writes go through.
        FailingDiskVfs disk(room);
        EngineDatabase onDisk;
        onDisk.useFile(gDbPath);
        expectWholeOrNothing(onDisk, [&] { disk.makeRoom(); });
        // Without a refused write the failure above would have come from somewhere else.
        EXPECT_GT(disk.refusedWrites(), 0);
    }
};

TEST_P(DiskFullTest, ADiskThatFillsUpHalfWayLeavesNothingAndSaysWhy) {
    SmallDisk disk(home().path(QStringLiteral("disk")), QStringLiteral("32m"));
    if (!disk.unavailable().isEmpty()) {
        // Without mount rights the disk fills up under the engine instead.
        RecordProperty("disk", "injected write failure: " + disk.unavailable().toStdString());
        onFailingWrites(256 * 1024);
        return;
    }
    // The database moves onto the small disk.
    const QString moved = home().path(QStringLiteral("disk/main.db"));
    ASSERT_TRUE(QFile::copy(gDbPath, moved));
    // The global path has to point to the copy before the batch runs, and the copy has to be made
    // before the disk is filled, or it would not fit itself.
    gDbPath = moved;
    EngineDatabase onDisk;
    onDisk.useFile(moved);
    ASSERT_TRUE(disk.fillLeaving(256 * 1024));
    expectWholeOrNothing(onDisk, [&] { disk.makeRoom(); });
}

TEST_P(DiskFullTest, AWriteThatFailsHalfWayLeavesNothingAndSaysWhy) {
    onFailingWrites(256 * 1024);
}

INSTANTIATE_TEST_SUITE_P(File, DiskFullTest, ::testing::Values(DbEngine::File), dbEngineName);

// On a server of the test's own, stopped while the batch runs.
class ServerLostTest : public OnThrowawayServer<LinkListDbTest> {
protected:
    void SetUp() override {
        OnThrowawayServer<LinkListDbTest>::SetUp();
        if (ready())
            addFolders();
    }
};

TEST_P(ServerLostTest, AServerStoppedHalfWayLeavesNothingAndSaysWhy) {
    prepareBatch(*links, 1);
    const auto files = manyFiles(2000);
    // Returning true after the stop makes the batch run on into the lost connection; false would
    // turn this into a cancel.
    const LinkBatchReport report = links->AddLinks(files, [](int handled) {
        if (handled == 1000) {
            EXPECT_TRUE(server->stop());
        }
        return true;
    });
    ASSERT_TRUE(report.failed());
    EXPECT_EQ(report.added, 0);
    // With 1000 files handled, indexes 0 to 999 are done and the next one, index 1000, is the one
    // that meets the stopped server.
    EXPECT_EQ(report.failedFile, files[1000].path);
    // The report has to carry the first error, not the later complaint about a connection that is
    // closed by then.
    EXPECT_FALSE(report.failure.contains("object is closed")) << report.failure.toStdString();
    const QString message = report.message();
    EXPECT_TRUE(message.startsWith("No link was added (0 of 2000 files): \"" + files[1000].path +
                                   "\" could not be stored: " + report.failure))
        << message.toStdString();
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join("|").toStdString();
    EXPECT_TRUE(listRows().isEmpty());

    ASSERT_TRUE(server->start());
    EXPECT_EQ(rows("SELECT COUNT(*) FROM T_LINKS"), QStringList{"0"});
}

INSTANTIATE_TEST_SUITE_P(Server, ServerLostTest, ::testing::Values(DbEngine::Server), dbEngineName);

} // namespace
