#pragma once

#include "CardRequestQueue.h"
#include "MainWindowServices.h"
#include "NotTakenNotice.h"
#include "ShellMessageQueue.h"

#include "app/docmodel/PathRename.h"
#include "app/options/IOptionsHost.h"
#include "app/widgets/TreeNode.h"
#include "platform/core/Variant.h"
#include "platform/ui/ImageList.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class C_Clipboard;
namespace office {
class IMailItem;
}
using IOutlookMailItem = office::IMailItem;
class cDocLog;
class cFoldTree;
class cLinkList;
class cRecent;
class ColumnHeader;
class F_FILE_DLG;
class F_SCAN;
class f_Scan2;
class InterProc;
class LINK;
class NewFileIntake;
class RenameFollower;
struct RenameResult;
class ListItem;
class Orriswatch;
class lvPwCtl;
class QLabel;
class QMimeData;
class QPoint;
class QMenu;
class QToolBar;
class QToolButton;
class Splitter;
class TreeCtl;
namespace shellpath {
class ItemIdList;
}
namespace desktop {
class InstanceLock;
}

// The main window: the program's start-up object, its menus and toolbar, the
// tray icon and the road out of the program.
class F_MAIN : public QMainWindow {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Tallybook Document Management Shell";
    static constexpr const char* kTrayTip = "Tallybook Document Management";
    static constexpr const char* kAlreadyRunning = "Application Is Already Running";
    static constexpr const char* kLoadErrorContext = "frmMain.load: error: ";

    explicit F_MAIN(MainWindowServices services, QWidget* parent = nullptr);
    ~F_MAIN() override;

    // The start-up; afterwards the window is shown unless it was made
    // invisible (hidden start, a required login that did not happen) or the
    // program is ending.
    void Form_Load();

    // -1 when the caller may show the window or its search, 0 when a
    // required login did not happen.
    int16_t Form_LoginAndBecomeVisible(int16_t forceLogin);
    void LoadSilentlyCurrSystemUserPermits();
    void AllowEveryoneFullAccess();
    void AllowEveryoneGuestAccess();
    // "Log in as new user" and "Log off" (nobody, with the general user's
    // rights; the list shows what those rights see): a window holding typed
    // work asks first, and a No changes nothing.
    void mbtLogin_Click();
    void mbtLogoff_Click();

    void LayoutMainWindow();
    // 1 right-to-left, 2 left-to-right, other values keep the direction.
    void Set_MAIN_MENU(uint8_t direction);
    void SetMainMenuIcons();
    void BuildMainToolbar();
    // A click on the toolbar button with that key.
    void tbrMain_ButtonClick(const QString& key);

    void WordSubclassOn();
    void WordSubclassOff();
    // The word processor's events reach the window here.
    void hookWordEvents();
    void SwitchContextMenu(int16_t state, int16_t store);

    // Runs a menu item's command by the item's name.
    void RunMenuCommand(const QString& itemName);
    // The item of that name has a command; one without says so when used.
    bool HasMenuCommand(const QString& itemName) const { return m_commands.contains(itemName); }

    // ---- Folder tree pane ----
    void TV_FOLDERS_DefineTree();
    bool TV_FOLDERS_LoadTree();
    void TV_FOLDERS_Clear();
    // The folder card saved the folder shown at that node index.
    Q_INVOKABLE void TV_FOLDERS_NodeUpdate(int NodeIndx, const QString& NodeText);
    void Tree_GoToFolderByID(const Variant& FolderId);
    void Tree_GoToFolderByName(const QString& Name);
    void FoldTree_GoToFolder(const QString& Name);
    void ReloadFolderTree();
    void RefreshFolderTree();

    // ---- Link list pane ----
    void LV_LINKS_Define();
    void LV_LINKS_Clear();
    void LV_LINKS_Copy();
    void PasteLinksFromClipboard();
    void List_GoToLinkByName(const Variant& Name);
    void ShowSearchWindow();

    // ---- Scanning (F_MAIN_scan.cpp) ----
    void ScanSingleImageWithInterface();
    void RaiseScanCard();
    // Files a scanned file as a new link of O_LINK.FOLDER_ID at O_LINK.path.
    bool AddScannedImage(const Variant& TempFile, const LINK& O_LINK);
    // The key of the list row whose document the next scan becomes a page
    // of; empty for an ordinary scan.
    QString ScanHeadPage;
    F_SCAN* ScanWindow() const;
    f_Scan2* ScanBufferWindow() const;

    // ---- Adding and opening links ----
    bool AddLinkManual();
    bool AddDocLinkPageManual(const Variant& HeadPage);
    void LV_LINKS_Paste();
    // True when the document was handed to the desktop.
    bool Open_LINK(ListItem* row, QString& verb);
    void LV_LINKS_RunLink();
    void ShowLinkCardOfItem(ListItem* row);
    void ShowCkickedLinkCard();
    void LV_LINKS_ItemUpdate(const LINK& link);

    // ---- Folders, Links and Help menus ----
    // The menus open: their items are enabled by the clipboard and the
    // selection (toolbar buttons skip these rules).
    void Mnu_FOLDERS_Click();
    void Mnu_LINKS_Click();
    // The single-link context menu's commands, on the row under the last
    // mouse press in the list.
    void ExploreLinkOnPopMenuClick();
    void OpenWithOnPopMenuClick();
    void PrintTargetDocument();
    void MailTargetDocument();
    // What the link commands of the menu bar and the toolbar say when no
    // link is selected.
    static constexpr const char* kChooseLink = "Choose a link in the list first.";
    // The listed links to a new workbook headed with the selected folder's name.
    void ExportListToExcell();
    // The options dialog twin for a language: "F_Options_H" for Hebrew (2),
    // "F_Options_E" for English (1) and Russian (3); "" for none (0), when
    // the dialog does not open. A fresh installation starts in English.
    static QString OptionsFormName(int16_t language);

    // ---- What the options dialog switches at once (F_MAIN_options.cpp) ----
    // Opens the options twin of gLanguage, modeless, or brings it forward.
    void ShowOptionsDialog();
    // The automatic card raise and its tray item's check.
    void SetAutoRiseLinkCard(bool on);
    // The check of the tray item "Automatical Start".
    void SetAutoStartChecked(bool on);
    // The web browser button's receiver on this window.
    void HookIeButtonMessages();
    void UnhookIeButtonMessages();
    // The separator of folder-order level 1 to 3 of the window's tree model.
    void SetFolderOrderSeparator(int level, const QString& separator);
    // The opening log's database file, taken at once.
    void SetDocLogLocation(const QString& path);
    // The panes read again from the database in use.
    void ReloadPanes();
    // Nobody is logged in any more, with the general user's rights; the
    // status bar stays as it is.
    void LogOffUser();

    // Events of the folder tree (twips, button and shift codes of the tree).
    void TV_FOLDERS_MouseDown(int button, int shift, double x, double y);
    void TV_FOLDERS_MouseUp(int button, int shift, double x, double y);
    void TV_FOLDERS_Collapse(const NodePtr& node);
    void TV_FOLDERS_KeySelect(const NodePtr& node);
    void TV_FOLDERS_KeyDown(int* keyCode, int shift);
    void TV_FOLDERS_KeyPress(int* keyAscii);
    void TV_FOLDERS_BeforeLabelEdit(int* cancel);
    void TV_FOLDERS_AfterLabelEdit(int* cancel, QString* newString);
    void TV_FOLDERS_DragOver(QObject* source, double x, double y, int state);
    void TV_FOLDERS_DragDrop(QObject* source, double x, double y);

    // Events of the link list.
    void LV_LINKS_DblClick(ListItem* row, int32_t state);
    void LV_LINKS_Click(ListItem* row, bool onStateIcon, int32_t state);
    void LV_LINKS_AfterLabelEdit(int16_t* cancel, QString* newString);
    void LV_LINKS_KeyDown(int16_t* keyCode, int16_t shift);
    void LV_LINKS_KeyPress(int16_t* keyAscii);
    void LV_LINKS_MouseDown(int16_t button, int16_t shift, float x, float y);
    void LV_LINKS_MouseMove(int16_t button, int16_t shift, float x, float y);
    void LV_LINKS_MouseUp(int16_t button, int16_t shift, float x, float y);
    void LV_LINKS_ColumnClick(ColumnHeader* column);
    void LV_LINKS_OLEDragDrop(const QMimeData* data, int32_t* effect, int16_t button, int16_t shift,
                              float x, float y);
    // Pops a menu of the pop-up menu form up at a point of the screen.
    void PopupMenu(const QString& menuName, const QPoint& globalPos);

    // The window's models, made on first use.
    cLinkList& O_LinkList();
    cFoldTree& O_FoldTree();
    cRecent& O_RecentDoc();
    C_Clipboard& O_Clipboard();
    cDocLog& O_DocLog();

    // The file last clicked in the file-selection dialog while it is open.
    QString LinkHandAddedName;
    // Sub-item of the path column.
    int16_t PathSubItemIndex = 0;
    // The folder the links on the clipboard were copied from; 0 before a copy.
    int32_t CopySourceFolderId = 0;

    // Tray-icon events: the third (any button) and the fourth.
    void ctlSysTray_MouseUp(int button);
    void ctlSysTray_MouseDblClick(int button);
    // The desktop session ends (or the process is asked to terminate).
    void EndSession();
    // Ends the program at once (the connection dialog, after it stored a
    // working provider while the window was not shown).
    void EndProgram();

    int16_t isInHiddenMode = 0;
    int16_t IsAutoRiseLinkCard = 0;
    bool isQuitRequested() const { return m_isQuitRequested != 0; }
    // The start-up ended the program (second instance, no database).
    bool startupEnded() const { return m_startupEnded; }
    // The window has taken the road out (the process is ending).
    bool unloaded() const { return m_unloaded; }

    // Controls, in the order the window creates them.
    QLabel* MainStatusBarPanel1 = nullptr;
    QLabel* MainStatusBarPanel2 = nullptr;
    QToolButton* Butt_EXIT = nullptr;
    ImageList ImgListToolbar;
    QTimer TimerEventProcessor;
    QTimer TimerWatchOutlook;
    SysTray* ctlSysTray = nullptr;
    Splitter* VSplitter = nullptr;
    lvPwCtl* LV_LINKS = nullptr;
    TreeCtl* TV_FOLDERS = nullptr;
    ImageList ImgLstMenuIcons;
    QTimer TimerUnload;
    QToolBar* tbrMain = nullptr;
    // Receives other programs' messages at the endpoint of the window's
    // caption; holding that endpoint makes this the running instance.
    InterProc* InterProc1 = nullptr;
    // The shell watcher: renamed files and folders carry their links along.
    Orriswatch* QSpyActX = nullptr;
    void QSpyActX_ShellUpdated(int32_t EventID, const QString& DisplayName, const QString& Path,
                               const shellpath::ItemIdList& PIDL, const QString& DisplayName2,
                               const QString& Path2, const shellpath::ItemIdList& PIDL2);
    // Told once a session: past the watch limit renames are not followed.
    void QSpyActX_WatchLimitReached(const QString& warning);
    // The documents whose renames the watcher follows even through missed
    // changes: the links' files, read again after a catch-up and every few
    // minutes. The list is read a slice at a time, the window answering.
    void FollowLinkedFiles();
    // Where the watcher keeps the linked files' identities between runs.
    void keepFollowedIdentities();
    // Lets the read begin, at once or after a wait, and begins one asked for.
    void openFollowGate(int afterMs);
    // Writes the renames gathered from the watcher's events; also on the end.
    void FollowGatheredRenames();
    void renamesFollowed(const std::vector<RenameResult>& results, bool retried);
    // The new files' log rows waiting to be written, and the watched types.
    NewFileIntake& newFileIntake();

    // ---- Document intake ----
    // Every road of a document from outside ends here: the card of the
    // visible link with that path, else the card of a new document in the
    // watch folder, stored only when the card is confirmed. ActSource: 0
    // file manager, browser or another program, 1 shell watcher, 2 word
    // processor, 3 mail, 4 attachment. Returns 0.
    int32_t ResponceToDocPathInput(const Variant& path, bool StandAloneCard, int16_t ActSource = 0,
                                   std::shared_ptr<IOutlookMailItem> ActObject = {});
    int32_t AddLinkBySpy(const QString& path, bool ForceCard, int16_t ActSource);
    // A road that must not wait for the user (the file managers' items):
    // the document waits for its card, which comes once no card is open.
    // False when it was not taken; the user is told why.
    bool TakeDocPathInput(const QString& path, bool StandAloneCard, int16_t ActSource);
    // Tells the user, in one box for what is refused together, which
    // documents were not taken and why.
    void TellNotTaken(const QStringList& paths, const QString& why);
    // Events of the word processor holder: 1 card, 2 PDF print, 3 scanned image.
    // The document is the one the button's macro named; without one, the
    // word processor's active document.
    void oWordDocs_CustomWordButtonClicked(int16_t id, const QString& document = {});
    void oWordDocs_OpenDocListChanged();
    void oWordDocs_StatusChanged(const QString& text);
    // Events of the mail holder: its buttons on a mail window were pressed.
    void
    objOutlookHolder_MailItemBtnClick(const std::shared_ptr<IOutlookMailItem>& ActiveOlMailItem);
    void objOutlookHolder_MailAtchBtnClick(const std::shared_ptr<IOutlookMailItem>& oMailItem);
    // Another program's message: queued for the next tick.
    void InterProc1_DataReceived(int32_t SenderHandle, const QString& SenderCaption,
                                 int32_t LongData, const QString& StringData);
    void TimerEventProcessor_Timer();
    void TimerWatchOutlook_Timer();
    // Makes the mail holder and takes its events.
    void CreateOutlookHolder();
    const ShellMessageQueue& colShellMessages() const { return m_shellMessages; }
    // Documents waiting for the card that is open.
    std::size_t WaitingCardCount() const { return m_cardRequests.Count(); }

    QAction* MenuItem(const QString& name) const { return m_items.value(name); }
    QMenu* Menu(const QString& name) const { return m_menus.value(name); }
    // The toolbar entry of that key, or null.
    QAction* ToolbarButton(const QString& key) const;
    int ToolbarEntryCount() const;
    QString Panel1Text() const;
    QString FoldersMenuTag() const { return m_foldersTag; }
    void SetFoldersMenuTag(const QString& tag) { m_foldersTag = tag; }
    clsWord* oWordDocs() const { return m_word.get(); }
    clsOutlookHolder* objOutlookHolder() const { return m_outlook.get(); }

signals:
    // A menu command was asked for (menu, toolbar or tray).
    void MenuCommandRun(const QString& itemName);
    // The process is ending with this code.
    void ProcessEnding(int code);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // True when the windows a change of user would close may close.
    bool mayChangeUser();
    // The screen the window is laid out for, less the desktop's panels.
    QRect screenArea() const;
    // Keeps the window's size and place for the next start.
    void keepPlace();
    // Keeps the folder listed for the next start, written once the window is
    // idle or when the program ends, whichever is first.
    void keepFolder(int32_t folderId);
    void writeKeptFolder();
    void giveMenuBarMnemonics();
    bool bringModalForward();
    void createMenus();
    void createCommands();
    void runStartup();
    // The start-up's steps; each returns false when the start-up ends.
    bool startLanguage();
    bool startAlone();
    bool startIdentity();
    bool startDatabase();
    bool startRights();
    bool startLayout();
    bool startCardLists();
    bool startTextsAndPanes();
    bool startWatcher();
    bool startHelpers();
    void setPanel1(const QString& text);
    void loginAtStart();
    void showStatusForUser();
    void ShowTrayIcon();
    void LoadTraySettings();
    void popTrayMenu();
    void Mbt_Show_Click();
    void Mbt_Stop_Click();
    void Mbt_TraySearchDocuments_Click();
    void Tbt_AutoStart_Click();
    void Tbt_AutoCardRaise_Click();
    void Mbt_ShowLog_Click();
    void showManager(QWidget* manager);
    void TimerUnload_Timer();
    // The releases of the road out, then the end of the process.
    void unloadAndEnd();
    void endStartup();
    void ShowHelpFile();
    void bindPanes();
    void connectPanes();

    // Folder tree pane.
    Variant NodeFolderId(const NodePtr& Node);
    void SelectFolderNode(const NodePtr& Node, bool ForceReload);
    void InitWatchFolder();
    void AddChildFolder(const NodePtr& Node);
    void DeleteFolderNode(const NodePtr& Node);
    void ShowFolderCard();
    void SetWatchFolder();
    void EnableFolderCommands(const Variant& FolderId);
    // The commands of the Folders, Links, Options and Help menus (F_MAIN_menus.cpp).
    void addMenuCommands();
    // The File and Options menus' own commands (F_MAIN_filemenu.cpp).
    void addFileMenuCommands();
    void tellNotAvailable(const QString& itemName);
    void setWatchImages(const NodePtr& node, bool watch);
    // After a delete took the watch folder with it: the first top-level
    // folder, or none.
    void replaceDeletedWatchFolder();
    // Shows and selects every node whose test holds, in index order, and
    // lists its links when asked to.
    void goToNodes(const std::function<bool(const NodePtr&)>& test, bool loadLinks);

    // Scanning.
    void ScanToImagesBuffer();
    // Opens the folder's card when a scan entry finds no scan folder; none
    // for the root.
    std::function<void()> folderCardOffer(int32_t folder);
    void addScanCommands();
    QPointer<F_SCAN> m_scanWindow;
    QPointer<f_Scan2> m_scanBufferWindow;

    // Link list pane.
    int SelectedLinkCount();
    // The first selected link, or null after saying that one must be
    // chosen first.
    ListItem* chosenLink();
    // The desktop's Open With choice for a link's path; nothing for none.
    void openWith(const QString& path);
    // Where a row's link leads from this computer: the stored path, or
    // another computer's through its share, as every link command opens it.
    struct LinkPlace {
        QString stored;
        QString machine;
        QString target;
    };
    static LinkPlace placeOf(const ListItem* row);
    // The row under the last mouse press on the list, or none.
    ListItem* pressedRow();
    // The number of rows the list shows, in the status bar.
    void ShowLinkCount();
    void CollapseLinkPages();

    // Adding and opening links.
    bool addLinksThroughDialog(const Variant& headPage);
    // Links for many files in one batch: stored whole or not at all, with
    // progress and Cancel for a long one, and one message at the end.
    // Returns the number added.
    int addLinkBatch(const Variant& folderId, const QStringList& filePaths,
                     const Variant& headPage = Variant(), const QStringList& names = {});
    // Asks for the new place of a link whose target was at oldPath.
    void retargetLink(const Variant& linkId, const QString& oldPath);
    // Closing the window: into the tray, or, on a desktop without one,
    // minimised (said once), so that it can always be shown again.
    void hideToTray();
    // The folders read from the database onto the tree, root selected.
    void showLoadedTree();
    // Reads the folders for a refresh; false (said why) leaves the panes.
    bool readFoldersAgain();
    bool trayHostPresent() const;
    void tellNoTrayOnce();
    // The one object of the file managers' items, made on first use.
    void makeShellMenu();
    // Document intake.
    void connectIntake();
    void connectWatch();
    void ResponceToItemCreated(const QString& path, bool ForceCard, int16_t ActSource);
    void fillNewDocument(const QString& path, int16_t ActSource);
    // The message of a document that has no folder to go to.
    void tellNoWatchFolder();

    MainWindowServices m_services;
    QWidget* m_surface = nullptr;
    QHash<QString, QAction*> m_items;
    QHash<QString, QMenu*> m_menus;
    QHash<QString, std::function<void()>> m_commands;
    QString m_foldersTag;
    int16_t m_isQuitRequested = 0;
    bool m_visibleAfterLoad = true;
    bool m_startupEnded = false;
    bool m_sessionEnding = false;
    bool m_unloaded = false;
    bool m_noTrayTold = false;
    // A hidden start on a desktop without a tray starts minimised instead.
    bool m_startMinimised = false;
    // The window has been shown: its place is worth keeping.
    bool m_placeShown = false;
    // Fits the frame on the screen while the window manager may still be
    // framing a window just shown; a loaded desktop frames it late.
    QTimer m_frameSettle;
    // The folder to keep for the next start, not written yet (0: none).
    int32_t m_folderToKeep = 0;
    QTimer m_keepFolder;
    // A tray menu asked for while the program is still losing the focus.
    QTimer m_trayMenuWait;
    QElapsedTimer m_shownAt;
    // Held for the program's life: a second start on this home ends.
    std::unique_ptr<desktop::InstanceLock> m_instanceLock;
    std::unique_ptr<clsWord> m_word;
    std::unique_ptr<clsOutlookHolder> m_outlook;
    std::unique_ptr<IcShellMenu> m_shellMenu;
    // The options dialog's view of this window, made when it first opens.
    std::unique_ptr<IOptionsHost> m_optionsHost;
    // The open options twins go with the window whose view they hold.
    void unloadOptionsDialogs();
    // Shared: an open card keeps it while the window goes.
    std::shared_ptr<cLinkList> m_linkList;
    std::unique_ptr<cFoldTree> m_foldTree;
    std::unique_ptr<cRecent> m_recentDoc;
    std::unique_ptr<C_Clipboard> m_clipboard;
    std::unique_ptr<cDocLog> m_docLog;
    std::unique_ptr<NewFileIntake> m_newFileIntake;
    bool m_watchLimitTold = false;
    QTimer m_followTimer;
    QTimer m_renameFlush;
    std::vector<PathRename> m_renames;
    // Linked paths another file took, gathered with the renames.
    std::vector<QString> m_replaced;
    std::unique_ptr<RenameFollower> m_renameFollower;
    // Shut until the window first painted: the read waits behind it.
    bool m_followGateOpen = false;
    bool m_followAsked = false;
    ShellMessageQueue m_shellMessages;
    // Documents that came while a card was open, each shown in turn.
    CardRequestQueue m_cardRequests;
    // The document whose card an outside road showed last, and that card.
    QString m_cardDocument;
    QPointer<QWidget> m_cardOfDocument;
    // The card of the text direction in use.
    static Qt::LayoutDirection cardDirection();
    // The next waiting document gets its card once no card is open.
    void serveWaitingCard();
    // Queues a document for the card; false (the user told why) when the
    // queue is full.
    bool queueCardRequest(CardRequestQueue::Request request);
    // Serves the queue as soon as the window is free.
    QTimer m_cardServe;
    NotTakenNotice* m_notTaken = nullptr;
    // The last mouse press in the folder tree, in twips.
    float TreeMouseDownX = 0;
    float TreeMouseDownY = 0;
    // The node whose folder card is open (its key outlives index changes).
    QString m_folderCardKey;
    // The file dialog of an add that is waiting for it; one at a time, as
    // every add takes its choice from the same list.
    QPointer<F_FILE_DLG> m_fileDialog;
    // The folder tree pops the Folders menu up itself.
    bool m_treePopup = false;
    bool m_dragging = false;
    // Rows added or removed by any road (paste, drop, move, delete, refresh)
    // rewrite the count once the change is over.
};
