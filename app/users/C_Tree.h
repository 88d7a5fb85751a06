#pragma once

#include "app/widgets/TreeNode.h"

#include "platform/core/Variant.h"

#include <QString>

class TreeCtl;

// Node look-ups on one tree whose keys are a kind letter followed by an id
// ("U12"): ids of nodes, nodes of ids, removing and selecting.
class C_Tree {
public:
    // The tree worked on.
    TreeCtl* Tree = nullptr;

    NodePtr SelectedItem() const;
    // Empty for no node or an empty key; the key without its first letter
    // as a 32-bit id, or Null when that rest is not a number. An error is
    // shown in a box.
    Variant NodeID(const NodePtr& node) const;
    // The first node in index order whose key without its first letter is
    // the id written in decimal; none when there is none.
    NodePtr NodeX(const Variant& id) const;
    // The first letter of the node's key; empty for no node or an empty key.
    QString NodeKindLetter(const NodePtr& node) const;
    Variant SelectedNodeID() const;
    // Removes the first node in index order whose text is exactly the text.
    bool RemoveNode(const QString& text);
    bool HaveChilds(const Variant& id) const;
    // Selects the first child of the top node of node 1, when it has one.
    void SelectFirstRootChild();
};
