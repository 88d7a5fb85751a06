#pragma once

#include <QString>
#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;

// A node of the folder tree as its host reads it: the full path of a folder,
// or the display name of a virtual folder ("Computer").
struct DirTreeItem {
    QString Name;
    bool IsFileSystem = false;
};

// A tree of the file system's folders under a virtual "Computer" root, with
// the members the file dialog uses: built by Create, emptied by Destroy.
class DirTreeCtl : public QWidget {
    Q_OBJECT
public:
    static const QString ComputerName;

    explicit DirTreeCtl(QWidget* parent = nullptr);
    ~DirTreeCtl() override;

    // Builds the tree unless it is already live.
    void Create();
    // Empties the tree; nothing when it is not live.
    void Destroy();
    bool IsLive() const { return m_live; }
    // Opens the tree down to the folder and selects it; false when the tree
    // is not live or the path is no folder.
    bool SetCurrentPath(const QString& path);
    // The selected node; an empty Name when nothing is selected.
    DirTreeItem SelectedItem() const;

    QTreeWidget* view() const { return m_tree; }

signals:
    void SelectionChanged();

private:
    QTreeWidgetItem* addFolder(QTreeWidgetItem* parent, const QString& path, const QString& text);
    void fill(QTreeWidgetItem* item);
    QTreeWidgetItem* childFor(QTreeWidgetItem* parent, const QString& path, const QString& text);

    QTreeWidget* m_tree;
    QTreeWidgetItem* m_root = nullptr;
    bool m_live = false;
};
