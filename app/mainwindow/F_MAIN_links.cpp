// Adding links (file dialog, drop, paste) and opening them.

#include "F_MAIN.h"

#include "app/cards/cDocLog.h"
#include "app/docmodel/C_Clipboard.h"
#include "app/docmodel/F_FILE_DLG.h"
#include "app/docmodel/LINK.h"
#include "app/docmodel/T_LINK.h"
#include "app/docmodel/cFoldTree.h"
#include "app/docmodel/cLinkList.h"
#include "app/docmodel/cRecent.h"
#include "app/docmodel/lvPwCtl.h"
#include "app/foundation/EventWait.h"
#include "app/foundation/FormHelpers.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/ShellRoutines.h"
#include "app/foundation/SystemHelpers.h"
#include "app/foundation/ValueConversions.h"
#include "app/users/CurrentUser.h"
#include "app/widgets/ListItem.h"
#include "app/widgets/TreeCtl.h"
#include "platform/core/AppError.h"
#include "platform/core/FileNames.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"

#include <QDate>
#include <QMimeData>
#include <QPointer>
#include <QProgressDialog>
#include <QUrl>

namespace {

// A batch longer than this shows its progress.
constexpr size_t kLinkBatchProgressFrom = 200;

bool isFolderId(const Variant& id) {
    return HasValue(id) && !IsBlankString(id);
}

} // namespace

int F_MAIN::addLinkBatch(const Variant& folderId, const QStringList& filePaths,
                         const Variant& headPage, const QStringList& names) {
    if (filePaths.isEmpty())
        return 0;
    std::vector<NewLinkFile> files;
    files.reserve(size_t(filePaths.size()));
    for (qsizetype i = 0; i < filePaths.size(); ++i) {
        NewLinkFile file;
        file.problem = LinkPathProblem(filePaths[i]);
        file.path = filePaths[i];
        if (file.problem.isEmpty() && IsShortcutFile(Variant(file.path)))
            file.path = ResolveShortcutPath(file.path);
        const QString given = i < names.size() ? names[i] : QString();
        // A file's name may hide characters that turn how it reads.
        file.name = filenames::DropFormatCharacters(
            given.isEmpty() ? NzString(GetFileBaseName(Variant(file.path))) : given);
        files.push_back(std::move(file));
    }
    cLinkList& links = O_LinkList();
    links.ClearFields();
    links.FOLDER_ID = folderId;
    if (HasValue(headPage))
        links.HeadPage = headPage;
    links.DATE_OPEN = Variant(QDate::currentDate());
    links.User = Variant(gUserName);
    links.SysUser = gWindowsUserName;
    links.MACHINE = GetMachineName();
    links.IsShared = Variant(int16_t(0));

    // A long batch keeps the window painting and can be given up.
    std::unique_ptr<QProgressDialog> progress;
    std::function<bool(int)> onProgress;
    if (files.size() > kLinkBatchProgressFrom) {
        progress = std::make_unique<QProgressDialog>(
            QStringLiteral("Adding %1 links...").arg(files.size()), QStringLiteral("Cancel"), 0,
            static_cast<int>(files.size()), this);
        progress->setObjectName(QStringLiteral("LinkBatchProgress"));
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(0);
        progress->setAutoReset(false);
        progress->setAutoClose(false);
        onProgress = [&progress](int handled) {
            progress->setValue(handled);
            return !progress->wasCanceled();
        };
    }
    const LinkBatchReport report = links.AddLinks(files, onProgress);
    progress.reset();
    if (const QString message = report.message(); !message.isEmpty())
        MsgBox(message, report.failed() ? vbCritical : vbExclamation);
    return report.added;
}

// ---- The file dialog ------------------------------------------------------------------

bool F_MAIN::AddLinkManual() {
    return addLinksThroughDialog(Variant());
}

bool F_MAIN::AddDocLinkPageManual(const Variant& HeadPage) {
    return addLinksThroughDialog(HeadPage);
}

bool F_MAIN::addLinksThroughDialog(const Variant& headPage) {
    const NodePtr node = TV_FOLDERS->SelectedItem();
    const Variant folder = node ? NodeFolderId(node) : Variant();
    if (!isFolderId(folder)) {
        MsgBox(LangText(27), vbExclamation);
        return false;
    }
    if (m_fileDialog && !IsUnloaded(m_fileDialog)) {
        m_fileDialog->raise();
        m_fileDialog->activateWindow();
        return false;
    }
    bool added = false;
    try {
        QPointer<F_FILE_DLG> dialog = new F_FILE_DLG(this);
        m_fileDialog = dialog;
        dialog->LinkHandAddedName = &LinkHandAddedName;
        // It holds the main window: the folder it was opened for stays the
        // one shown while files are chosen for it.
        dialog->setWindowModality(Qt::WindowModal);
        dialog->show();
        RunEventsUntil([&] { return !dialog || dialog->STATUS != 0 || m_unloaded; });
        const int16_t status = dialog ? dialog->STATUS : int16_t(2);
        if (dialog)
            UnloadForm(dialog);
        LinkHandAddedName.clear();
        if (status != 1)
            return false;
        // The folder may have been deleted while the dialog was open; links
        // filed there would never be listed again.
        const NodePtr target = TV_FOLDERS->Find(FolderNodeKey(folder.toInt()));
        if (!target) {
            MsgBox(LangText(27), vbExclamation);
            return false;
        }
        // The new rows go to the list of the folder they are stored in.
        if (TV_FOLDERS->SelectedItem() != target) {
            TV_FOLDERS->SetSelectedItem(target);
            SelectFolderNode(target, false);
        }
        // The batch may change the shared list; keep the choice.
        QStringList chosen;
        for (size_t i = 1; i < gSelectedFiles.size(); ++i)
            chosen << gSelectedFiles[i];
        added = addLinkBatch(folder, chosen, headPage) > 0;
    } catch (const AppError& e) {
        MsgBoxError(e, QStringLiteral("Error in the main form "), vbOKOnly);
    }
    return added;
}

// ---- Drop -------------------------------------------------------------------------------

void F_MAIN::LV_LINKS_OLEDragDrop(const QMimeData* data, int32_t*, int16_t, int16_t, float, float) {
    const Variant folder = O_FoldTree().SelectedFoldID();
    if (!TV_FOLDERS->SelectedItem() || !isFolderId(folder)) {
        MsgBox(LangText(27), vbExclamation);
        return;
    }
    QStringList files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    try {
        addLinkBatch(folder, files);
    } catch (const AppError& e) {
        MsgBoxError(e, QString(), vbExclamation);
    }
}

// ---- Paste ------------------------------------------------------------------------------

void F_MAIN::LV_LINKS_Paste() {
    C_Clipboard& clipboard = O_Clipboard();
    if (clipboard.CountWinClipboard(winId()) == 0)
        return;
    // Links copied from a folder are not pasted back into it. Once anything
    // else was copied, the clipboard counts as never copied to by the program.
    const Variant folder = O_FoldTree().SelectedFoldID();
    const int32_t source = clipboard.HoldsOwnCopy() ? CopySourceFolderId : 0;
    if (NzDouble(folder) == source)
        return;
    clipboard.LoadClipboardItems(winId());
    const int count = static_cast<int>(clipboard.ClipbItems.size());
    QStringList paths;
    QStringList names;
    for (int i = 1; i <= count; ++i) {
        paths << clipboard.ClipbItemPath(i);
        names << clipboard.ClipbItemName(i);
    }
    addLinkBatch(folder, paths, Variant(), names);
}

// ---- Opening ------------------------------------------------------------------------------

F_MAIN::LinkPlace F_MAIN::placeOf(const ListItem* row) {
    if (!row)
        return {};
    // A list of its own: the shared current record and an open card stay.
    cLinkList single;
    single.LoadLink(ListItemKeyToId(row->Key()));
    LinkPlace place{NzString(single.path), NzString(single.MACHINE), {}};
    place.target = ToNetworkPath(place.stored, place.machine);
    return place;
}

bool F_MAIN::Open_LINK(ListItem* row, QString& verb) {
    const Variant id = ListItemKeyToId(row ? row->Key() : QString());
    const LinkPlace place = placeOf(row);
    const QString& stored = place.stored;
    const QString& machine = place.machine;
    const QString& network = place.target;
    O_RecentDoc().AddEvent(Variant(network));
    if (FileExists(network)) {
        cDocLog& log = O_DocLog();
        log.path = network;
        log.DATE_ID = Variant::now();
        log.User = NzString(gWindowsUserName);
        log.MACHINE = NzString(gComputerName);
        log.Add();
    }
    if (stored.isEmpty())
        return false;
    if (OpenDocument(stored, verb, false, machine) != 0)
        return true;
    retargetLink(id, network);
    return false;
}

void F_MAIN::retargetLink(const Variant& linkId, const QString& oldPath) {
    // Where the file was, or the nearest folder of it still there: the user
    // looks for it from there.
    const QString chosen = NzString(
        ShowOpenFileDialog(QStringLiteral("No Target Found ,Set New Location for the link"),
                           NearestExistingFolder(oldPath)));
    if (chosen.isEmpty())
        return;
    LINK link;
    link.LINK_ID = linkId;
    link.path = Variant(chosen);
    // A row deleted meanwhile stores nothing; its list row keeps its text.
    if (!UpdateLinkPath(link))
        return;
    // Found again by key: the list may have been reloaded while the dialog was open.
    ListItem* row = LV_LINKS->ListItems().Find(QStringLiteral("L") + NzString(linkId));
    if (!row)
        return;
    const QString path = NzString(link.path);
    row->setText(NzString(link.Name));
    row->setSubItems(2, path);
    row->setSmallIcon(Variant(FileExists(path) ? QStringLiteral("Link") : QStringLiteral("STOP")));
}

void F_MAIN::LV_LINKS_DblClick(ListItem* row, int32_t) {
    const cLinkList& links = O_LinkList();
    ListItem* hit = LV_LINKS->HitTest(links.MsDnX, links.MsDnY);
    if (!hit)
        return;
    // A double click on a link's number shows its card; elsewhere it opens it.
    const ListViewCtl& inner = LV_LINKS->lvObj();
    const int x = ui::PixelsFromTwips(links.MsDnX) - inner.viewport()->x();
    if (inner.columnAt(x) == links.lvClm_NO) {
        ShowLinkCardOfItem(hit);
        return;
    }
    QString verb = QStringLiteral("open");
    Open_LINK(row, verb);
}

void F_MAIN::LV_LINKS_RunLink() {
    const cLinkList& links = O_LinkList();
    if (ListItem* row = LV_LINKS->HitTest(links.MsDnX, links.MsDnY)) {
        QString verb = QStringLiteral("open");
        Open_LINK(row, verb);
    }
}

// ---- Cards and rows ------------------------------------------------------------------------

void F_MAIN::ShowLinkCardOfItem(ListItem* row) {
    if (row)
        O_LinkList().ShowLvItemCard(row, this);
}

void F_MAIN::ShowCkickedLinkCard() {
    const cLinkList& links = O_LinkList();
    ShowLinkCardOfItem(LV_LINKS->HitTest(links.MsDnX, links.MsDnY));
}

// ---- Rows ------------------------------------------------------------------------------

void F_MAIN::LV_LINKS_ItemUpdate(const LINK& link) {
    ListItem* row = LV_LINKS->ListItems().Item(link.ItmIndx);
    const QString path = NzString(link.path);
    cLinkList::fillRow(row, link.Name, link.path, link.DATE_OPEN, link.User, link.MACHINE);
    row->setSubItems(1, cLinkList::NumberText(link.No));
    row->setSmallIcon(Variant(FileExists(path) ? QStringLiteral("Link") : QStringLiteral("STOP")));
}
