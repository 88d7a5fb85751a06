/*
 * Wraps one QTreeWidgetItem as a node. Text, boldness, selection and expansion are read from the
 * item itself, while the key, index, image keys and tag are kept in the node. Navigation finds the
 * neighbouring item through Qt and has the tree's nodeOf turn it into a node reference. Expansion
 * goes through the tree's expandQuietly, and a changed image key is followed by refreshItem.
 */
#include "TreeNode.h"

#include "TreeCtl.h"

#include "platform/core/AppError.h"

#include <QFont>
#include <QStringList>
#include <QTreeWidget>

TreeNode::TreeNode(TreeCtl* tree, QTreeWidgetItem* item, QString key)
    : m_tree(tree), m_item(item), m_key(std::move(key)) {}

void TreeNode::check() const {
    // A null m_tree is the mark of a removed node. m_item is not tested, so a method has to call
    // this before it touches the item.
    if (!m_tree)
        throw AppError(tvErrNodeRemoved, QStringLiteral("The node has been removed from its tree"),
                       QStringLiteral("TreeCtl"));
}

TreeCtl* TreeNode::Tree() const {
    return m_tree;
}

QString TreeNode::Key() const {
    check();
    return m_key;
}

int TreeNode::Index() const {
    check();
    return m_index;
}

QString TreeNode::Text() const {
    check();
    return m_item->text(0);
}

void TreeNode::SetText(const QString& text) {
    check();
    m_item->setText(0, text);
}

QString TreeNode::Image() const {
    check();
    return m_image;
}

void TreeNode::SetImage(const QString& key) {
    check();
    m_image = key;
    // The item knows nothing of the key just stored in the node, so the tree has to be told to
    // refresh it.
    m_tree->refreshItem(m_item);
}

QString TreeNode::SelectedImage() const {
    check();
    return m_selectedImage;
}

void TreeNode::SetSelectedImage(const QString& key) {
    check();
    m_selectedImage = key;
    m_tree->refreshItem(m_item);
}

QString TreeNode::ExpandedImage() const {
    check();
    return m_expandedImage;
}

void TreeNode::SetExpandedImage(const QString& key) {
    check();
    m_expandedImage = key;
    m_tree->refreshItem(m_item);
}

// Selection wins over expansion, and an empty key falls through to the next choice. A selected,
// expanded node with children, no selected image and the expanded image "open" gives "open";
// without children it gives the plain image.
QString TreeNode::ShownImage() const {
    check();
    if (m_item->isSelected() && !m_selectedImage.isEmpty())
        return m_selectedImage;
    if (m_item->isExpanded() && m_item->childCount() > 0 && !m_expandedImage.isEmpty())
        return m_expandedImage;
    return m_image;
}

bool TreeNode::Expanded() const {
    check();
    return m_item->isExpanded();
}

void TreeNode::SetExpanded(bool expanded) {
    check();
    m_tree->expandQuietly(m_item, expanded);
}

bool TreeNode::Selected() const {
    check();
    return m_item->isSelected();
}

void TreeNode::SetSelected(bool selected) {
    check();
    if (selected) {
        m_tree->SetSelectedItem(m_tree->nodeOf(m_item));
    } else {
        // setSelected makes the view signal the change at once, so the counter must be up before
        // the call and come down only after it. Being a count, it leaves an outer raise in force.
        ++m_tree->m_quiet;
        m_item->setSelected(false);
        --m_tree->m_quiet;
    }
}

bool TreeNode::Bold() const {
    check();
    return m_item->font(0).bold();
}

void TreeNode::SetBold(bool bold) {
    check();
    // font() returns a copy, so the changed font has to be set back; its family and size stay as
    // they were.
    QFont font = m_item->font(0);
    font.setBold(bold);
    m_item->setFont(0, font);
}

Variant TreeNode::Tag() const {
    check();
    return m_tag;
}

void TreeNode::SetTag(const Variant& tag) {
    check();
    m_tag = tag;
}

NodePtr TreeNode::Parent() const {
    check();
    return m_tree->nodeOf(m_item->parent());
}

NodePtr TreeNode::Child() const {
    check();
    return m_item->childCount() > 0 ? m_tree->nodeOf(m_item->child(0)) : nullptr;
}

int TreeNode::Children() const {
    check();
    return m_item->childCount();
}

namespace {

// The item at a position among the siblings of an item, or null.
QTreeWidgetItem* sibling(QTreeWidgetItem* item, int offsetFromItem, bool absolute) {
    // A top-level item has no parent item; its siblings are then counted and indexed through the
    // view.
    QTreeWidgetItem* parent = item->parent();
    QTreeWidget* view = item->treeWidget();
    const int count = parent ? parent->childCount() : view->topLevelItemCount();
    const int at = parent ? parent->indexOfChild(item) : view->indexOfTopLevelItem(item);
    // In absolute mode only the sign matters: negative picks the last sibling, anything else the
    // first. Otherwise the offset is added to the item's own position: with 3 siblings, position 2
    // and offset 1 give 3, which is out of range and yields null.
    const int wanted = absolute ? (offsetFromItem < 0 ? count - 1 : 0) : at + offsetFromItem;
    if (wanted < 0 || wanted >= count)
        return nullptr;
    return parent ? parent->child(wanted) : view->topLevelItem(wanted);
}

} // namespace

NodePtr TreeNode::Next() const {
    check();
    return m_tree->nodeOf(sibling(m_item, 1, false));
}

NodePtr TreeNode::Previous() const {
    check();
    return m_tree->nodeOf(sibling(m_item, -1, false));
}

NodePtr TreeNode::FirstSibling() const {
    check();
    return m_tree->nodeOf(sibling(m_item, 0, true));
}

NodePtr TreeNode::LastSibling() const {
    check();
    return m_tree->nodeOf(sibling(m_item, -1, true));
}

NodePtr TreeNode::Root() const {
    check();
    QTreeWidgetItem* top = m_item;
    while (top->parent())
        top = top->parent();
    return m_tree->nodeOf(top);
}

QString TreeNode::FullPath() const {
    check();
    QStringList texts;
    for (QTreeWidgetItem* i = m_item; i; i = i->parent())
        texts.prepend(i->text(0));
    return texts.join(m_tree->PathSeparator());
}

void TreeNode::EnsureVisible() {
    check();
    // Starts at the parent, so the node's own expansion is left alone. Opening the ancestors first
    // leaves scrollToItem nothing to expand by itself, past expandQuietly.
    for (QTreeWidgetItem* p = m_item->parent(); p; p = p->parent())
        m_tree->expandQuietly(p, true);
    m_tree->view()->scrollToItem(m_item);
}
