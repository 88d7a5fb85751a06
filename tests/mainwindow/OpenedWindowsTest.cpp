// Every window the main window's menus, toolbar and tray open is left by a
// switch of the database: none of them keeps acting on the database it read,
// except the Options dialog, which makes the switch itself.
#include "ScanEntryFixture.h"

#include "app/foundation/FormHelpers.h"
#include "app/foundation/SessionScope.h"
#include "app/mainwindow/MainMenuTable.h"
#include "app/mainwindow/SearchWindowPort.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <map>

namespace {

// What a command opens: the window's name (none for a command that opens
// no window), whether it stays across a switch, and the answer to a
// question the command asks first.
struct Opens {
    const char* window = nullptr;
    bool stays = false;
    int answer = 0;
};

// A window that does not close at once is given this long to go: one that
// asked its owner's wait to end goes when that wait looks next.
constexpr int kGoneWithinMs = 5000;

class OpenedWindowsTest : public ScanEntryFixture {
protected:
    void startWithALinkSelected() {
        // A folder with a scan directory, so that the scan windows open.
        scanFolder(1, "Docs");
        linkId = addLink({1, "Alpha", file("a.txt")});
        // The real search windows, not the recording double.
        w = makeWindow(
            [](MainWindowServices& s) { s.searchWindow = std::make_unique<SearchWindowPort>(); });
        w->Form_Load();
        w->resize(1000, 700);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }

    // The state each command starts from: the link of the folder selected.
    void selectTheLink() {
        if (!w->isVisible())
            w->show();
        clickNode(node(1));
        selectRows({QStringLiteral("L%1").arg(linkId)});
    }

    // The windows of the program up now, the main window aside.
    QList<QPointer<QWidget>> upNow() const {
        QList<QPointer<QWidget>> up;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != w.get() && top->isVisible() && !IsUnloaded(top) &&
                top->windowType() != Qt::Popup && top->windowType() != Qt::ToolTip)
                up << top;
        return up;
    }

    static QList<QPointer<QWidget>> stillUp(const QList<QPointer<QWidget>>& windows) {
        QList<QPointer<QWidget>> up;
        for (const QPointer<QWidget>& window : windows)
            if (window && window->isVisible() && !IsUnloaded(window))
                up << window;
        return up;
    }

    static QStringList names(const QList<QPointer<QWidget>>& windows) {
        QStringList out;
        for (const QPointer<QWidget>& window : windows)
            out << window->objectName();
        out.sort();
        return out;
    }

    // Runs the command; from inside whatever wait it opens (or right after
    // it, when it opens none) the database is switched. Returns the windows
    // it opened and those still up once every window but `staying` is gone,
    // or once they had their time to go.
    std::pair<QStringList, QStringList> switchUnder(const QString& command,
                                                    const QString& staying) {
        QStringList opened, left;
        QList<QPointer<QWidget>> up;
        bool done = false;
        QDeadlineTimer deadline;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const QList<QPointer<QWidget>> still = stillUp(up);
            if (names(still) != (staying.isEmpty() ? QStringList() : QStringList{staying}) &&
                !deadline.hasExpired())
                return;
            watch.stop();
            left = names(still);
            // Whatever stayed goes now, so that the walk goes on.
            for (const QPointer<QWidget>& window : still)
                UnloadForm(window);
            done = true;
        });
        QTimer::singleShot(0, w.get(), [&] {
            up = upNow();
            opened = names(up);
            SessionScope::DatabaseSwitching();
            deadline.setRemainingTime(kGoneWithinMs);
            watch.start(10);
        });
        w->RunMenuCommand(command);
        pumpUntil([&] { return done; });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return {opened, left};
    }

    int32_t linkId = 0;
};

TEST_P(OpenedWindowsTest, ASwitchOfTheDatabaseLeavesNoWindowOnTheOldOne) {
    const std::map<QString, Opens> table = {
        {"mbtCustomDataFields", {"frmManageCustomFields"}},
        {"mbtAuthors", {"frmAuthors"}},
        {"mbtBasisListManagement", {"frmBasisListManage"}},
        {"Mbt_Find_LINK", {"F_LinkFindR"}},
        {"Mbt_ShowLog", {"F_DocLogLeft"}},
        {"mbtReports", {"frm_ReportList"}},
        {"mbtIconform", {"F_IconAdd"}},
        {"Mbt_Add_LINK", {"F_FILE_DLG"}},
        {"Mbt_SCAN_IMG", {"F_SCAN"}},
        {"Mbt_ScanBuffer", {"f_Scan2"}},
        {"Mbt_ShowFoldCard", {"F_FolderLeft"}},
        {"Mbt_LinkCard", {"frm_DocCard_E"}},
        {"Mbt_LinksRetarget", {"F_RELOCATION"}},
        {"Mbt_Options", {"F_Options_E", true}},
        {"mbtUsers", {"F_UserPermitsH"}},
        {"Mbt_ABOUT", {"frmAbout_E"}},
        {"mbtConception", {"F_SysActiveTaskEnum"}},
        {"Mbt_TraySearchDocuments", {"F_LinkFindR"}},
        // Commands that open no window of their own.
        {"mbtClose", {}},
        {"Mbt_FoldPaste", {}},
        {"Mbt_Add_FOLDER", {}},
        {"Mbt_Edit_Name", {}},
        {"Mbt_Del_FOLDER", {nullptr, false, vbCancel}},
        {"Mbt_Sys_FOLDER", {}},
        {"Mbt_LinkRun", {}},
        {"Mbt_LinkCopy", {}},
        {"Mbt_LinkPaste", {}},
        {"Mbt_LinkDelete", {nullptr, false, vbCancel}},
        {"Mbt_OpenWith", {}},
        {"Mbt_Explore", {}},
        {"Mbt_ExportToExcell", {}},
        {"mbtLogin", {}},
        {"mbtLogoff", {}},
        {"Mbt_Help", {}},
        {"Mbt_GoToInternetSite", {}},
        {"Tbt_AutoStart", {}},
        {"Tbt_AutoCardRaise", {}},
        {"Mbt_Show", {}},
        {"ReloadFolderTree", {}},
        // Both end the program after their question.
        {"Mbt_Stop", {}},
        {"mbtTerminate", {}},
    };
    startWithALinkSelected();
    if (HasFatalFailure())
        return;
    // Every command of the menus, the toolbar and the tray menu.
    QStringList commands;
    for (const MainMenuItemDef& item : MainMenuTable())
        if (*item.parent)
            commands << QString::fromLatin1(item.name);
    for (const ToolbarEntryDef& entry : MainToolbarTable())
        if (!entry.placeholder && !commands.contains(QString::fromLatin1(entry.command)))
            commands << QString::fromLatin1(entry.command);
    for (const QString& command : commands) {
        SCOPED_TRACE(command.toStdString());
        const auto found = table.find(command);
        ASSERT_NE(found, table.end()) << "a command the walk does not know";
        const Opens& opens = found->second;
        if (command == "Mbt_Stop" || command == "mbtTerminate")
            continue;
        selectTheLink();
        boxes().clear();
        if (opens.answer)
            boxes().answer(opens.answer);
        const QString window = QString::fromLatin1(opens.window);
        const auto [opened, left] = switchUnder(command, opens.stays ? window : QString());
        EXPECT_EQ(opened, opens.window ? QStringList{window} : QStringList{});
        EXPECT_EQ(left, opens.stays ? QStringList{window} : QStringList{})
            << "still up after the switch";
    }
}

LINK_LIST_ENGINES(OpenedWindowsTest);

} // namespace
