/*
 * Shows the file system's folders as a tree that reads a folder only when it is first needed.
 * Create sets up the virtual root with "/" and the home folder below it, fill adds sub-folders on
 * expansion, and SetCurrentPath opens its way down from "/" to a given folder. Each folder item
 * carries its full path in its data; an item without a path is the virtual root. The m_live flag
 * decides whether selection changes are passed on.
 */
#include "DirTreeCtl.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int kPathRole = Qt::UserRole;
constexpr int kFilledRole = Qt::UserRole + 1;
} // namespace

const QString DirTreeCtl::ComputerName = QStringLiteral("Computer");

DirTreeCtl::DirTreeCtl(QWidget* parent) : QWidget(parent), m_tree(new QTreeWidget(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    connect(m_tree, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* item) { fill(item); });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] {
        if (m_live)
            emit SelectionChanged();
    });
}

DirTreeCtl::~DirTreeCtl() = default;

void DirTreeCtl::Create() {
    if (m_live)
        return;
    // Set before the first item is selected below, so the host hears of that selection.
    m_live = true;
    m_root = new QTreeWidgetItem(m_tree, QStringList{ComputerName});
    QTreeWidgetItem* top = addFolder(m_root, QStringLiteral("/"), QStringLiteral("/"));
    const QString home = QDir::homePath();
    if (home != QLatin1String("/"))
        addFolder(m_root, home, QDir(home).dirName());
    m_root->setExpanded(true);
    m_tree->setCurrentItem(top);
}

void DirTreeCtl::Destroy() {
    if (!m_live)
        return;
    // Cleared first, because emptying the tree can change the current item and the host must not
    // be told of that.
    m_live = false;
    m_tree->clear();
    m_root = nullptr;
}

QTreeWidgetItem* DirTreeCtl::addFolder(QTreeWidgetItem* parent, const QString& path,
                                       const QString& text) {
    auto* item = new QTreeWidgetItem(parent, QStringList{text});
    item->setData(0, kPathRole, path);
    // The arrow is shown before the sub-folders are known; without it the user could not expand
    // the item, and expansion is what reads them.
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

void DirTreeCtl::fill(QTreeWidgetItem* item) {
    const QString path = item->data(0, kPathRole).toString();
    if (path.isEmpty() || item->data(0, kFilledRole).toBool())
        return;
    // A folder is read once, so later changes on disk show only after Destroy and Create.
    item->setData(0, kFilledRole, true);
    const QFileInfoList dirs =
        QDir(path).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& info : dirs)
        addFolder(item, info.absoluteFilePath(), info.fileName());
    // The arrow goes away while the folder has no children, and returns if childFor adds a hidden
    // one.
    if (dirs.isEmpty())
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

QTreeWidgetItem* DirTreeCtl::childFor(QTreeWidgetItem* parent, const QString& path,
                                      const QString& text) {
    // Filling first lets the search find the listed item instead of adding a second one for the
    // same folder.
    fill(parent);
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->data(0, kPathRole).toString() == path)
            return parent->child(i);
    // Hidden folders are not listed but can still be reached.
    return addFolder(parent, path, text);
}

bool DirTreeCtl::SetCurrentPath(const QString& path) {
    if (!m_live || !QFileInfo(path).isDir())
        return false;
    // Items are matched by the text of their path, so the path has to be absolute and free of "."
    // and ".." parts.
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Create adds "/" first, so it is child 0 of the root.
    QTreeWidgetItem* item = m_root->child(0);
    QString walked = QStringLiteral("/");
    for (const QString& part : clean.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        item->setExpanded(true);
        // "/usr/share" is walked as "/usr" and then "/usr/share"; the test avoids a double slash
        // after the first "/". For "/" itself there are no parts and the top item is selected.
        walked = walked.endsWith(QLatin1Char('/')) ? walked + part : walked + u'/' + part;
        item = childFor(item, walked, part);
    }
    m_tree->setCurrentItem(item);
    m_tree->scrollToItem(item);
    return true;
}

DirTreeItem DirTreeCtl::SelectedItem() const {
    const QTreeWidgetItem* item = m_tree->currentItem();
    if (!item)
        return {};
    const QString path = item->data(0, kPathRole).toString();
    if (path.isEmpty())
        return {item->text(0), false};
    return {path, true};
}
