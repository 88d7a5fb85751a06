/*
 * Folder rows are read into a flat list of items, put into the folder order, indexed by parent id
 * and then walked recursively to add nodes under a fixed root. A second flat array, filled from a
 * tree or from the store, feeds copies into other trees through an index of its own. Items have to
 * be loaded and ordered before a fill, because siblings appear in list order. Both indexes hold
 * positions, so they are dropped when their list is replaced or reordered. Node ids are read back
 * from node keys, and load and fill errors end up as text in ReturnErrStr.
 */
#include "cFoldTree.h"

#include "DbIds.h"
#include "FolderBranchDelete.h"
#include "FolderOrder.h"
#include "FolderTreeStore.h"
#include "WatchFolder.h"

#include "DocModelLog.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/RegistrySettings.h"
#include "app/foundation/ValueConversions.h"
#include "app/users/UserRights.h"
#include "app/widgets/TreeCtl.h"
#include "platform/core/AppError.h"
#include "platform/core/SwallowedError.h"
#include "platform/ui/BackgroundWork.h"
#include "platform/ui/MsgBox.h"

namespace {

// A father id of 12 gives "N12", the key under which FolderNodeKey(12) put that folder's node, so
// a child can name its parent without holding the node.
QString parentKey(const Variant& fatherId) {
    return QStringLiteral("N") + NzString(fatherId);
}

// A node id (empty for the root) against a folder id, as the ids compare
// when an empty value stands for 0.
bool sameId(const Variant& nodeId, const Variant& folderId) {
    const double a = nodeId.isEmpty() ? 0.0 : nodeId.toDouble();
    if (folderId.isEmpty())
        return a == 0.0;
    // Null and text that is no number match no node, not even the root; they have to be sorted out
    // before the conversion below.
    if (folderId.isNull() || !folderId.isNumeric())
        return false;
    return a == folderId.toDouble();
}

// Adds a node and gives back none when the tree refuses it.
NodePtr tryAddNode(TreeCtl& tree, const QString& relative, int relationship, const QString& key,
                   const QString& text, const QString& image, const QString& selectedImage) {
    // A refresh usually meets a tree that already has its root, so a refused key is an expected
    // answer here and is only noted.
    try {
        return tree.Add(relative, relationship, key, text, image, selectedImage);
    } catch (const AppError&) {
        noteSwallowed(lcDocModel);
        return {};
    }
}

// Renames the node with that key; none when there is no such node.
NodePtr tryRenameNode(TreeCtl& tree, const QString& key, const QString& text) {
    // A missing node and an error during the search or the rename both come back as none, so the
    // caller has one case to test.
    try {
        NodePtr node = tree.Find(key);
        if (node)
            node->SetText(text);
        return node;
    } catch (const AppError&) {
        noteSwallowed(lcDocModel);
        return {};
    }
}

// Nodes count from 1, and the first one is the root in a tree filled here. The node is used
// without a test, so the tree must hold at least one.
void selectFirstNode(TreeCtl& tree) {
    NodePtr first = tree.Node(1);
    tree.SetSelectedItem(first);
    first->EnsureVisible();
}

// Upper-casing comes before the split into parts, so "abc" and "ABC" get equal keys and keep no
// order between them.
FolderOrderKey orderKey(const QString& name, const cFoldTree& tree) {
    return FolderOrderKey(name.toUpper(), tree.slashSeparator1, tree.slashSeparator2,
                          tree.slashSeparator3);
}

} // namespace

QString FolderNodeKey(int32_t folderId) {
    return QStringLiteral("N") + QString::number(folderId);
}

// The separators are read once, when the object is made. A later change of the setting reaches
// this object only when the three fields are assigned.
cFoldTree::cFoldTree()
    : slashSeparator1(RegGetFolderOrderSeparator(1)),
      slashSeparator2(RegGetFolderOrderSeparator(2)),
      slashSeparator3(RegGetFolderOrderSeparator(3)) {}

cFoldTree::~cFoldTree() = default;

// Keeps what earlier steps reported, so several failures of one run can stand in the text
// together.
void cFoldTree::appendError(long number, const QString& description) {
    ReturnErrStr += description + QStringLiteral(" Error Number ") + QString::number(number);
}

// Drops earlier texts: after this call only the latest failure can be read.
void cFoldTree::replaceError(long number, const QString& description) {
    ReturnErrStr = description + QStringLiteral(" Error Number ") + QString::number(number);
}

// ---- loading and ordering ----

bool cFoldTree::LoadTreeItemsColection() {
    m_loadFailure.clear();
    try {
        // Read whole before the items are replaced: a failed read keeps them.
        std::vector<std::shared_ptr<clsTreeNode>> items;
        // Node keys are built from the ids, so an id may occur only once. A second one throws into
        // the catch below, which fails the load and leaves the former items in place.
        QSet<int32_t> ids;
        for (const FolderRow& row : FolderTreeStore::Folders()) {
            if (ids.contains(row.id))
                throw AppError(457, QStringLiteral("This key is already associated with an "
                                                   "element of this collection"));
            ids.insert(row.id);
            auto item = std::make_shared<clsTreeNode>();
            item->fatherId = row.fatherId;
            item->setFolderId(row.id);
            item->NodeName = row.name;
            items.push_back(std::move(item));
        }
        // The child index holds positions in the old list, so it has to go together with it; the
        // next fill builds it again.
        m_items = std::move(items);
        m_children.clear();
        return true;
    } catch (const AppError& e) {
        appendError(e.Number(), e.Description());
        // ReturnErrStr gets the text in either case. An error that merely follows an earlier
        // failure leaves LoadFailure empty, so the user is not told twice.
        if (!e.FollowsFailure())
            m_loadFailure = e.Description();
        return false;
    }
}

int16_t cFoldTree::CompareSlashItems(const QString& a, const QString& targ) const {
    const FolderOrderKey left(a, slashSeparator1, slashSeparator2, slashSeparator3);
    const FolderOrderKey right(targ, slashSeparator1, slashSeparator2, slashSeparator3);
    return static_cast<int16_t>(left.compare(right));
}

int32_t cFoldTree::GetMinSlashItemIdxAllTree() const {
    std::vector<FolderOrderKey> keys;
    std::vector<int> all;
    keys.reserve(m_items.size());
    for (const auto& item : m_items) {
        all.push_back(int(keys.size()));
        keys.push_back(orderKey(NzString(item->NodeName), *this));
    }
    // Every item is a candidate. Adding 1 turns a position from 0 into one from 1, and the -1 for
    // an empty list into 0.
    return FolderOrderMinimum(keys, all) + 1;
}

// Sorts the whole flat list, not just the top folders. Since children are later gathered in list
// order, this one pass orders the siblings on each level.
void cFoldTree::OrderMainRootNodesBySlashSearatedOrder() {
    std::vector<FolderOrderKey> keys;
    keys.reserve(m_items.size());
    for (const auto& item : m_items)
        keys.push_back(orderKey(NzString(item->NodeName), *this));
    std::vector<std::shared_ptr<clsTreeNode>> ordered;
    ordered.reserve(m_items.size());
    // The sequence holds positions in the unsorted list: 2, 0, 1 puts the third item first. It has
    // to name each position once, or items would be lost or doubled.
    for (int pos : FolderOrderSequence(keys))
        ordered.push_back(m_items[size_t(pos)]);
    m_items = std::move(ordered);
    m_children.clear();
}

// Parent ids are held as doubles, so an id compares by value whatever number type its Variant
// holds. Rising positions keep siblings in list order. fillTree finds the top folders by a walk of
// its own instead of through this index.
void cFoldTree::indexChildren() {
    m_children.clear();
    for (size_t i = 0; i < m_items.size(); ++i) {
        const Variant& father = m_items[i]->fatherId;
        // Only a number (or an empty value, read as 0) can name a parent node.
        if (father.isEmpty() || father.isNumeric())
            m_children[father.toDouble()].push_back(i);
    }
}

// ---- filling a tree ----

NodePtr cFoldTree::addFolderNode(TreeCtl& tree, const QString& parent, const clsTreeNode& item,
                                 bool mainTree) {
    // Only the main window's tree marks the watch folder; any other tree would overwrite the
    // globals with an index that means nothing there.
    const bool watch = mainTree && item.FolderId() == gWatchFolderId;
    NodePtr node = tree.Add(parent, tvwChild, FolderNodeKey(item.FolderId()),
                            NzString(item.NodeName), watch ? kWatchFolderImage : kFolderImage,
                            watch ? kWatchFolderOpenImage : kFolderOpenImage);
    if (watch) {
        // Set only after the add succeeded, so a refresh whose add is refused leaves the index and
        // the flag from the earlier fill.
        gWatchFolderNodeIndex = Variant(int32_t(node->Index()));
        gWatchFolderFound = vbTrue;
    }
    return node;
}

bool cFoldTree::LoadTreeItemsToTree(TreeCtl& Tree) {
    Tree.Clear();
    try {
        // The root must come first, because the top folders name its key as their parent.
        Tree.Add(QString(), tvwLast, kFolderRootKey, kFolderRootText,
                 QStringLiteral("Tallybook32"));
        fillTree(Tree, FillKind::Load);
        return true;
    } catch (const AppError& e) {
        replaceError(e.Number(), e.Description());
        return false;
    }
}

// Fills the branch below a node that is already in the tree. The index is rebuilt here, so a
// direct call does not depend on an earlier fill.
void cFoldTree::LoadTreeItemChilds(const NodePtr& NodRoot, TreeCtl& Tree) {
    indexChildren();
    QSet<int32_t> seen;
    fillChildren(NodRoot, Tree, FillKind::Load, seen);
}

bool cFoldTree::RefreshTreeItems(TreeCtl& Tree) {
    // When the root is already there the add gives none and its picture stays; only a root added
    // now gets one. The tree is not cleared, so the nodes in it are kept, including those whose
    // folder is no longer among the items.
    if (NodePtr root = tryAddNode(Tree, QString(), tvwLast, kFolderRootKey, kFolderRootText,
                                  QString(), QString()))
        root->SetImage(QStringLiteral("DOC_DB"));
    try {
        fillTree(Tree, FillKind::Refresh);
        return true;
    } catch (const AppError& e) {
        replaceError(e.Number(), e.Description());
        return false;
    }
}

// The same walk as LoadTreeItemChilds, except that a folder already in the tree is renamed and its
// branch still walked, where a load would stop at the refused key.
void cFoldTree::RefreshTreeItemChilds(const NodePtr& NodRoot, TreeCtl& Tree) {
    indexChildren();
    QSet<int32_t> seen;
    fillChildren(NodRoot, Tree, FillKind::Refresh, seen);
}

// One set of seen ids serves the whole fill. The walk starts at folders without a parent, so a
// folder is reached only through a chain of parents among the items: 5 under 6 and 6 under 5 get
// no node.
void cFoldTree::fillTree(TreeCtl& tree, FillKind kind) {
    indexChildren();
    QSet<int32_t> seen;
    for (const auto& item : m_items) {
        if (HasValue(item->fatherId))
            continue;
        // A folder that was only renamed gives none, so a refresh brings just its new top folders
        // into view. Selecting the first node afterwards moves the view back to the root.
        if (NodePtr node = placeItem(tree, kFolderRootKey, *item, kind, seen))
            node->EnsureVisible();
    }
    selectFirstNode(tree);
}

NodePtr cFoldTree::placeItem(TreeCtl& tree, const QString& parent, const clsTreeNode& item,
                             FillKind kind, QSet<int32_t>& seen) {
    // Marked before its children are walked, so that a chain of parents leading back here finds
    // the folder already seen.
    seen.insert(item.FolderId());
    NodePtr node;
    try {
        node = addFolderNode(tree, parent, item, true);
    } catch (const AppError&) {
        // A load starts from a cleared tree, so a refused key is a real error there. In a refresh
        // it normally means that the folder has its node already.
        if (kind == FillKind::Load)
            throw;
        // A refresh keeps the node that is there and only renames it.
        if (NodePtr existing =
                tryRenameNode(tree, FolderNodeKey(item.FolderId()), NzString(item.NodeName)))
            fillChildren(existing, tree, kind, seen);
        // None tells fillTree that nothing was added; the branch has been refreshed all the same.
        return {};
    }
    fillChildren(node, tree, kind, seen);
    return node;
}

void cFoldTree::fillChildren(const NodePtr& parent, TreeCtl& tree, FillKind kind,
                             QSet<int32_t>& seen) {
    try {
        // The root's key holds no id, so a call with the root adds nothing; its children are
        // placed by fillTree.
        const Variant parentId = NodeID(parent);
        if (!HasValue(parentId))
            return;
        const auto found = m_children.constFind(parentId.toDouble());
        if (found == m_children.constEnd())
            return;
        // Taken as a copy, so the loop does not depend on the hash's storage while the recursion
        // adds nodes.
        const std::vector<size_t> positions = *found;
        for (size_t pos : positions) {
            const clsTreeNode& item = *m_items[pos];
            // A folder met twice in one fill (its parents run in a loop) is
            // placed once.
            if (!seen.contains(item.FolderId()))
                placeItem(tree, parentKey(item.fatherId), item, kind, seen);
        }
    } catch (const AppError& e) {
        // An error ends the walk of this parent's remaining children and goes no further up. The
        // other branches are still filled, and the fill can return true with a text in
        // ReturnErrStr.
        replaceError(e.Number(), e.Description());
    }
}

// ---- copies into other trees ----

bool cFoldTree::LoadFoldTreeArrFromTree(TreeCtl& Tree) {
    // Starts with one entry of id 0, which is overwritten as long as its id is 0. A tree of the
    // root, folder 5 and folder 7 first puts the root there, then 5 over it, and appends 7. A tree
    // without folders leaves the root's entry.
    m_foldTreeArr.assign(1, FolderArrEntry{});
    m_arrChildren.clear();
    for (int i = 1; i <= Tree.Count(); ++i) {
        NodePtr node = Tree.Node(i);
        const Variant id = NodeID(node);
        // A top folder's parent is the root, whose id is empty; that empty parentId is what
        // LoadToExtTree later takes as the sign of a top folder.
        FolderArrEntry entry{id.isEmpty() ? 0 : id.toInt(), NodeID(node->Parent()), node->Text()};
        if (m_foldTreeArr.front().id == 0)
            m_foldTreeArr.front() = std::move(entry);
        else
            m_foldTreeArr.push_back(std::move(entry));
    }
    return true;
}

bool cFoldTree::LoadToExtTree(TreeCtl& ExtTree) {
    ExtTree.Clear();
    // Built afresh before the walk, since the array may have been refilled from a tree or from the
    // store.
    indexArrChildren();
    try {
        ExtTree.Add(QString(), tvwLast, kFolderRootKey, kFolderRootText, QStringLiteral("DOC_DB"));
        for (const FolderArrEntry& entry : m_foldTreeArr) {
            // Id 0 is the root itself (copied from a tree without folders),
            // not a folder of its own.
            if (HasValue(entry.parentId) || entry.id == 0)
                continue;
            NodePtr node = ExtTree.Add(kFolderRootKey, tvwChild, FolderNodeKey(entry.id),
                                       entry.name, kFolderImage, kFolderOpenImage);
            ExtTreeLoadChilds(node, ExtTree);
            node->EnsureVisible();
        }
        selectFirstNode(ExtTree);
        return true;
    } catch (const AppError& e) {
        // Appended, not replaced, so that what ExtTreeLoadChilds reported about single branches
        // stays readable.
        appendError(e.Number(), e.Description());
        return false;
    }
}

// Entries without a parent are left out, unlike in indexChildren; LoadToExtTree places those
// itself.
void cFoldTree::indexArrChildren() {
    m_arrChildren.clear();
    for (size_t i = 0; i < m_foldTreeArr.size(); ++i)
        if (HasValue(m_foldTreeArr[i].parentId))
            m_arrChildren[m_foldTreeArr[i].parentId.toDouble()].push_back(i);
}

void cFoldTree::ExtTreeLoadChilds(const NodePtr& NodRoot, TreeCtl& ExtTree) {
    try {
        const Variant parentId = NodeID(NodRoot);
        if (!HasValue(parentId))
            return;
        // A direct call may come right after the array was refilled, which empties the index, so
        // it is built on demand.
        if (m_arrChildren.isEmpty())
            indexArrChildren();
        const auto children = m_arrChildren.constFind(parentId.toDouble());
        if (children == m_arrChildren.cend())
            return;
        // The loop refers into the index itself. The recursion cannot rebuild it meanwhile,
        // because an index with entries is left alone.
        for (const size_t i : *children) {
            const FolderArrEntry& entry = m_foldTreeArr[i];
            // Each step adds a node of its own key, so the walk ends.
            NodePtr node = ExtTree.Add(parentKey(entry.parentId), tvwChild, FolderNodeKey(entry.id),
                                       entry.name, kFolderImage, kFolderOpenImage);
            ExtTreeLoadChilds(node, ExtTree);
        }
    } catch (const AppError& e) {
        // The parent's key is not in the target tree. Each level catches for itself, so the
        // remaining children of this node are skipped while the caller goes on with its next one.
        if (e.Number() == tvErrElementNotFound)
            ReturnErrStr += QStringLiteral("Folders Leveling Corrupted");
        else
            appendError(e.Number(), e.Description());
    }
}

// ---- node queries ----

Variant cFoldTree::NodeID(const NodePtr& NodX) const {
    // No node is read as an empty key. An error is shown to the user at once and answered with an
    // empty value, which callers treat like the root.
    try {
        return NodeKeyNumber(NodX ? NodX->Key() : QString());
    } catch (const AppError& e) {
        MsgBoxError(e, QString(), vbOKOnly);
        return Variant();
    }
}

// tvFolders empties itself when the tree is destroyed, so a closed window gives an empty id.
Variant cFoldTree::SelectedFoldID() const {
    if (!tvFolders)
        return Variant();
    return NodeID(tvFolders->SelectedItem());
}

bool cFoldTree::IsValidLastNode() {
    if (!LastNode)
        return false;
    // The handle can outlive its node in the tree. Such a handle is dropped here, so callers must
    // ask this before they use LastNode.
    if (LastNode->IsValid())
        return true;
    LastNode.reset();
    return false;
}

void cFoldTree::ArrSubfoldersFill(const NodePtr& NodX) {
    // The first entry is overwritten while it is 0, as in the folder array. For the root, whose id
    // counts as 0, the first child's id takes its place; without a node a single 0 remains.
    m_subfolders.assign(1, 0);
    if (!NodX)
        return;
    const auto store = [this](const Variant& id) {
        const int32_t value = id.isEmpty() ? 0 : id.toInt();
        if (m_subfolders.front() == 0)
            m_subfolders.front() = value;
        else
            m_subfolders.push_back(value);
    };
    store(NodeID(NodX));
    // Depth first: each child, then its own branch, before the next child.
    std::vector<NodePtr> pending;
    for (NodePtr child = NodX->Child(); child; child = child->Next())
        pending.push_back(child);
    // The list is used as a stack read from its end, so children go in backwards. For folder 1
    // with children 2 and 3, and 4 under 2, it holds 3, 2; taking 2 adds 4, and the result is 1,
    // 2, 4, 3.
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty()) {
        NodePtr node = pending.back();
        pending.pop_back();
        store(NodeID(node));
        std::vector<NodePtr> children;
        for (NodePtr child = node->Child(); child; child = child->Next())
            children.push_back(child);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}

// Gives what the last ArrSubfoldersFill left, and an empty list before the first one.
void cFoldTree::ArrSubfoldersCopy(std::vector<int32_t>& ArrCopy) const {
    ArrCopy = m_subfolders;
}

QString cFoldTree::NodeBranchToString(const NodePtr& NodX, bool recourse) const {
    if (!NodX)
        return QString();
    const QString ownId = NzString(NodeID(NodX));
    // A childless node gives its own id whatever recourse says. The recursion below only enters
    // nodes with children, so that id is not written twice.
    if (NodX->Children() == 0)
        return ownId;
    QStringList ids;
    // The root has no id: it adds nothing rather than an empty entry.
    if (!recourse && !ownId.isEmpty())
        ids << ownId;
    // The child's id is written here and its branch is asked for with recourse true, which leaves
    // that id out. Folder 1 with children 2 and 3, and 4 under 2, gives "1,2,4,3".
    for (NodePtr child = NodX->Child(); child; child = child->Next()) {
        const QString childId = NzString(NodeID(child));
        if (!childId.isEmpty())
            ids << childId;
        if (child->Children() > 0) {
            const QString branch = NodeBranchToString(child, true);
            if (!branch.isEmpty())
                ids << branch;
        }
    }
    return ids.join(QLatin1Char(','));
}

QString cFoldTree::getNodePath(const NodePtr& NodX) const {
    return NodX ? NodX->FullPath() : QString();
}

NodePtr cFoldTree::selectFolder(const Variant& folderId) {
    NodePtr found;
    if (!tvFolders)
        return found;
    // An empty id or 0 selects the root. When no node matches, the selection stays as it was and
    // none is returned.
    for (int i = 1; i <= tvFolders->Count(); ++i) {
        NodePtr node = tvFolders->Node(i);
        if (sameId(NodeID(node), folderId)) {
            tvFolders->SetSelectedItem(node);
            found = node;
        }
    }
    return found;
}

// Finding the path also selects the folder in the tree, so the current selection moves with a mere
// question.
QString cFoldTree::getFolderPath(int32_t folderId) {
    NodePtr node = selectFolder(Variant(folderId));
    return node ? node->FullPath() : QString();
}

// ---- deletion ----

bool cFoldTree::Del(const Variant& folderId, bool Get_MSG, const QString& folderName) {
    // The right is asked before the id is looked at, so a user without it is refused for an
    // invalid id too.
    if (!UserRights::Ask(RightsCommand::DeleteFolder))
        return false;
    if (!HasValue(folderId) || IsBlankString(folderId))
        return false;
    // Ids are numbers; a text that is none names no folder.
    if (!folderId.isNumeric() || folderId.toDouble() == 0)
        return false;
    const QString question = folderName.isEmpty() ? LangText(107)
                                                  : LangText(107) + QStringLiteral("\n\n\"") +
                                                        folderName + QLatin1Char('"');
    // Asked again: the user may have changed while the question was open.
    if (Get_MSG && (MsgBox(question, vbOKCancel | vbExclamation) != vbOK ||
                    !UserRights::Ask(RightsCommand::DeleteFolder)))
        return false;
    // Beside the window, which keeps painting under a progress window whose
    // Cancel leaves the branch whole.
    FolderBranchDelete deletion;
    // Set inside the work and read after it. This flag, not the outcome of the work, decides the
    // result.
    bool committed = false;
    BackgroundWork work(tvFolders ? tvFolders->window() : nullptr,
                        QStringLiteral("FolderDeleteProgress"),
                        QStringLiteral("Deleting the folder..."));
    // A cancel reaches the deletion in two ways: through this call, and through the test handed to
    // Run. The callbacks hold references to the deletion and the flag, so both are declared before
    // the work.
    work.setOnCancel([&] { deletion.Cancel(); });
    work.run([&](BackgroundWork::Progress& progress) {
        committed = deletion.Run(folderId, [&] { return progress.cancelled(); });
        return committed;
    });
    // Once committed a late cancel has nothing to undo: the folder is gone.
    return committed;
}

// ---- members kept for other windows ----

bool cFoldTree::LoadFoldTreeArr() {
    try {
        std::vector<FolderArrEntry> read;
        for (const FolderRow& row : FolderTreeStore::Folders())
            read.push_back(FolderArrEntry{row.id, row.fatherId, NzString(row.name)});
        // Replaced only after the whole read, so a failure keeps the former array. No entry of id
        // 0 is put in front here: a database without folders gives an empty array.
        m_foldTreeArr = std::move(read);
        m_arrChildren.clear();
        return true;
    } catch (const AppError& e) {
        appendError(e.Number(), e.Description());
        return false;
    }
}

void cFoldTree::orderFoldersBySlashOrder() {
    // Nothing is reordered here: the order is applied to the items before
    // the tree is filled.
}

int32_t cFoldTree::GetMinSlashItem(const NodePtr& NodeX) const {
    if (!NodeX)
        return 0;
    // Starts from the first sibling, so each node of a level gives the same answer.
    NodePtr best = NodeX->FirstSibling();
    FolderOrderKey bestKey = orderKey(best->Text(), *this);
    for (NodePtr node = best->Next(); node; node = node->Next()) {
        FolderOrderKey key = orderKey(node->Text(), *this);
        // Only a strictly smaller key takes over, so the first of equal names stays: "b", "a", "A"
        // gives the second node.
        if (key.compare(bestKey) == -1) {
            best = node;
            bestKey = std::move(key);
        }
    }
    return best->Index();
}

int32_t cFoldTree::GetMinSlashItemIdxInNode(const Variant& fatherId) const {
    // No value and 0 both mean the top level, where the items without a parent are the candidates.
    const bool top = !HasValue(fatherId) || (fatherId.isNumeric() && fatherId.toDouble() == 0);
    std::vector<FolderOrderKey> keys;
    std::vector<int> among;
    for (const auto& item : m_items) {
        // Keys are built for all items, not just the candidates, so that a position means the same
        // in both lists. The result is a position in the whole collection: if the smallest child
        // is the fourth item, it is 4.
        if ((top && !HasValue(item->fatherId)) || item->IsMyFather(fatherId))
            among.push_back(int(keys.size()));
        keys.push_back(orderKey(NzString(item->NodeName), *this));
    }
    return FolderOrderMinimum(keys, among) + 1;
}

// A key the tree cannot remove gives false and a note in the log; the caller sees no exception.
bool cFoldTree::TryDeleteNode(TreeCtl& Tree, const QString& itemKey) {
    try {
        Tree.Remove(itemKey);
        return true;
    } catch (const AppError&) {
        noteSwallowed(lcDocModel);
        return false;
    }
}
