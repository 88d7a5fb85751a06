#pragma once

#include "clsTreeNode.h"

#include "app/widgets/TreeNode.h"
#include "platform/core/Variant.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TreeCtl;

// The keys every folder tree uses: its root, a folder's node ("N" and the
// FOLDER_ID) and the pictures of folder nodes, the watch folder's its own.
inline const QString kFolderRootKey = QStringLiteral("R");
inline const QString kFolderRootText = QStringLiteral("Files");
inline const QString kFolderImage = QStringLiteral("FOLDER_CLS");
inline const QString kFolderOpenImage = QStringLiteral("FOLDER_OPN");
inline const QString kWatchFolderImage = QStringLiteral("FirstFolderClose");
inline const QString kWatchFolderOpenImage = QStringLiteral("FirstFolderOpen");
QString FolderNodeKey(int32_t folderId);

// The folder tree over T_FOLDERS: loads the folders, puts them into the
// folder order, fills and refreshes a tree view, copies one tree into
// another, answers questions about nodes and deletes a folder with its branch.
// Root node "R" "Files"; a folder's node "N" + FOLDER_ID.
class cFoldTree {
public:
    cFoldTree();
    ~cFoldTree();
    cFoldTree(const cFoldTree&) = delete;
    cFoldTree& operator=(const cFoldTree&) = delete;

    QPointer<TreeCtl> tvFolders;
    int16_t LastMouseBtn = 0;
    NodePtr LastNode;
    int32_t LastFolderEvent = 0;
    Variant LastFolderEventKey;
    int32_t MouseDownX = 0;
    int32_t MouseDownY = 0;
    // Error texts of the loaders.
    QString ReturnErrStr;
    // Separators of the folder order; only a one-character text splits.
    QString slashSeparator1;
    QString slashSeparator2;
    QString slashSeparator3;

    // Loading, ordering and filling.
    bool LoadTreeItemsColection();
    // Why the last load failed, for the user; empty when it did not fail or
    // when the database could not be reached (the connection said why).
    const QString& LoadFailure() const { return m_loadFailure; }
    void OrderMainRootNodesBySlashSearatedOrder();
    // Position (from 1) of the first item with the smallest name; 0 for none.
    int32_t GetMinSlashItemIdxAllTree() const;
    // -1 when `a` sorts before `targ`, 1 after, 0 neither; compares the texts
    // as given (the order upper-cases names before it compares them).
    int16_t CompareSlashItems(const QString& a, const QString& targ) const;
    bool LoadTreeItemsToTree(TreeCtl& Tree);
    void LoadTreeItemChilds(const NodePtr& NodRoot, TreeCtl& Tree);
    bool RefreshTreeItems(TreeCtl& Tree);
    void RefreshTreeItemChilds(const NodePtr& NodRoot, TreeCtl& Tree);

    // Copies into another form's tree.
    bool LoadFoldTreeArrFromTree(TreeCtl& Tree);
    bool LoadToExtTree(TreeCtl& ExtTree);
    void ExtTreeLoadChilds(const NodePtr& NodRoot, TreeCtl& ExtTree);

    // Node queries.
    Variant SelectedFoldID() const;
    Variant NodeID(const NodePtr& NodX) const;
    bool IsValidLastNode();
    void ArrSubfoldersFill(const NodePtr& NodX);
    // Entries 1..n of the subfolder array, from the front.
    void ArrSubfoldersCopy(std::vector<int32_t>& ArrCopy) const;
    QString NodeBranchToString(const NodePtr& NodX, bool recourse) const;
    QString getNodePath(const NodePtr& NodX) const;
    QString getFolderPath(int32_t folderId);
    NodePtr selectFolder(const Variant& folderId);

    // Deletes the folder, its subfolders, their links and the links' topics.
    // The question names the folder when its name is given. False when
    // refused, not confirmed, or cancelled while it ran.
    bool Del(const Variant& folderId, bool Get_MSG, const QString& folderName = QString());

    // Members kept for other windows.
    bool LoadFoldTreeArr();
    void orderFoldersBySlashOrder();
    int32_t GetMinSlashItem(const NodePtr& NodeX) const;
    int32_t GetMinSlashItemIdxInNode(const Variant& fatherId) const;
    bool TryDeleteNode(TreeCtl& Tree, const QString& itemKey);

    // The item collection in its current order.
    const std::vector<std::shared_ptr<clsTreeNode>>& Items() const { return m_items; }

    // One entry of the folder array (the source of copies into other trees).
    struct FolderArrEntry {
        int32_t id = 0;
        Variant parentId; // empty for a folder under the root
        QString name;
    };
    const std::vector<FolderArrEntry>& FoldTreeArr() const { return m_foldTreeArr; }

private:
    enum class FillKind { Load, Refresh };
    void fillTree(TreeCtl& tree, FillKind kind);
    NodePtr placeItem(TreeCtl& tree, const QString& parent, const clsTreeNode& item, FillKind kind,
                      QSet<int32_t>& seen);
    void fillChildren(const NodePtr& parent, TreeCtl& tree, FillKind kind, QSet<int32_t>& seen);
    NodePtr addFolderNode(TreeCtl& tree, const QString& parentKey, const clsTreeNode& item,
                          bool mainTree);
    void indexChildren();
    // Positions in the folder array under each parent id, in array order.
    void indexArrChildren();
    void appendError(long number, const QString& description);
    void replaceError(long number, const QString& description);
    void collectSubfolders(const NodePtr& node);

    std::vector<std::shared_ptr<clsTreeNode>> m_items;
    QString m_loadFailure;
    // Positions of the items under each parent id, in collection order.
    QHash<double, std::vector<size_t>> m_children;
    std::vector<FolderArrEntry> m_foldTreeArr;
    QHash<double, std::vector<size_t>> m_arrChildren;
    std::vector<int32_t> m_subfolders;
};
