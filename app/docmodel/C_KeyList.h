#pragma once

#include "KeyListStore.h"

#include "app/widgets/TreeNode.h"
#include "platform/core/Variant.h"

#include <QString>

#include <vector>

class TreeCtl;

// The topics (sort keys) of links: removes a link's topic rows and loads the
// topic tree into a tree view.
class C_KeyList {
public:
    // Error texts of the loaders, one after another; never cleared here.
    QString ReturnErrStr;

    // The number after the key's first character ("N17" gives 17); empty for
    // no node, an empty key or a key without a number.
    Variant NodeID(const NodePtr& node) const;

    // Reads all of T_KEYS; an empty table keeps the topics read before.
    bool LoadKeyTreeArr();
    // Fills the tree: root "R" "root", topics "N"+KEY_ID under their parents.
    bool LoadToTree(TreeCtl& tree);
    // Adds the child topics of a node, depth first.
    void TreeLoadChilds(const NodePtr& node, TreeCtl& tree);

    // Deletes every T_LINK_INDEX row of the link. Errors reach the caller.
    void Remove_KEYS(const Variant& linkId);

    // Entries 1..n of the topic array, from the front.
    const std::vector<KeyTreeEntry>& KeyTreeArr() const { return m_keyTreeArr; }

private:
    void appendError(long number, const QString& description);

    std::vector<KeyTreeEntry> m_keyTreeArr;
    bool m_loaded = false;
};
