/*
 * Looks up, removes and selects nodes of a tree it does not own; NodeID turns a key into an id and
 * NodeX goes the other way, and without a tree the look-ups come back empty or false.
 */
#include "C_Tree.h"

#include "app/foundation/SystemHelpers.h"
#include "app/widgets/TreeCtl.h"

#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"

NodePtr C_Tree::SelectedItem() const {
    return Tree ? Tree->SelectedItem() : NodePtr();
}

Variant C_Tree::NodeID(const NodePtr& node) const {
    try {
        if (!node)
            return Variant();
        return NodeKeyToId(node->Key());
    } catch (const AppError& e) {
        MsgBox(e.Description());
        return Variant();
    }
}

NodePtr C_Tree::NodeX(const Variant& id) const {
    if (!Tree || !id.isNumeric())
        return NodePtr();
    // The id 12 becomes "12" and matches "U12", but equally a key with another letter before 12;
    // the lowest index wins. Node indexes start at 1.
    const QString wanted = QString::number(id.toLongLong());
    for (int i = 1; i <= Tree->Count(); ++i) {
        NodePtr node = Tree->Node(i);
        if (node->Key().mid(1) == wanted)
            return node;
    }
    return NodePtr();
}

QString C_Tree::NodeKindLetter(const NodePtr& node) const {
    return node ? node->Key().left(1) : QString();
}

Variant C_Tree::SelectedNodeID() const {
    return NodeID(SelectedItem());
}

bool C_Tree::RemoveNode(const QString& text) {
    if (!Tree)
        return false;
    for (int i = 1; i <= Tree->Count(); ++i) {
        NodePtr node = Tree->Node(i);
        if (node->Text() == text) {
            Tree->Remove(node);
            // Returns at once, since the removal changes the count and indexes the loop relies on.
            return true;
        }
    }
    return false;
}

bool C_Tree::HaveChilds(const Variant& id) const {
    const NodePtr node = NodeX(id);
    return node && node->Children() > 0;
}

void C_Tree::SelectFirstRootChild() {
    if (!Tree || Tree->Count() == 0)
        return;
    // Node 1 need not be a top node itself, hence the step up to its root.
    const NodePtr root = Tree->Node(1)->Root();
    if (root->Children() > 0)
        Tree->SetSelectedItem(root->Child());
}
