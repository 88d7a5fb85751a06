/*
 * Stops a real database server under the running main window and checks what the user sees: the
 * server's own reason once, no further boxes about closed connections, and a window that keeps its
 * contents. The tests fill the tables and open the window first, then take the server away, act,
 * and read the texts gathered by the box recorder. Rows are added or queried only while the server
 * runs, so a test restarts it before checking what the tables hold. The last test goes the other
 * way and starts a new window against settings that cannot connect.
 */
#include "PaneFixture.h"

#include "OnThrowawayServer.h"

#include "app/data/ConnectionGlobals.h"
#include "app/doccard/F_LinkCard.h"
#include "app/docmodel/DocCardForms.h"
#include "app/docmodel/lvPwCtl.h"
#include "app/foundation/RegistrySettings.h"
#include "app/widgets/ListItem.h"
#include "app/widgets/TreeCtl.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

namespace {

// The main window on a server of the test's own, which the test stops.
class ServerDownTest : public OnThrowawayServer<PaneTest> {
protected:
    // Nodes are counted from 1, so the loop runs up to and including Count(). The result is a
    // plain copy of the texts, which can be compared after the tree has been refreshed.
    QStringList treeTexts() const {
        QStringList out;
        for (int i = 1; i <= w->TV_FOLDERS->Count(); ++i)
            out << w->TV_FOLDERS->Node(i)->Text();
        return out;
    }
};

// What the server says when nothing listens on its socket.
const char kNoServer[] = "No such file or directory";

// Boxes that say a closed connection or recordset was used after all.
QStringList followOns(const QStringList& texts) {
    // Returns the offending texts rather than a flag, so that a failed comparison with an empty
    // list prints them.
    QStringList out;
    for (const QString& t : texts)
        if (t.contains("object is closed") || t.contains("either closed or invalid"))
            out << t;
    return out;
}

TEST_P(ServerDownTest, ARefreshKeepsTheTreeAndTheListAndSaysWhyOnce) {
    addFolderRow(1, "Alpha");
    addFolderRow(2, "Beta", Variant(1));
    addLink({1, "Letter", "/docs/letter.doc"});
    start();
    clickNode(node(1));
    // Both snapshots are taken while the server still runs; the refreshes below must leave the
    // window equal to them.
    const QStringList tree = treeTexts();
    const QStringList list = paneRows();
    ASSERT_EQ(list.size(), 1);
    stopServer();
    const std::pair<const char*, std::function<void()>> refreshes[] = {
        {"the toolbar's refresh", [&] { w->RunMenuCommand("ReloadFolderTree"); }},
        {"the refresh after an outside change", [&] { w->RefreshFolderTree(); }},
    };
    for (const auto& [what, refresh] : refreshes) {
        SCOPED_TRACE(what);
        // Cleared in each round, so the count of one below holds for each refresh by itself and
        // not for the two together.
        boxes().clear();
        refresh();
        EXPECT_EQ(treeTexts(), tree);
        EXPECT_EQ(paneRows(), list);
        EXPECT_TRUE(node(1)->Selected());
        // An assertion rather than an expectation, because the next line reads the last box and
        // needs one to be there.
        ASSERT_EQ(boxes().texts().size(), 1) << boxes().texts().join(" | ").toStdString();
        EXPECT_TRUE(boxes().lastText().contains(kNoServer)) << boxes().lastText().toStdString();
    }

    // Back again, the refresh reads what changed meanwhile.
    startServer();
    // Written straight to the table while the window's tree still lacks it, so Gamma can appear
    // only if the refresh really reads the server again.
    addFolderRow(3, "Gamma");
    boxes().clear();
    w->RunMenuCommand("ReloadFolderTree");
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join(" | ").toStdString();
    EXPECT_TRUE(treeTexts().contains("Gamma"));
}

TEST_P(ServerDownTest, EachRoadSaysTheServersReasonOnceAndNothingFollows) {
    addFolderRow(1, "Alpha");
    addFolderRow(2, "Beta");
    const int32_t letter = addLink({1, "Letter", "/docs/letter.doc"});
    start();
    clickNode(node(1));
    // The node and the row are looked up before the server stops, and the roads below reuse them.
    const NodePtr beta = node(2);
    ListItem* row = paneRow(QStringLiteral("L%1").arg(letter));
    ASSERT_NE(row, nullptr);
    stopServer();
    // Listing another folder comes last, because the roads before it work with the link row listed
    // under the first folder.
    const std::pair<const char*, std::function<void()>> roads[] = {
        {"renaming a folder",
         [&] {
             w->RunMenuCommand("Mbt_Edit_Name");
             typeLabel("Gamma");
         }},
        {"renaming a link",
         [&] {
             selectRows({row->Key()});
             w->LV_LINKS->lvObj().setCurrentIndex(w->LV_LINKS->lvObj().indexOf(row));
             w->LV_LINKS->lvObj().StartLabelEdit();
             typeLabel("Memo");
         }},
        {"deleting a link",
         [&] {
             selectRows({row->Key()});
             w->RunMenuCommand("Mbt_LinkDelete");
         }},
        {"adding a folder", [&] { w->RunMenuCommand("Mbt_Add_FOLDER"); }},
        {"listing another folder", [&] { clickNode(beta); }},
    };
    for (const auto& [what, road] : roads) {
        SCOPED_TRACE(what);
        boxes().clear();
        boxes().answer(vbOK);
        road();
        // Lets work that a road has posted run now, so a box that comes late is counted for this
        // road and not for the next.
        QCoreApplication::processEvents();
        const QStringList texts = boxes().texts();
        EXPECT_EQ(followOns(texts), QStringList{}) << texts.join(" | ").toStdString();
        // Counts the boxes that carry the server's reason, not all boxes: a road may also ask
        // something, but the reason must come exactly once.
        EXPECT_EQ(texts.filter(kNoServer).size(), 1) << texts.join(" | ").toStdString();
    }
    startServer();
    // None of the roads may have reached the tables: the link is still Letter and not Memo, it is
    // not deleted, and there are still just the two folders under their old names.
    EXPECT_EQ(rows("SELECT NAME FROM T_LINKS"), QStringList{"Letter"});
    EXPECT_EQ(rows("SELECT FOLDER_NAME FROM T_FOLDERS ORDER BY FOLDER_ID"),
              (QStringList{"Alpha", "Beta"}));
}

// Show Card on a link while the server is away: the user answers the
// server's box once it is back. No card opens then; above all not the card
// of the link the list read before, which a name typed into it would rename.
// Asked again, the chosen link's card opens and a name typed there is its.
TEST_P(ServerDownTest, ShowCardAcrossAnOutageOpensTheChosenLinksCardOrNone) {
    addFolderRow(1, "Alpha");
    const int32_t first = addLink({1, "First", "/docs/first.doc"});
    const int32_t second = addLink({1, "Second", "/docs/second.doc"});
    start();
    clickNode(node(1));
    // Deleting a closed form is deferred, so the pending deletions are carried out before looking
    // for a loaded card. The result is null when no card is loaded or the loaded form is of
    // another type.
    const auto showCardOf = [&](int32_t id) {
        selectRows({QStringLiteral("L%1").arg(id)});
        w->RunMenuCommand(QStringLiteral("Mbt_LinkCard"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return qobject_cast<F_LinkCard*>(LoadedDocCardForm(Qt::LeftToRight));
    };
    // The first link's card, seen and closed: the list's record is the first link.
    F_LinkCard* card = showCardOf(first);
    ASSERT_TRUE(card);
    card->Butt_CANCEL->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    stopServer();
    boxes().clear();
    // Registered before the command, since the box comes up while the command runs. The server is
    // back by the time the box closes, so whatever the command does next meets a working
    // connection while the chosen link is still unread.
    boxes().whileNextBoxUp([&] { startServer(); });
    EXPECT_FALSE(showCardOf(second)) << "no card without its link read";
    const QStringList texts = boxes().texts();
    // Together the two counts say that the only box was the server's reason.
    EXPECT_EQ(texts.size(), 1) << texts.join(" | ").toStdString();
    EXPECT_EQ(texts.filter(kNoServer).size(), 1) << texts.join(" | ").toStdString();
    // The choice must survive the failure, or asking again would be about another link.
    EXPECT_TRUE(paneRow(QStringLiteral("L%1").arg(second))->Selected());

    boxes().clear();
    card = showCardOf(second);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->LINK_NAME->text(), QStringLiteral("Second"));
    EXPECT_EQ(card->LINK_NO->text(), QString::number(second));
    card->LINK_NAME->setText(QStringLiteral("Renamed"));
    card->Butt_OK->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join(" | ").toStdString();
    // Ordered by link number, so the first link comes first: had the name gone to the wrong
    // record, the result would be Renamed, Second.
    EXPECT_EQ(rows("SELECT NAME FROM T_LINKS ORDER BY LINK_ID"), (QStringList{"First", "Renamed"}));
}

TEST_P(ServerDownTest, TheServersReasonReachesTheUserAtStartUpWithoutThePassword) {
    // Made by lengthening the real one, which makes it wrong and also distinct enough to search
    // for in the boxes. Only the first case switches to the guarded user; the other two set the
    // same wrong password and still expect a different reason.
    const QString password = server->guardedPassword() + "-typo";
    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char* serverSays;
    };
    const Case cases[] = {
        {"a wrong password",
         [&] {
             RegSetSqlUserName(server->guardedUser());
             RegSetSqlParam(password);
         },
         "password authentication failed"},
        {"a missing database",
         [&] {
             RegSetSqlDbName("tb_never_made");
             RegSetSqlParam(password);
         },
         "database \"tb_never_made\" does not exist"},
        {"a stopped server",
         [&] {
             RegSetSqlParam(password);
             stopServer();
         },
         kNoServer},
    };
    // The stopped server has to be the last case, because nothing in the loop starts it again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes what the case before has set: without this the missing database would be tried as
        // the guarded user. The password needs no such reset, as each case sets it.
        RegSetServerName(gSqlServerName);
        RegSetSqlDbName(gSqlDatabaseName);
        RegSetSqlUserName(gSqlUserName);
        c.arrange();
        boxes().clear();
        MainWindowScripts::db = DatabaseScript{};
        // Kept because resetGlobals() runs at the end of the round, while the next round fills the
        // settings from these globals. The local server hides the fixture's member of that name
        // for the rest of the body; the cases' lambdas were made outside and still use the member.
        const QString server = gSqlServerName, database = gSqlDatabaseName, user = gSqlUserName;
        auto window = startWindow();
        EXPECT_TRUE(window->startupEnded());
        const QStringList texts = boxes().texts();
        EXPECT_EQ(texts.filter(c.serverSays).size(), 1) << texts.join(" | ").toStdString();
        EXPECT_EQ(texts.filter(password).size(), 0) << "the password is never shown";
        EXPECT_EQ(followOns(texts), QStringList{});
        // The window goes before the globals are reset, so it is never alive with cleared ones.
        window.reset();
        resetGlobals();
        gSqlServerName = server;
        gSqlDatabaseName = database;
        gSqlUserName = user;
    }
}

// Runs for the server engine alone, since each test depends on a server that can be stopped or can
// refuse a login.
INSTANTIATE_TEST_SUITE_P(Server, ServerDownTest, ::testing::Values(DbEngine::Server), dbEngineName);

} // namespace
