// Every road that writes a link's path keeps the identity of the file at
// that path beside it, so that a rename made while the program is off is
// followed at its next start, to the file the link names and no other.
#include "PaneFixture.h"

#include "app/doccard/F_LinkCard.h"
#include "app/docmodel/DocCardForms.h"
#include "app/docmodel/F_RELOCATION.h"
#include "app/docmodel/LINK.h"
#include "app/foundation/CommonDialog.h"
#include "app/foundation/SystemHelpers.h"
#include "app/widgets/ListItem.h"
#include "controls/shellwatch/Orriswatch.h"
#include "platform/inotify/FileIdentity.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <map>

namespace {

// Selects the branch of run that is taken, and also serves as the key of m_earlier.
enum class Road { CardPath, Retarget, Redirect, Scan, Paste, Drop, AddLink };

// The name appears in failure traces. The file is relative to the watched folder and may include a
// subfolder, as new-place/redirect.txt does.
struct RoadCase {
    const char* name;
    Road road;
    // The file the link ends on, in the watched folder.
    const char* file;
};

class LinkIdentityRoadsTest : public PaneTest {
protected:
    // The Retarget branch installs a runner that captures locals of run by reference, and a failed
    // assertion there returns before its own reset. Clearing it here keeps those dangling
    // references from reaching a later dialog.
    void TearDown() override {
        setFileDialogRunner({});
        PaneTest::TearDown();
    }

    // The window over a watcher of the folder alone.
    void startWatching() {
        // The folder is copied into the inner lambda, so the service does not depend on the
        // fixture's member when the window asks for its roots.
        w = makeWindow([this](MainWindowServices& s) {
            s.shellWatchRoots = [folder = m_folder] { return QStringList{folder}; };
        });
        w->Form_Load();
        w->resize(1000, 700);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        // The roads must not begin before the watch is ready. A fatal failure in this helper only
        // returns from the helper, so the test body has to ask HasFatalFailure itself.
        ASSERT_TRUE(pumpUntil([&] { return w->QSpyActX->IsWatchReady(); }));
        // The card and retarget roads look up their rows in the pane, so folder 1, which holds the
        // earlier links, has to be the one on show.
        clickNode(node(1));
    }
    QString at(const QString& name) const { return m_folder + QLatin1Char('/') + name; }
    // A link stored before, as "name" at path, with the identity of the file
    // there, if any.
    int32_t earlierLink(const QString& name, const QString& path) {
        // Choosing the id here lets the caller know the row's key without reading it back: the
        // first link gets 100, hence key L100.
        const int32_t id = m_nextId++;
        const QString identity = fswatch::IdentityText(path);
        exec(
            QStringLiteral("INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NAME, PATH, MACHINE, FILE_ID) "
                           "VALUES (?, 1, ?, ?, ?, ?)"),
            {Variant(id), Variant(name), Variant(path), GetMachineName(),
             identity.isEmpty() ? Variant::null() : Variant(identity)});
        return id;
    }
    QString rowKey(int32_t id) const { return QStringLiteral("L%1").arg(id); }
    // Closing a card may only schedule its deletion.
    void closeCards() {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<F_LinkCard*>(top))
                top->close();
        // Deferred deletions otherwise wait for the event loop, so they are delivered here, before
        // the next road asks for the loaded card.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void run(const RoadCase& c);

    // Full path without a trailing slash; at() adds the separator.
    QString m_folder;
    QString m_scanTemp;
    int32_t m_nextId = 100;
    // Ids of the links stored before the window starts, for the three roads that change an
    // existing link. Looking up another road would insert id 0.
    std::map<Road, int32_t> m_earlier;
};

// Takes one road through the window's own code so that a link ends on the case's file, then
// requires that no message box appeared. What was stored is left for the test body to check. A
// failed assertion ends this road alone, and the loop in the test goes on.
void LinkIdentityRoadsTest::run(const RoadCase& c) {
    SCOPED_TRACE(c.name);
    const QString target = at(QString::fromLatin1(c.file));
    switch (c.road) {
    case Road::CardPath: {
        ASSERT_TRUE(paneRow(rowKey(m_earlier[c.road])));
        w->O_LinkList().ShowLvItemCard(paneRow(rowKey(m_earlier[c.road])), w.get());
        auto* card = qobject_cast<F_LinkCard*>(LoadedDocCardForm(Qt::LeftToRight));
        ASSERT_TRUE(card);
        // Until OK is clicked, the link holds the draft's path and the draft's identity. Both must
        // change together, because the draft stays on disk and a leftover identity would still
        // match a real file.
        card->LINK_PATH->setText(target);
        card->Butt_OK->click();
        break;
    }
    case Road::Retarget: {
        // Stands in for the user picking the target in the dialog that asks for the missing file.
        setFileDialogRunner([&](QFileDialog& d) {
            d.setDirectory(m_folder);
            d.selectFile(target);
            return int(QDialog::Accepted);
        });
        QString verb = QStringLiteral("open");
        ASSERT_TRUE(paneRow(rowKey(m_earlier[c.road])));
        // False is the expected result even though a new place was picked; whether the link took
        // that place is checked afterwards in the table.
        EXPECT_FALSE(w->Open_LINK(paneRow(rowKey(m_earlier[c.road])), verb));
        setFileDialogRunner({});
        break;
    }
    case Road::Redirect: {
        F_RELOCATION* redirect = F_RELOCATION::Load(w.get(), &w->O_LinkList());
        ASSERT_TRUE(redirect);
        // Only the folder parts are given, so old-place/redirect.txt has to become
        // new-place/redirect.txt.
        redirect->PathOld->setText(at(QStringLiteral("old-place")));
        redirect->PathNew->setText(at(QStringLiteral("new-place")));
        redirect->Butt_OK_Click();
        break;
    }
    case Road::Scan: {
        LINK link;
        link.FOLDER_ID = Variant(int32_t(1));
        link.path = Variant(target);
        // The target does not exist yet. The page comes from the temporary file, and the later
        // identity check needs a file at the target, so this call has to put it there.
        ASSERT_TRUE(w->AddScannedImage(Variant(m_scanTemp), link));
        closeCards();
        break;
    }
    case Road::Paste:
        pasteFiles({target});
        break;
    case Road::Drop:
        dropFiles({target});
        break;
    case Road::AddLink: {
        answerFileDialog(QFileInfo(target).path(), {QFileInfo(target).fileName()});
        EXPECT_TRUE(w->AddLinkManual());
        break;
    }
    }
    // The boxes are emptied after the check, so a message from one road is not counted against the
    // next.
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
    boxes().clear();
}

// Runs all the roads in one window, compares each stored identity with the file on disk, then
// closes the window, renames the files and starts again. The second start must move each link to
// the new name of its own file.
TEST_P(LinkIdentityRoadsTest,
       EveryRoadKeepsTheIdentityOfTheFileAtItsPathAndFollowsARenameWhileOff) {
    const RoadCase cases[] = {
        {"card, path changed", Road::CardPath, "card-final.txt"},
        {"missing link given its new place", Road::Retarget, "retarget-found.txt"},
        {"Redirect Links", Road::Redirect, "new-place/redirect.txt"},
        {"scan", Road::Scan, "scan.bmp"},
        {"paste", Road::Paste, "paste.txt"},
        {"drop", Road::Drop, "drop.txt"},
        {"Add Link", Road::AddLink, "add.txt"},
    };
    m_folder = QFileInfo(file(QStringLiteral("watched/card-draft.txt"))).path();
    // The scanned page lies beside the watched folder, not in it, so the watcher has nothing to
    // report about the temporary file.
    m_scanTemp = file(QStringLiteral("scan-work/page.bmp"), "page");
    addFolderRow(1, QStringLiteral("Watched"));
    for (const RoadCase& c : cases)
        if (c.road != Road::Scan)
            file(QStringLiteral("watched/") + QString::fromLatin1(c.file),
                 QByteArray("content of ") + c.file);
    // The card's link names the draft, which stays there.
    m_earlier[Road::CardPath] = earlierLink(QStringLiteral("card"), at("card-draft.txt"));
    // The missing link's file was there once, under another name.
    m_earlier[Road::Retarget] = earlierLink(QStringLiteral("retarget"), at("retarget-lost.txt"));
    // No file is created at this old path, so the link starts without an identity and the redirect
    // has to supply one.
    m_earlier[Road::Redirect] =
        earlierLink(QStringLiteral("redirect"), at("old-place/redirect.txt"));
    startWatching();
    if (HasFatalFailure())
        return;
    for (const RoadCase& c : cases)
        run(c);

    const auto linkOn = [&](const QString& path) {
        return rows(QStringLiteral("SELECT FILE_ID FROM T_LINKS WHERE PATH=?"), {Variant(path)});
    };
    for (const RoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = at(QString::fromLatin1(c.file));
        const QString identity = fswatch::IdentityText(path);
        ASSERT_FALSE(identity.isEmpty());
        // Comparing with a list of one also proves that exactly one link has this path; a
        // duplicate or a missing row fails here too.
        EXPECT_EQ(linkOn(path), QStringList{identity}) << "the identity names the file at the path";
    }

    // Renamed while the program is off.
    w.reset();
    QStringList renamed;
    for (const RoadCase& c : cases) {
        const QString path = at(QString::fromLatin1(c.file));
        // The file stays in its folder and only its name changes: new-place/redirect.txt becomes
        // new-place/renamed-redirect.txt.
        const QString to =
            QFileInfo(path).path() + QStringLiteral("/renamed-") + QFileInfo(path).fileName();
        ASSERT_TRUE(QFile::rename(path, to));
        renamed << to;
    }
    startWatching();
    // Returns the new paths that do not have exactly one link yet, so an empty list means that all
    // the links have followed.
    const auto followed = [&] {
        QStringList out;
        for (const QString& path : renamed)
            if (linkOn(path).size() != 1)
                out << path;
        return out;
    };
    // Following goes on while events are handled after the start, so the table is polled rather
    // than read once.
    EXPECT_TRUE(pumpUntil([&] { return followed().isEmpty(); }))
        << "not followed:\n"
        << followed().join('\n').toStdString() << "\nstored:\n"
        << rows(QStringLiteral("SELECT NAME, PATH FROM T_LINKS ORDER BY LINK_ID"))
               .join('\n')
               .toStdString();
    // Had the card's link kept the draft's identity when its path changed, the restart could have
    // led it back to the draft, which was never renamed.
    EXPECT_EQ(rows(QStringLiteral("SELECT PATH FROM T_LINKS WHERE PATH=?"),
                   {Variant(at("card-draft.txt"))}),
              QStringList())
        << "the card's link stays off the draft";
}

// A TEST_P body runs only once its suite is instantiated, which this does for the link list
// engines.
LINK_LIST_ENGINES(LinkIdentityRoadsTest);

} // namespace
