/*
 * Loads the topics into memory and builds a tree view from them. LoadKeyTreeArr must have read at
 * least one topic before LoadToTree can add more than the root. LoadToTree then adds the topics
 * without a parent, and TreeLoadChilds adds the others below them by recursion. The loaders
 * collect their error texts in ReturnErrStr instead of raising.
 */
#include "C_KeyList.h"

#include "DbIds.h"

#include "app/foundation/ValueConversions.h"
#include "app/widgets/TreeCtl.h"
#include "platform/ui/MsgBox.h"

Variant C_KeyList::NodeID(const NodePtr& node) const {
    try {
        return NodeKeyNumber(node ? node->Key() : QString());
    } catch (const AppError& e) {
        // A number outside the 32-bit range is reported to the user here and then counts as no id.
        MsgBoxError(e, QString(), vbOKOnly);
        return Variant();
    }
}

void C_KeyList::appendError(long number, const QString& description) {
    ReturnErrStr += description + QStringLiteral(" Error Number ") + QString::number(number);
}

bool C_KeyList::LoadKeyTreeArr() {
    try {
        std::vector<KeyTreeEntry> read = KeyListStore::Topics();
        if (!read.empty()) {
            // The flag is set only by a read that found topics and is not taken back by a later
            // empty one.
            m_keyTreeArr = std::move(read);
            m_loaded = true;
        }
        return true;
    } catch (const AppError& e) {
        appendError(e.Number(), e.Description());
        return false;
    }
}

bool C_KeyList::LoadToTree(TreeCtl& tree) {
    try {
        tree.Clear();
        tree.Add(QString(), tvwLast, QStringLiteral("R"), QStringLiteral("root"));
        if (!m_loaded)
            throw AppError(9, QStringLiteral("Subscript out of range"));
        for (const KeyTreeEntry& entry : m_keyTreeArr) {
            // Topics with a parent are reached only through that parent, so one whose parent does
            // not exist is left out of the tree.
            if (HasValue(entry.ParentKey))
                continue;
            NodePtr node =
                tree.Add(QStringLiteral("R"), tvwChild,
                         QStringLiteral("N") + QString::number(entry.KEY_ID), entry.KEY_NAME);
            TreeLoadChilds(node, tree);
            node->EnsureVisible();
        }
        // The root was added first to the cleared tree, so it is node 1.
        NodePtr first = tree.Node(1);
        first->SetSelected(true);
        first->EnsureVisible();
        return true;
    } catch (const AppError& e) {
        appendError(e.Number(), e.Description());
        return false;
    }
}

void C_KeyList::TreeLoadChilds(const NodePtr& node, TreeCtl& tree) {
    try {
        if (node->Key() == QStringLiteral("R"))
            return;
        const double id = NodeID(node).toDouble();
        // Every step adds a node with a key of its own, so a topic that is its
        // own ancestor ends in a duplicate key instead of endless recursion.
        for (const KeyTreeEntry& entry : m_keyTreeArr) {
            // Ids are compared as numbers, so a parent stored as the text "17" matches node "N17".
            if (!HasValue(entry.ParentKey) || !entry.ParentKey.isNumeric() ||
                entry.ParentKey.toDouble() != id)
                continue;
            NodePtr child =
                tree.Add(QStringLiteral("N") + NzString(entry.ParentKey), tvwChild,
                         QStringLiteral("N") + QString::number(entry.KEY_ID), entry.KEY_NAME);
            TreeLoadChilds(child, tree);
        }
    } catch (const AppError& e) {
        // The parent node is looked up by the text of ParentKey, so "017" equals 17 above but asks
        // for a node "N017". Errors stop at this level, so LoadToTree can return true with text in
        // ReturnErrStr.
        if (e.Number() == tvErrElementNotFound)
            ReturnErrStr += QStringLiteral("Leveling Corrupted");
        else
            appendError(e.Number(), e.Description());
    }
}

void C_KeyList::Remove_KEYS(const Variant& linkId) {
    KeyListStore::RemoveTopicsOfLink(linkId);
}
