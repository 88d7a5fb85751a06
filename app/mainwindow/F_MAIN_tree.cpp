// The folder tree pane: loading, selecting, adding, renaming and deleting
// folders, the watch folder, and links dropped onto a folder.

#include "F_MAIN.h"

#include "MainWindowLog.h"
#include "MainWindowPlace.h"
#include "app/data/DatabaseSettings.h"
#include "app/docmodel/C_Clipboard.h"
#include "app/docmodel/FOLDER.h"
#include "app/docmodel/F_Folder.h"
#include "app/docmodel/T_FOLDER.h"
#include "app/docmodel/WatchFolder.h"
#include "app/docmodel/cFoldTree.h"
#include "app/docmodel/cLinkList.h"
#include "app/docmodel/lvPwCtl.h"
#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/RegistrySettings.h"
#include "app/foundation/ValueConversions.h"
#include "app/widgets/TreeCtl.h"
#include "platform/core/AppError.h"
#include "platform/core/SwallowedError.h"
#include "platform/ui/MsgBox.h"

#include <QCursor>
#include <QDate>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>

#include <algorithm>

namespace {

// The commands a folder node enables; the root allows Add Folder alone.
const char* const kFolderCommands[] = {"Mbt_Add_FOLDER", "Mbt_Add_LINK",     "Mbt_Edit_Name",
                                       "Mbt_Del_FOLDER", "Mbt_ShowFoldCard", "Mbt_SCAN_IMG",
                                       "Mbt_ScanBuffer", "Mbt_Sys_FOLDER"};

// Ids compare by value, so an empty id (the root) equals 0.
bool sameFolderId(const Variant& a, const Variant& b) {
    return NzDouble(a) == NzDouble(b);
}

// A database failure of a tree command: reported, nothing else changes.
void reportFailure(const AppError& e) {
    MsgBoxError(e, QString(), vbOKOnly);
}

} // namespace

Variant F_MAIN::NodeFolderId(const NodePtr& Node) {
    return O_FoldTree().NodeID(Node);
}

void F_MAIN::TV_FOLDERS_DefineTree() {
    TV_FOLDERS->SetImageList(&F_ACTIVEX::instance().ImgLst_32x32);
    TV_FOLDERS->SetStyle(7);
    TV_FOLDERS->SetBorderStyle(1);
    // The Edit Name command starts the edit; F2 and a click on the selected
    // node do too.
    TV_FOLDERS->SetLabelEdit(tvwAutomatic);
}

bool F_MAIN::TV_FOLDERS_LoadTree() {
    O_FoldTree().LoadTreeItemsColection();
    showLoadedTree();
    return true;
}

void F_MAIN::showLoadedTree() {
    cFoldTree& tree = O_FoldTree();
    tree.OrderMainRootNodesBySlashSearatedOrder();
    tree.LoadTreeItemsToTree(*TV_FOLDERS);
    if (TV_FOLDERS->Count() > 0) {
        const NodePtr root = TV_FOLDERS->Node(1);
        TV_FOLDERS->SetSelectedItem(root);
        root->EnsureVisible();
    }
    EnableFolderCommands(Variant::null());
    if (gWatchFolderFound == 0) {
        gWatchFolderId = 0;
        InitWatchFolder();
    }
}

void F_MAIN::TV_FOLDERS_Clear() {
    TV_FOLDERS->Clear();
}

void F_MAIN::setWatchImages(const NodePtr& node, bool watch) {
    node->SetImage(watch ? kWatchFolderImage : kFolderImage);
    node->SetSelectedImage(watch ? kWatchFolderOpenImage : kFolderOpenImage);
}

void F_MAIN::InitWatchFolder() {
    if (TV_FOLDERS->Count() <= 1)
        return;
    const NodePtr first = TV_FOLDERS->Node(2);
    gWatchFolderId = NodeFolderId(first).toInt();
    setWatchImages(first, true);
    gWatchFolderNodeIndex = Variant(int32_t(first->Index()));
    DatabaseSettings::SetFolder(DatabaseSettings::kWatchFolder, gWatchFolderId);
}

void F_MAIN::replaceDeletedWatchFolder() {
    if (TV_FOLDERS->Count() > 1) {
        InitWatchFolder();
        return;
    }
    gWatchFolderId = 0;
    gWatchFolderNodeIndex = Variant();
    DatabaseSettings::SetFolder(DatabaseSettings::kWatchFolder, 0);
}

void F_MAIN::EnableFolderCommands(const Variant& FolderId) {
    const bool hasId = HasValue(FolderId);
    const bool folder = hasId && FolderId.toDouble() != 0;
    for (const char* name : kFolderCommands) {
        const bool addFolder = qstrcmp(name, "Mbt_Add_FOLDER") == 0;
        MenuItem(QString::fromLatin1(name))->setEnabled(hasId ? folder : addFolder);
    }
}

void F_MAIN::SelectFolderNode(const NodePtr& Node, bool ForceReload) {
    if (!Node)
        return;
    cFoldTree& tree = O_FoldTree();
    cLinkList& links = O_LinkList();
    if (tree.IsValidLastNode() && Node->IsValid() && tree.LastNode->Index() == Node->Index() &&
        !ForceReload)
        return;
    const Variant id = NodeFolderId(TV_FOLDERS->SelectedItem());
    EnableFolderCommands(id);
    // A check still running for the list that goes ends at its next row.
    links.StopLinkCheck = !links.FinishLinkCheck;
    tree.LastNode = Node;
    // The count and the check wait for the last row of a big folder.
    MainStatusBarPanel2->clear();
    links.LoadListByFolder(id, ForceReload, [this] {
        O_LinkList().CheckMarkLinkExistance();
        ShowLinkCount();
    });
    // Kept for the next start; the settings file is written a moment later,
    // not while the folder's rows come in. A small folder's check pumps
    // events: a folder chosen meanwhile is the one kept.
    if (HasValue(id) && tree.LastNode == Node)
        keepFolder(id.toInt());
}

void F_MAIN::ShowLinkCount() {
    MainStatusBarPanel2->setText(QStringLiteral("Current folder contains %1 document cards")
                                     .arg(LV_LINKS->ListItems().Count()));
}

void F_MAIN::goToNodes(const std::function<bool(const NodePtr&)>& test, bool loadLinks) {
    // A selection pumps events, so the tree may change under the walk: walk
    // a copy and skip the nodes that went.
    std::vector<NodePtr> nodes;
    for (int i = 1; i <= TV_FOLDERS->Count(); ++i)
        nodes.push_back(TV_FOLDERS->Node(i));
    for (const NodePtr& node : nodes) {
        if (!node->IsValid() || !test(node))
            continue;
        node->EnsureVisible();
        TV_FOLDERS->SetSelectedItem(node);
        if (loadLinks)
            SelectFolderNode(node, false);
    }
}

// ---- Mouse and keys ---------------------------------------------------------------

void F_MAIN::TV_FOLDERS_MouseDown(int, int, double x, double y) {
    TreeMouseDownX = static_cast<float>(x);
    TreeMouseDownY = static_cast<float>(y);
    O_LinkList().StopLinkCheck = true;
    TV_FOLDERS->SetDropHighlight(nullptr);
}

void F_MAIN::TV_FOLDERS_MouseUp(int button, int, double x, double y) {
    if (button != 1 && button != 2)
        return;
    const NodePtr node = TV_FOLDERS->HitTest(x, y);
    if (!node)
        return;
    if (button == 2)
        m_foldersTag = QStringLiteral("PoppMenu");
    TV_FOLDERS->SetSelectedItem(node);
    SelectFolderNode(node, false);
    if (button == 2) {
        m_treePopup = true;
        Menu(QStringLiteral("Mnu_FOLDERS"))->popup(QCursor::pos());
        m_treePopup = false;
    }
}

void F_MAIN::TV_FOLDERS_KeySelect(const NodePtr& node) {
    // A selection moved by the keyboard lists its folder as a click does.
    O_LinkList().StopLinkCheck = true;
    SelectFolderNode(node, false);
}

void F_MAIN::TV_FOLDERS_Collapse(const NodePtr& node) {
    SelectFolderNode(node, false);
}

void F_MAIN::TV_FOLDERS_KeyDown(int* keyCode, int shift) {
    // Delete removes the selected folder as its menu item does, with the
    // same question; the root offers nothing to delete.
    if (*keyCode != 46 || shift != 0)
        return;
    *keyCode = 0;
    if (MenuItem(QStringLiteral("Mbt_Del_FOLDER"))->isEnabled())
        RunMenuCommand(QStringLiteral("Mbt_Del_FOLDER"));
}

void F_MAIN::TV_FOLDERS_KeyPress(int* keyAscii) {
    // Ctrl+V pastes files; a key the tree cannot serve is ignored, whatever fails.
    try {
        if (*keyAscii == 22 && O_Clipboard().CountWinClipboard(winId()) > 0)
            RunMenuCommand(QStringLiteral("Mbt_LinkPaste"));
    } catch (const AppError&) {
        noteSwallowed(lcMainWindow);
    }
}

// ---- Adding, renaming, deleting ------------------------------------------------------

void F_MAIN::AddChildFolder(const NodePtr& Node) {
    FOLDER folder;
    folder.FATHER_ID = NodeFolderId(Node);
    folder.DATE_OPEN = Variant(QDate::currentDate());
    folder.FOLDER_NAME = QStringLiteral("New Folder");
    if (HasValue(folder.FATHER_ID) && folder.FATHER_ID.toDouble() == 0)
        return;
    try {
        const int32_t id = InsertFolderRecord(folder);
        if (id == 0)
            return;
        const QString parent = HasValue(folder.FATHER_ID) ? Node->Key() : kFolderRootKey;
        const NodePtr added =
            TV_FOLDERS->Add(parent, tvwChild, FolderNodeKey(id), NzString(folder.FOLDER_NAME),
                            kFolderImage, kFolderOpenImage);
        added->EnsureVisible();
        // The new folder is the one to name: selected, its name open for typing.
        TV_FOLDERS->SetSelectedItem(added);
        SelectFolderNode(added, true);
        TV_FOLDERS->StartLabelEdit();
    } catch (const AppError& e) {
        reportFailure(e);
    }
}

void F_MAIN::TV_FOLDERS_BeforeLabelEdit(int* cancel) {
    if (ToDbValue(NodeFolderId(TV_FOLDERS->SelectedItem()), false).toDouble() < 1)
        *cancel = 1;
}

void F_MAIN::TV_FOLDERS_AfterLabelEdit(int* cancel, QString* newString) {
    FOLDER folder;
    folder.FOLDER_ID = NodeFolderId(TV_FOLDERS->SelectedItem());
    folder.FOLDER_NAME = *newString;
    if (ToDbValue(folder.FOLDER_ID, false).toDouble() < 1 || !UpdateName(folder)) {
        *cancel = 1;
        return;
    }
    LV_LINKS_Clear();
    TV_FOLDERS_LoadTree();
    Tree_GoToFolderByID(folder.FOLDER_ID);
}

void F_MAIN::DeleteFolderNode(const NodePtr& Node) {
    if (!Node)
        return;
    const Variant id = NodeFolderId(Node);
    if (sameFolderId(id, Variant(gWatchFolderId))) {
        MsgBox(QStringLiteral("System watching folder can't be deleted"), vbExclamation);
        return;
    }
    try {
        cFoldTree& tree = O_FoldTree();
        tree.ArrSubfoldersFill(Node);
        std::vector<int32_t> branch;
        tree.ArrSubfoldersCopy(branch);
        const Variant foreign = O_LinkList().IsExistNotBelongLink(branch);
        if (!HasValue(foreign) || foreign.toBool()) {
            MsgBox(QStringLiteral("Folder Have Links of other machine, can't delete"), vbOKOnly);
            return;
        }
        if (!tree.Del(id, true, Node->Text()))
            return;
        TV_FOLDERS->Remove(Node);
        // New documents are filed into the watch folder: it must not name a
        // folder that is gone.
        if (std::find(branch.begin(), branch.end(), gWatchFolderId) != branch.end())
            replaceDeletedWatchFolder();
    } catch (const AppError& e) {
        reportFailure(e);
        return;
    }
    if (const NodePtr selected = TV_FOLDERS->SelectedItem())
        SelectFolderNode(selected, false);
}

// ---- Folder card and watch folder -------------------------------------------------

void F_MAIN::ShowFolderCard() {
    const NodePtr selected = TV_FOLDERS->SelectedItem();
    if (!selected)
        return;
    FOLDER folder;
    folder.FOLDER_ID = NodeFolderId(selected);
    folder.NodeIndx = Variant(int32_t(selected->Index()));
    F_Folder* card = nullptr;
    if (gUiDirection == 2)
        card = &F_FolderLeft();
    else if (gUiDirection == 1)
        card = &F_FolderRight();
    if (!card)
        return;
    m_folderCardKey = selected->Key();
    const auto forget = qScopeGuard([this] { m_folderCardKey.clear(); });
    card->Set_O_FOLDER(folder);
    card->exec();
}

void F_MAIN::TV_FOLDERS_NodeUpdate(int NodeIndx, const QString&) {
    // The card's folder is found by its key: indexes move when nodes go.
    // A folder whose node went while the card was open is not looked for by
    // its index: that would be another folder now.
    NodePtr node;
    if (!m_folderCardKey.isEmpty()) {
        node = TV_FOLDERS->Find(m_folderCardKey);
        if (!node)
            return;
    }
    try {
        if (!node)
            node = TV_FOLDERS->Node(NodeIndx);
        const Variant id = ToDbValue(NodeFolderId(node), false);
        if (id.toDouble() < 1)
            return;
        LV_LINKS_Clear();
        TV_FOLDERS_LoadTree();
        Tree_GoToFolderByID(id);
    } catch (const AppError& e) {
        MsgBoxError(e, QString(), vbOKOnly);
    }
}

void F_MAIN::SetWatchFolder() {
    NodePtr target;
    if (m_foldersTag == QLatin1String("MainMenu"))
        target = TV_FOLDERS->SelectedItem();
    else if (m_foldersTag == QLatin1String("PoppMenu"))
        target = TV_FOLDERS->HitTest(TreeMouseDownX, TreeMouseDownY);
    if (!target)
        return;
    const Variant id = NodeFolderId(target);
    if (!DatabaseSettings::SetFolder(DatabaseSettings::kWatchFolder, id.toInt()))
        return;
    if (gWatchFolderId != 0) {
        if (const NodePtr previous = TV_FOLDERS->Find(FolderNodeKey(gWatchFolderId)))
            setWatchImages(previous, false);
    }
    setWatchImages(target, true);
    gWatchFolderNodeIndex = Variant(int32_t(target->Index()));
    gWatchFolderId = id.toInt();
}

// ---- Links dropped on a folder ----------------------------------------------------

void F_MAIN::TV_FOLDERS_DragOver(QObject*, double x, double y, int state) {
    TV_FOLDERS->SetDropHighlight(state == tvDragLeave ? NodePtr() : TV_FOLDERS->HitTest(x, y));
}

void F_MAIN::TV_FOLDERS_DragDrop(QObject* source, double, double) {
    const NodePtr target = TV_FOLDERS->DropHighlight();
    if (!target || target == TV_FOLDERS->SelectedItem())
        return;
    if (!source || source->objectName() != QLatin1String("LV_LINKS"))
        return;
    try {
        O_LinkList().MoveSelectedToFolderUseSql(NodeFolderId(target));
    } catch (const AppError& e) {
        reportFailure(e);
        return;
    }
    TV_FOLDERS->SetDropHighlight(nullptr);
}

// ---- Going to a folder --------------------------------------------------------------

void F_MAIN::Tree_GoToFolderByID(const Variant& FolderId) {
    if (!HasValue(FolderId))
        return;
    goToNodes([&](const NodePtr& node) { return sameFolderId(NodeFolderId(node), FolderId); },
              true);
}

void F_MAIN::Tree_GoToFolderByName(const QString& Name) {
    goToNodes([&](const NodePtr& node) { return node->Text() == Name; }, true);
}

void F_MAIN::FoldTree_GoToFolder(const QString& Name) {
    goToNodes([&](const NodePtr& node) { return node->Text() == Name; }, false);
}

bool F_MAIN::readFoldersAgain() {
    cFoldTree& tree = O_FoldTree();
    if (tree.LoadTreeItemsColection())
        return true;
    // The tree and the list stay as they are; a database out of reach was
    // named by its connection already.
    if (!tree.LoadFailure().isEmpty())
        MsgBox(QStringLiteral("The folders could not be read again, so the tree is left as it "
                              "was: ") +
                   tree.LoadFailure(),
               vbExclamation);
    return false;
}

void F_MAIN::ReloadFolderTree() {
    if (!readFoldersAgain())
        return;
    LV_LINKS_Clear();
    TV_FOLDERS_Clear();
    showLoadedTree();
}

void F_MAIN::RefreshFolderTree() {
    if (!readFoldersAgain())
        return;
    cFoldTree& tree = O_FoldTree();
    tree.OrderMainRootNodesBySlashSearatedOrder();
    tree.RefreshTreeItems(*TV_FOLDERS);
}
