// A link names the file at its path, whichever it is: a document saved by
// putting a new file in the old one's place, while the program runs or while
// it is off, is still followed when it is renamed while the program is off.
#include "PaneFixture.h"

#include "app/foundation/SystemHelpers.h"
#include "controls/shellwatch/Orriswatch.h"
#include "platform/inotify/FileIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <cstdio>
#include <functional>
#include <map>

namespace {

enum class Replace {
    // A new file written beside it and renamed over it (gedit, Kate, sed -i).
    RenameOver,
    // Deleted, then made again under its name.
    DeleteAndMake,
    // Another file's content copied over it: the same file, new content.
    CopyInPlace,
    // The office's own save (Ctrl+S) through a headless LibreOffice.
    OfficeSave,
};
enum class When {
    // Linked before the program started, saved while it runs.
    Running,
    // Linked while the program runs (after the watcher read the links), saved
    // while it runs.
    LinkedWhileRunning,
    // Saved while the program is off, seen at the next start.
    Off,
};

struct ReplaceCase {
    const char* name;
    Replace kind;
    When when;
};

const ReplaceCase kCases[] = {
    {"a new file renamed over it, program running", Replace::RenameOver, When::Running},
    {"deleted and made again, program running", Replace::DeleteAndMake, When::Running},
    {"the office's own save, program running", Replace::OfficeSave, When::Running},
    {"copied over in place, program running", Replace::CopyInPlace, When::Running},
    {"a new file renamed over it, linked while running", Replace::RenameOver,
     When::LinkedWhileRunning},
    {"deleted and made again, linked while running", Replace::DeleteAndMake,
     When::LinkedWhileRunning},
    {"the office's own save, linked while running", Replace::OfficeSave, When::LinkedWhileRunning},
    {"copied over in place, linked while running", Replace::CopyInPlace, When::LinkedWhileRunning},
    {"a new file renamed over it, program off", Replace::RenameOver, When::Off},
    {"deleted and made again, program off", Replace::DeleteAndMake, When::Off},
    {"the office's own save, program off", Replace::OfficeSave, When::Off},
    {"copied over in place, program off", Replace::CopyInPlace, When::Off},
};

class LinkReplaceFollowTest : public PaneTest {
protected:
    // The window over a watcher of the folder alone, once it follows every
    // link's file.
    void startWatching(int followed) {
        w = makeWindow([this](MainWindowServices& s) {
            s.shellWatchRoots = [folder = m_folder] { return QStringList{folder}; };
        });
        w->Form_Load();
        ASSERT_TRUE(pumpUntil([&] {
            return w->QSpyActX->FollowedFileCount() == followed && w->QSpyActX->IsWatchReady();
        }));
    }
    QString fileOf(const ReplaceCase& c) const {
        const QString kind = c.kind == Replace::RenameOver      ? QStringLiteral("renamed-over")
                             : c.kind == Replace::DeleteAndMake ? QStringLiteral("made-again")
                             : c.kind == Replace::CopyInPlace   ? QStringLiteral("copied-over")
                                                                : QStringLiteral("office");
        const QString when = c.when == When::Running              ? QStringLiteral("-running")
                             : c.when == When::LinkedWhileRunning ? QStringLiteral("-linked")
                                                                  : QStringLiteral("-off");
        return m_folder + QLatin1Char('/') + kind + when +
               (c.kind == Replace::OfficeSave ? QStringLiteral(".odt") : QStringLiteral(".txt"));
    }
    // The office makes or saves these documents; false where it is missing.
    bool office(const char* mode, const QStringList& paths) {
        QProcess run;
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QStringLiteral("/usr/bin/python3"),
                  QStringList{QStringLiteral(TALLYBOOK_OFFICE_SAVE),
                              home().path(QStringLiteral("office-profile")),
                              QString::fromLatin1(mode)} +
                      paths);
        EXPECT_TRUE(run.waitForFinished(300000));
        if (run.exitCode() == 77) {
            m_noOffice = QString::fromUtf8(run.readAll()).trimmed();
            return false;
        }
        EXPECT_EQ(run.exitCode(), 0) << run.readAll().toStdString();
        return run.exitCode() == 0;
    }
    void replace(When when) {
        QStringList saved;
        for (const ReplaceCase& c : kCases) {
            if (c.when != when)
                continue;
            const QString path = fileOf(c);
            const QByteArray content = QByteArray("saved again: ") + c.name;
            switch (c.kind) {
            case Replace::RenameOver: {
                const QString written = path + QStringLiteral(".new");
                writeFile(written, content);
                ASSERT_EQ(std::rename(QFile::encodeName(written).constData(),
                                      QFile::encodeName(path).constData()),
                          0);
                break;
            }
            case Replace::DeleteAndMake:
                ASSERT_TRUE(QFile::remove(path));
                writeFile(path, content);
                break;
            case Replace::CopyInPlace: {
                const QString other = home().path(QStringLiteral("elsewhere/%1.txt").arg(c.name));
                writeFile(other, content);
                ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {other, path}), 0);
                break;
            }
            case Replace::OfficeSave:
                if (m_noOffice.isEmpty())
                    saved << path;
                break;
            }
        }
        if (!saved.isEmpty())
            office("save", saved);
    }
    static void writeFile(const QString& path, const QByteArray& content) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // The cases whose link's stored identity is not that of the file at its
    // path, after a generous wait.
    QStringList identitiesWrong(When when) {
        const auto wrong = [&] {
            QStringList out;
            for (const ReplaceCase& c : kCases) {
                if (c.when != when || skipped(c))
                    continue;
                const QString path = fileOf(c);
                if (rows(QStringLiteral("SELECT FILE_ID FROM T_LINKS WHERE PATH=?"),
                         {Variant(path)}) != QStringList{fswatch::IdentityText(path)})
                    out << QString::fromLatin1(c.name);
            }
            return out;
        };
        pumpUntil([&] { return wrong().isEmpty(); });
        return wrong();
    }
    bool skipped(const ReplaceCase& c) const {
        return c.kind == Replace::OfficeSave && !m_noOffice.isEmpty();
    }
    // Links to the cases' files, with the identity each road writes.
    int link(When when) {
        int made = 0;
        for (const ReplaceCase& c : kCases) {
            if (c.when != when || skipped(c))
                continue;
            const QString path = fileOf(c);
            EXPECT_TRUE(QFileInfo::exists(path)) << c.name;
            exec(QStringLiteral("INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NAME, PATH, MACHINE, "
                                "FILE_ID) VALUES (?, 1, ?, ?, ?, ?)"),
                 {Variant(m_nextId++), Variant(QString::fromLatin1(c.name)), Variant(path),
                  GetMachineName(), Variant(fswatch::IdentityText(path))});
            ++made;
        }
        return made;
    }

    QString m_folder;
    QString m_noOffice;
    int32_t m_nextId = 100;
};

// Each kind of save, made while the program runs or while it is off (and
// then seen at a start), leaves the link on the document: renamed while the
// program is off, the link is on its new name at the next start.
TEST_P(LinkReplaceFollowTest, ALinkFollowsItsDocumentSavedAsANewFileAndRenamedWhileOff) {
    m_folder = QFileInfo(file(QStringLiteral("watched/.keep"))).path();
    addFolderRow(1, QStringLiteral("Watched"));
    QStringList documents;
    for (const ReplaceCase& c : kCases) {
        if (c.kind == Replace::OfficeSave)
            documents << fileOf(c);
        else
            writeFile(fileOf(c), QByteArray("first: ") + c.name);
    }
    office("make", documents);
    const int before = link(When::Running) + link(When::Off);
    ASSERT_NO_FATAL_FAILURE(startWatching(before));
    const int links = before + link(When::LinkedWhileRunning);
    ASSERT_NO_FATAL_FAILURE(replace(When::Running));
    ASSERT_NO_FATAL_FAILURE(replace(When::LinkedWhileRunning));
    EXPECT_EQ(identitiesWrong(When::Running), QStringList())
        << "saved while the program runs: the link's identity is the new file's";
    EXPECT_EQ(identitiesWrong(When::LinkedWhileRunning), QStringList())
        << "linked and saved while the program runs: the link's identity is the new file's";
    w.reset();

    ASSERT_NO_FATAL_FAILURE(replace(When::Off));
    ASSERT_NO_FATAL_FAILURE(startWatching(links));
    EXPECT_EQ(identitiesWrong(When::Off), QStringList())
        << "saved while the program was off: the start gives the link the new file's identity";
    w.reset();

    std::map<QString, QString> renamed;
    for (const ReplaceCase& c : kCases) {
        if (skipped(c))
            continue;
        const QString path = fileOf(c);
        const QString to = m_folder + QStringLiteral("/renamed-") + QFileInfo(path).fileName();
        ASSERT_TRUE(QFile::rename(path, to));
        renamed[QString::fromLatin1(c.name)] = to;
    }
    ASSERT_NO_FATAL_FAILURE(startWatching(links));
    const auto notFollowed = [&] {
        QStringList out;
        for (const auto& [name, to] : renamed)
            if (rows(QStringLiteral("SELECT PATH FROM T_LINKS WHERE NAME=?"), {Variant(name)}) !=
                QStringList{to})
                out << name;
        return out;
    };
    pumpUntil([&] { return notFollowed().isEmpty(); });
    EXPECT_EQ(notFollowed(), QStringList()) << "renamed while the program was off";
    if (!m_noOffice.isEmpty())
        GTEST_SKIP() << "the office's own save was not tried: " << m_noOffice.toStdString();
}

LINK_LIST_ENGINES(LinkReplaceFollowTest);

} // namespace
