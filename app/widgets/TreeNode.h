#pragma once

#include "platform/core/Variant.h"

#include <QString>

#include <memory>

class TreeCtl;
class QTreeWidgetItem;
class TreeNode;

// A reference to a node; null stands for no node.
using NodePtr = std::shared_ptr<TreeNode>;

// One node of a TreeCtl. Callers keep references as long as they like; once
// the node is removed from its tree (Remove, Clear) every member except
// IsValid raises the "node removed" error.
class TreeNode {
public:
    TreeNode(const TreeNode&) = delete;
    TreeNode& operator=(const TreeNode&) = delete;

    // False once the node has left its tree.
    bool IsValid() const { return m_tree != nullptr; }
    TreeCtl* Tree() const;

    QString Key() const;
    // 1-based position in the order nodes were added; later nodes move up
    // when an earlier one is removed.
    int Index() const;

    QString Text() const;
    void SetText(const QString& text);

    // Image keys of the tree's image list; the selected image is shown while
    // the node is selected, the expanded image while it is expanded.
    QString Image() const;
    void SetImage(const QString& key);
    QString SelectedImage() const;
    void SetSelectedImage(const QString& key);
    QString ExpandedImage() const;
    void SetExpandedImage(const QString& key);
    // The key of the picture shown now, from the node's state.
    QString ShownImage() const;

    bool Expanded() const;
    void SetExpanded(bool expanded);
    bool Selected() const;
    void SetSelected(bool selected);
    bool Bold() const;
    void SetBold(bool bold);

    Variant Tag() const;
    void SetTag(const Variant& tag);

    NodePtr Parent() const;
    // The first child, or none.
    NodePtr Child() const;
    int Children() const;
    NodePtr Next() const;
    NodePtr Previous() const;
    NodePtr FirstSibling() const;
    NodePtr LastSibling() const;
    // The top-level node above this one (itself at the top).
    NodePtr Root() const;

    // The texts from the top down, joined by the tree's path separator.
    QString FullPath() const;
    // Expands every node above and scrolls the node into view.
    void EnsureVisible();

private:
    friend class TreeCtl;
    TreeNode(TreeCtl* tree, QTreeWidgetItem* item, QString key);
    void check() const;

    TreeCtl* m_tree;
    QTreeWidgetItem* m_item;
    QString m_key;
    int m_index = 0;
    QString m_image;
    QString m_selectedImage;
    QString m_expandedImage;
    Variant m_tag;
};
