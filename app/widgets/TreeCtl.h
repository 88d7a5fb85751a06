#pragma once

#include "TreeNode.h"

#include <QHash>
#include <QIcon>
#include <QString>
#include <QWidget>

#include <functional>
#include <unordered_map>
#include <vector>

class ImageList;
class QTreeWidget;
class QTreeWidgetItem;

// Where Add puts a node in relation to its relative.
enum TreeRelationship : int {
    tvwFirst = 0,    // first sibling of the relative
    tvwLast = 1,     // last sibling of the relative
    tvwNext = 2,     // right after the relative
    tvwPrevious = 3, // right before the relative
    tvwChild = 4,    // last child of the relative
};

// Label editing: automatic (a click on the selected node or F2 starts it) or
// manual (only StartLabelEdit does).
enum TreeLabelEdit : int { tvwAutomatic = 0, tvwManual = 1 };

// Errors the tree raises (AppError numbers), as callers trap them.
enum TreeCtlError : long {
    tvErrInvalidArgument = 5,
    tvErrIndexOutOfBounds = 35600,
    tvErrElementNotFound = 35601,
    tvErrKeyNotUnique = 35602,
    tvErrNodeRemoved = 35605,
};

// States of DragOver.
enum TreeDragState : int { tvDragEnter = 0, tvDragLeave = 1, tvDragOver = 2 };

// The tree view every tree of the program uses: nodes reached by key or by a
// 1-based index, an image list by key, label editing and the tree events.
// Coordinates of events and HitTest are twips from the control's top left;
// buttons and shift state are the codes of platform/ui/InputCodes.h.
class TreeCtl : public QWidget {
    Q_OBJECT
public:
    // Gives the picture of an image key; a null icon shows no picture.
    using ImageSource = std::function<QIcon(const QString& key)>;

    explicit TreeCtl(QWidget* parent = nullptr);
    ~TreeCtl() override;

    // Adds a node. The relative is a key (empty: none), a node, or an index;
    // without a relative the node goes last among the top-level nodes.
    // Raises tvErrKeyNotUnique for a key already in use, tvErrElementNotFound
    // for a relative that is not in the tree.
    NodePtr Add(const QString& relativeKey, int relationship, const QString& key,
                const QString& text, const QString& image = QString(),
                const QString& selectedImage = QString());
    NodePtr Add(const NodePtr& relative, int relationship, const QString& key, const QString& text,
                const QString& image = QString(), const QString& selectedImage = QString());
    NodePtr AddAt(int relativeIndex, int relationship, const QString& key, const QString& text,
                  const QString& image = QString(), const QString& selectedImage = QString());

    int Count() const { return static_cast<int>(m_nodes.size()); }
    // Raises tvErrIndexOutOfBounds.
    NodePtr Node(int index) const;
    // Raises tvErrElementNotFound.
    NodePtr Node(const QString& key) const;
    // None when no node has the key.
    NodePtr Find(const QString& key) const;
    bool Exists(const QString& key) const { return m_byKey.count(key) != 0; }

    // Removes the node with everything below it.
    void Remove(int index);
    void Remove(const QString& key);
    void Remove(const NodePtr& node);
    void Clear();

    NodePtr SelectedItem() const;
    void SetSelectedItem(const NodePtr& node);
    NodePtr DropHighlight() const { return m_dropHighlight; }
    void SetDropHighlight(const NodePtr& node);
    // The node at a point in twips, or none.
    NodePtr HitTest(double x, double y) const;

    QString PathSeparator() const { return m_pathSeparator; }
    void SetPathSeparator(const QString& separator) { m_pathSeparator = separator; }

    // The image list the node images are keys of; it must outlive the tree.
    void SetImageList(const ImageList* list);
    // Any other source of pictures by key (null: no pictures).
    void SetImageSource(ImageSource source);
    QIcon Picture(const QString& key) const;

    int LabelEdit() const { return m_labelEdit; }
    void SetLabelEdit(int mode);
    // Starts editing the selected node's text (BeforeLabelEdit may refuse).
    void StartLabelEdit();
    bool IsEditing() const;
    // Takes the text of an open edit as Enter would (AfterLabelEdit follows).
    void FinishLabelEdit();

    // Lines and plus/minus buttons (style 7 shows both).
    int Style() const { return m_style; }
    void SetStyle(int style);
    // 0: no border, 1: a fixed single line.
    int BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(int style);
    // A free text of the host's (the drop-down choosers keep their state here).
    QString Tag() const { return m_tag; }
    void SetTag(const QString& tag) { m_tag = tag; }

    // The inner view, for layout and tests; hosts work through the members.
    QTreeWidget* view() const;

signals:
    // Events, in the order a click raises them: MouseDown, MouseUp, NodeClick, Click.
    void MouseDown(int button, int shift, double x, double y);
    void MouseMove(int button, int shift, double x, double y);
    void MouseUp(int button, int shift, double x, double y);
    void NodeClick(NodePtr node);
    // The keyboard moved the selection to this node.
    void KeySelect(NodePtr node);
    void Click();
    void DblClick();
    // Raised for the user's own expanding and collapsing only.
    void Expand(NodePtr node);
    void Collapse(NodePtr node);
    // A key pressed in the tree (key codes of InputCodes.h); *keyCode = 0
    // swallows the key. Not raised while a node's text is edited.
    void KeyDown(int* keyCode, int shift);
    // *keyAscii = 0 swallows the key.
    void KeyPress(int* keyAscii);
    // *cancel != 0 refuses the edit.
    void BeforeLabelEdit(int* cancel);
    // *cancel != 0 keeps the old text; otherwise the node takes *newString.
    // Not raised when the user ends the edit with Escape or leaves the text
    // empty: the node keeps its old text.
    void AfterLabelEdit(int* cancel, QString* newString);
    // Drags started by another widget of the program; source is that widget.
    void DragOver(QObject* source, double x, double y, int state);
    void DragDrop(QObject* source, double x, double y);

private:
    friend class TreeNode;
    class View;
    class Delegate;

    NodePtr insert(QTreeWidgetItem* relative, int relationship, const QString& key,
                   const QString& text, const QString& image, const QString& selectedImage);
    NodePtr nodeOf(const QTreeWidgetItem* item) const;
    void detach(QTreeWidgetItem* item);
    void renumber();
    void refreshItem(QTreeWidgetItem* item);
    void expandQuietly(QTreeWidgetItem* item, bool expanded);
    void userExpanded(QTreeWidgetItem* item, bool expanded);
    QPointF twipsOf(const QPoint& viewportPos) const;
    [[noreturn]] void raise(long number) const;

    View* m_view;
    std::vector<NodePtr> m_nodes;
    // Keys are hashed as plain text: Qt's seeded string hash is slow, and a
    // QHash hashes every key again as it grows; a tree of 10,000 folders
    // spent a third of its fill there.
    struct KeyHash {
        size_t operator()(const QString& key) const noexcept;
    };
    std::unordered_map<QString, NodePtr, KeyHash> m_byKey;
    QHash<const QTreeWidgetItem*, TreeNode*> m_byItem;
    NodePtr m_dropHighlight;
    NodePtr m_pendingEdit;
    QString m_pendingText;
    bool m_editCommitted = false;
    // The open edit was started by a click on the selected node.
    bool m_editByClick = false;
    ImageSource m_images;
    mutable QHash<QString, QIcon> m_iconCache;
    QString m_pathSeparator = QStringLiteral("\\");
    QString m_tag;
    int m_labelEdit = tvwAutomatic;
    int m_style = 7;
    int m_borderStyle = 1;
    int m_quiet = 0;
};
