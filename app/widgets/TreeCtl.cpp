/*
 * Wraps a QTreeWidget so that hosts deal with nodes and twips instead of Qt items and pixels. Each
 * added node is stored in m_nodes in order of adding, found by item through m_byItem and, if it
 * has a key, by key through m_byKey; m_index is its place in m_nodes plus one, and all of these
 * must change together. The inner view turns mouse, key and drag events into the control's
 * signals, while the delegate paints pictures and holds typed text back. An edit runs from
 * BeforeLabelEdit through the delegate's stored text to closeEditor, which raises AfterLabelEdit
 * and only then changes the node. While m_quiet is above zero, expanding and collapsing raise no
 * signals.
 */
#include "TreeCtl.h"

#include "platform/core/AppError.h"
#include "platform/ui/InputCodes.h"
#include "platform/ui/Twips.h"

#include "platform/ui/ImageList.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <string_view>

namespace {

struct ErrorText {
    long number;
    const char* text;
};

constexpr ErrorText kErrors[] = {
    {tvErrInvalidArgument, "Invalid procedure call or argument"},
    {tvErrIndexOutOfBounds, "Index out of bounds"},
    {tvErrElementNotFound, "Element not found"},
    {tvErrKeyNotUnique, "Key is not unique in collection"},
    {tvErrNodeRemoved, "The node has been removed from its tree"},
};

// Scans the table for the number; one that is not listed gives an empty text, so raise still
// throws, only without a description.
QString errorText(long number) {
    for (const auto& e : kErrors)
        if (e.number == number)
            return QString::fromUtf8(e.text);
    return QString();
}

// The walk starts at the parent, so an item does not count as below itself, and a null item is
// below nothing. Remove therefore tests for the item itself separately.
bool isBelow(const QTreeWidgetItem* item, const QTreeWidgetItem* ancestor) {
    for (auto* p = item ? item->parent() : nullptr; p; p = p->parent())
        if (p == ancestor)
            return true;
    return false;
}

} // namespace

// The inner tree: turns the widget's own events into the control's events.
class TreeCtl::View : public QTreeWidget {
public:
    explicit View(TreeCtl* owner) : QTreeWidget(owner), m_owner(owner) {
        setColumnCount(1);
        header()->hide();
        setSelectionMode(QAbstractItemView::SingleSelection);
        setAcceptDrops(true);
        // NoDragDrop stops the view from starting drags and moving items by itself. The viewport
        // is then told separately to accept drops, because the drag events arrive there before
        // they reach the handlers below.
        setDragDropMode(QAbstractItemView::NoDragDrop);
        viewport()->setAcceptDrops(true);
        // Without tracking, Qt reports moves only while a button is held, and MouseMove would stay
        // silent for a hovering pointer.
        setMouseTracking(true);
    }

    QTreeWidgetItem* item(const QModelIndex& index) const { return itemFromIndex(index); }
    bool editing() const { return state() == EditingState; }
    // The item whose picture or text lies under a point; the plus/minus
    // button and the lines before it belong to no item.
    QTreeWidgetItem* itemOn(const QPoint& pos) const {
        QTreeWidgetItem* item = itemAt(pos);
        return item && visualItemRect(item).contains(pos) ? item : nullptr;
    }
    void repaintItem(QTreeWidgetItem* item) { viewport()->update(visualRect(indexFromItem(item))); }

protected:
    // Gatekeeper for each attempt to open the edit box. Qt passes AllEditTriggers when editItem is
    // called, and also when its delayed edit after a click fires; m_clickPending tells these two
    // apart. Calls during an open edit or without a valid index go straight to Qt.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override {
        if (state() == EditingState || !index.isValid())
            return QTreeWidget::edit(index, trigger, event);
        // A click on the selected node asks first; the view opens the box
        // only after the double-click interval, through a second, untriggered
        // call that still stems from the click.
        const bool fromClick =
            trigger == SelectedClicked || (trigger == AllEditTriggers && m_clickPending);
        // Used up here, so that one click can mark only the next call as its own.
        m_clickPending = false;
        // Only edits the user starts, or StartLabelEdit, reach the host.
        const bool programmatic = trigger == AllEditTriggers;
        // Qt also calls edit for plain presses and current-item changes. Those triggers are not
        // enabled, and leaving here keeps the host from being asked about an edit that would not
        // start.
        if (!programmatic && !(editTriggers() & trigger))
            return false;
        // In manual mode a click or F2 stops here, while StartLabelEdit passes because it arrives
        // as AllEditTriggers.
        if (m_owner->m_labelEdit == tvwManual && !programmatic)
            return false;
        int cancel = 0;
        emit m_owner->BeforeLabelEdit(&cancel);
        if (cancel != 0)
            return false;
        // Remembers the node rather than the item: closeEditor can then ask whether the node is
        // still valid even if its item has been deleted meanwhile.
        m_owner->m_pendingEdit = m_owner->nodeOf(item(index));
        m_owner->m_editCommitted = false;
        m_owner->m_editByClick = fromClick;
        const bool opened = QTreeWidget::edit(index, trigger, event);
        // A successful SelectedClicked call has only started Qt's timer. The flag carries the
        // click over to the later AllEditTriggers call, which opens the box.
        m_clickPending = opened && trigger == SelectedClicked;
        return opened;
    }

    // Ends an edit. If the delegate stored a text first, m_editCommitted is set and the host is
    // asked; after Escape nothing was stored, so the method returns without a signal and the node
    // keeps its name.
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override {
        QTreeWidget::closeEditor(editor, hint);
        // The host hears of the edit once the editor is gone, so that it may
        // rebuild the tree from its handler.
        NodePtr node = std::move(m_owner->m_pendingEdit);
        // Emptied before the signal, so that a handler which starts another edit finds the slot
        // free and its own pending node is not wiped afterwards.
        m_owner->m_pendingEdit.reset();
        if (!node || !m_owner->m_editCommitted)
            return;
        m_owner->m_editCommitted = false;
        // An emptied name is taken back, as Escape would: a node always has one.
        if (m_owner->m_pendingText.trimmed().isEmpty())
            return;
        // A name left as it was changes nothing: the host hears nothing.
        if (node->IsValid() && m_owner->m_pendingText == node->Text())
            return;
        int cancel = 0;
        // The handler gets a local copy it may change, and an edit begun inside the handler cannot
        // overwrite it through m_pendingText.
        QString text = m_owner->m_pendingText;
        emit m_owner->AfterLabelEdit(&cancel, &text);
        // The handler may have removed the node or cleared the tree, so validity is checked again
        // before the text is written.
        if (cancel == 0 && node->IsValid())
            node->SetText(text);
    }

    void mousePressEvent(QMouseEvent* e) override {
        // Uses itemOn, so a press on the plus/minus button leaves no pressed node and cannot
        // become a NodeClick. The empty-space test further down uses itemAt instead, so that such
        // a press still reaches Qt and expands the row.
        m_pressed = itemOn(e->position().toPoint());
        const QPointF t = m_owner->twipsOf(e->position().toPoint());
        // Raised before Qt handles the press, so during MouseDown SelectedItem still gives the
        // previous selection.
        emit m_owner->MouseDown(ui::MouseButtonsCode(e->button()),
                                ui::ShiftStateCode(e->modifiers()), t.x(), t.y());
        // A press on empty space below the nodes keeps the selection: the
        // host goes on showing what the selected node stands for.
        if (!itemAt(e->position().toPoint())) {
            setFocus(Qt::MouseFocusReason);
            return;
        }
        QTreeWidget::mousePressEvent(e);
    }

    void mouseMoveEvent(QMouseEvent* e) override {
        const QPointF t = m_owner->twipsOf(e->position().toPoint());
        // Passes buttons(), all the buttons held during the move; the press and release handlers
        // pass button(), the single one that changed.
        emit m_owner->MouseMove(ui::MouseButtonsCode(e->buttons()),
                                ui::ShiftStateCode(e->modifiers()), t.x(), t.y());
        QTreeWidget::mouseMoveEvent(e);
    }

    // Qt handles the release first, then the signals follow in the order MouseUp, NodeClick,
    // Click. NodeClick needs the left button pressed and released on the same node; Click follows
    // a left release even over empty space.
    void mouseReleaseEvent(QMouseEvent* e) override {
        QTreeWidget::mouseReleaseEvent(e);
        const QPointF t = m_owner->twipsOf(e->position().toPoint());
        QTreeWidgetItem* released = itemOn(e->position().toPoint());
        const bool nodeClick = e->button() == Qt::LeftButton && released && released == m_pressed;
        m_pressed = nullptr;
        emit m_owner->MouseUp(ui::MouseButtonsCode(e->button()), ui::ShiftStateCode(e->modifiers()),
                              t.x(), t.y());
        if (nodeClick) {
            // The node is looked up after MouseUp was raised. nodeOf searches by address without
            // reading the item, so an item that a MouseUp handler removed is not touched.
            if (NodePtr node = m_owner->nodeOf(released))
                emit m_owner->NodeClick(node);
        }
        if (e->button() == Qt::LeftButton)
            emit m_owner->Click();
    }

    void mouseDoubleClickEvent(QMouseEvent* e) override {
        // A double click withdraws the waiting click, so an edit opened later does not count as
        // started by it.
        m_clickPending = false;
        QTreeWidget::mouseDoubleClickEvent(e);
        if (e->button() == Qt::LeftButton)
            emit m_owner->DblClick();
    }

    // A key passes up to three stages: KeyDown with a key code, KeyPress with a character, then
    // Qt's own handling. A handler stops it by setting the value to 0; any other change to the
    // value has no effect, because Qt receives the original event.
    void keyPressEvent(QKeyEvent* e) override {
        if (!m_owner->IsEditing()) {
            int keyCode = ui::KeyCodeOf(e->key());
            if (keyCode != 0) {
                emit m_owner->KeyDown(&keyCode, ui::ShiftStateCode(e->modifiers()));
                if (keyCode == 0) {
                    e->accept();
                    return;
                }
            }
        }
        int keyAscii = 0;
        const QString text = e->text();
        // Letters with Ctrl are computed from the key and not from the event's text: Ctrl+C gives
        // 67 - 65 + 1 = 3. This also serves the events the delegate posts, which carry no text.
        if ((e->modifiers() & Qt::ControlModifier) && e->key() >= Qt::Key_A &&
            e->key() <= Qt::Key_Z)
            keyAscii = e->key() - Qt::Key_A + 1; // control characters, Ctrl+V is 22
        else if (!text.isEmpty() && text.at(0).isPrint())
            keyAscii = text.at(0).unicode();
        else if (!text.isEmpty() && text.at(0).unicode() < 32)
            keyAscii = text.at(0).unicode(); // Enter, Escape, Backspace, Tab
        if (keyAscii != 0) {
            emit m_owner->KeyPress(&keyAscii);
            if (keyAscii == 0) {
                e->accept();
                return;
            }
        }
        // Read after the KeyDown and KeyPress handlers have run, so a selection they moved
        // themselves is not reported as KeySelect.
        QTreeWidgetItem* before = currentItem();
        QTreeWidget::keyPressEvent(e);
        // Arrow keys, Home, End and letters move the selection as a click does.
        QTreeWidgetItem* after = currentItem();
        if (after && after != before && !m_owner->IsEditing()) {
            if (NodePtr node = m_owner->nodeOf(after))
                emit m_owner->KeySelect(node);
        }
    }

    // Drags come from other widgets of the program (the link list); drops
    // from outside the program have no source and are not taken.
    void dragEnterEvent(QDragEnterEvent* e) override {
        // The source is a widget only when the drag began in this program. Taken drags are
        // accepted whatever the host does in DragOver, which has no way to refuse.
        if (!e->source()) {
            e->ignore();
            return;
        }
        const QPointF t = m_owner->twipsOf(e->position().toPoint());
        emit m_owner->DragOver(e->source(), t.x(), t.y(), tvDragEnter);
        e->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* e) override {
        if (!e->source()) {
            e->ignore();
            return;
        }
        const QPointF t = m_owner->twipsOf(e->position().toPoint());
        emit m_owner->DragOver(e->source(), t.x(), t.y(), tvDragOver);
        e->acceptProposedAction();
    }
    void dragLeaveEvent(QDragLeaveEvent*) override {
        // A leave event has no source or position, so hosts must expect a null source with the
        // state tvDragLeave.
        emit m_owner->DragOver(nullptr, 0, 0, tvDragLeave);
    }
    void dropEvent(QDropEvent* e) override {
        if (!e->source()) {
            e->ignore();
            return;
        }
        const QPointF t = m_owner->twipsOf(e->position().toPoint());
        emit m_owner->DragDrop(e->source(), t.x(), t.y());
        e->acceptProposedAction();
    }

public:
    // True from a click on the selected node until the next edit call that gets past the first
    // test in edit. It is public because StartLabelEdit has to clear it.
    bool m_clickPending = false;

    // The commit must come before the close: commitData lets the delegate store the text and set
    // m_editCommitted, and closeEditor then raises AfterLabelEdit before this method returns. In
    // the other order the typed text would be lost.
    void finishEdit() {
        if (!editing())
            return;
        if (QWidget* editor = indexWidget(currentIndex())) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }

private:
    TreeCtl* m_owner;
    // Compared by address only and never followed, so it does no harm if the item is deleted
    // between press and release.
    QTreeWidgetItem* m_pressed = nullptr;
};

// Draws each node's picture by its state and holds an edit back until the
// host has had its say.
class TreeCtl::Delegate : public QStyledItemDelegate {
public:
    Delegate(TreeCtl* owner) : QStyledItemDelegate(owner), m_owner(owner) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // The box stands over the name, framed and opaque, its text on the
        // tree's reading side whatever the name's own direction.
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setFrame(true);
            line->setAutoFillBackground(true);
            line->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter |
                               (m_owner->m_view->isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft));
        }
        // Marks the new box as not yet typed into. The guarded pointer turns null when the box is
        // destroyed, so a later box cannot be mistaken for it.
        m_untouched = editor;
        return editor;
    }

    // Deliberately leaves the model alone: the text waits in m_pendingText until closeEditor has
    // asked the host, which can still cancel or replace it.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const override {
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            m_owner->m_pendingText = line->text();
            m_owner->m_editCommitted = true;
        }
    }

protected:
    // A box opened by a click on the selected node that the user has not yet
    // typed into: Delete or Ctrl+V there meant the node (the click only
    // selected it; a paste there adds the clipboard's files, it does not
    // rename), so the box closes and the tree takes the key.
    bool eventFilter(QObject* object, QEvent* event) override {
        // Once m_untouched is null, events go straight to Qt's delegate; only the first real key
        // or mouse press in a box is examined here.
        const QEvent::Type type = event->type();
        if (object == m_untouched &&
            (type == QEvent::KeyPress || type == QEvent::ShortcutOverride ||
             type == QEvent::MouseButtonPress)) {
            auto* key = type == QEvent::MouseButtonPress ? nullptr : static_cast<QKeyEvent*>(event);
            // Ctrl or Shift pressed on its own, on the way to a combination,
            // types nothing.
            if (key && (key->key() == Qt::Key_Control || key->key() == Qt::Key_Shift ||
                        key->key() == Qt::Key_Alt || key->key() == Qt::Key_Meta))
                return false;
            // Applies only to a box opened by a click. After F2 or StartLabelEdit the user meant
            // to edit, so Delete and paste stay with the text.
            const bool handedOn =
                key && m_owner->m_editByClick &&
                ((key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) ||
                 key->matches(QKeySequence::Paste));
            // Qt sends ShortcutOverride ahead of the KeyPress for the same key. The box must stay
            // marked as untouched here, or the KeyPress that follows would no longer be
            // recognised.
            if (type == QEvent::ShortcutOverride) {
                // The box's own paste must not take Ctrl+V first.
                if (handedOn)
                    event->accept();
                return handedOn;
            }
            m_untouched = nullptr;
            if (handedOn) {
                auto* editor = static_cast<QWidget*>(object);
                // Closes without committing, so closeEditor finds m_editCommitted false and the
                // host hears no AfterLabelEdit.
                emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
                // Posted rather than sent, so the tree handles the key after this filter has
                // returned and the box is closing. The event queue owns the new event. In
                // keyPressEvent the key then reaches the host as KeyDown and, for Ctrl+V, as
                // KeyPress 22.
                QCoreApplication::postEvent(
                    m_owner->m_view, new QKeyEvent(QEvent::KeyPress, key->key(), key->modifiers()));
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const NodePtr node = m_owner->nodeOf(m_owner->m_view->item(index));
        if (!node)
            return;
        // Bit 1 of the style switches pictures on: 7 & 1 is 1 and shows them, 6 & 1 is 0 and
        // leaves the text alone.
        if (m_owner->m_style & 1) {
            const QIcon icon = m_owner->Picture(node->ShownImage());
            if (!icon.isNull()) {
                option->icon = icon;
                option->features |= QStyleOptionViewItem::HasDecoration;
            }
        }
        // Paints the drop target in selection colours without selecting it, so the real selection
        // survives a drag.
        if (node == m_owner->m_dropHighlight) {
            option->backgroundBrush = option->palette.brush(QPalette::Highlight);
            option->palette.setBrush(QPalette::Text,
                                     option->palette.brush(QPalette::HighlightedText));
        }
    }

private:
    TreeCtl* m_owner;
    mutable QPointer<QObject> m_untouched;
};

TreeCtl::TreeCtl(QWidget* parent) : QWidget(parent), m_view(new View(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_view->setItemDelegate(new Delegate(this));
    // Set once for both label modes; View::edit turns these triggers away while the mode is
    // manual.
    m_view->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setFocusProxy(m_view);
    // Qt emits these signals for expansion by code as well as by the user; userExpanded drops the
    // former by looking at m_quiet.
    connect(m_view, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* item) { userExpanded(item, true); });
    connect(m_view, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* item) { userExpanded(item, false); });
}

TreeCtl::~TreeCtl() {
    // The view goes first: closing an open editor must still find the
    // members it reports to.
    ++m_quiet;
    // With no pending node, an editor that closes while the view is deleted returns early from
    // closeEditor and raises nothing to the host.
    m_pendingEdit.reset();
    m_editCommitted = false;
    delete m_view;
    m_view = nullptr;
    // References kept by callers outlive the control; they read as removed.
    for (auto& node : m_nodes) {
        node->m_tree = nullptr;
        node->m_item = nullptr;
    }
}

QTreeWidget* TreeCtl::view() const {
    return m_view;
}

void TreeCtl::raise(long number) const {
    throw AppError(number, errorText(number), QStringLiteral("TreeCtl"));
}

// An empty relative key means no relative, while a key that is not in the tree raises
// tvErrElementNotFound through Node.
NodePtr TreeCtl::Add(const QString& relativeKey, int relationship, const QString& key,
                     const QString& text, const QString& image, const QString& selectedImage) {
    QTreeWidgetItem* relative = nullptr;
    if (!relativeKey.isEmpty())
        relative = Node(relativeKey)->m_item;
    return insert(relative, relationship, key, text, image, selectedImage);
}

NodePtr TreeCtl::Add(const NodePtr& relative, int relationship, const QString& key,
                     const QString& text, const QString& image, const QString& selectedImage) {
    if (relative && (!relative->IsValid() || relative->m_tree != this))
        raise(tvErrElementNotFound);
    return insert(relative ? relative->m_item : nullptr, relationship, key, text, image,
                  selectedImage);
}

NodePtr TreeCtl::AddAt(int relativeIndex, int relationship, const QString& key, const QString& text,
                       const QString& image, const QString& selectedImage) {
    return insert(Node(relativeIndex)->m_item, relationship, key, text, image, selectedImage);
}

// All forms of Add end here. Both checks run before the item is created, so a refused call leaves
// the tree unchanged. The relationship is checked only when there is a relative; without one it is
// ignored. Empty keys are exempt from the uniqueness check, so many nodes may have none.
NodePtr TreeCtl::insert(QTreeWidgetItem* relative, int relationship, const QString& key,
                        const QString& text, const QString& image, const QString& selectedImage) {
    if (relative && (relationship < tvwFirst || relationship > tvwChild))
        raise(tvErrInvalidArgument);
    if (!key.isEmpty() && m_byKey.count(key) != 0)
        raise(tvErrKeyNotUnique);

    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
    ++m_quiet;
    if (!relative) {
        m_view->addTopLevelItem(item);
    } else if (relationship == tvwChild) {
        relative->addChild(item);
    } else {
        QTreeWidgetItem* parent = relative->parent();
        // Positions count among the siblings before the insertion. With siblings A, B, C and B as
        // the relative, at is 1 and count is 3: first gives 0, last 3, next 2 and previous 1,
        // which pushes B down.
        const int at =
            parent ? parent->indexOfChild(relative) : m_view->indexOfTopLevelItem(relative);
        const int count = parent ? parent->childCount() : m_view->topLevelItemCount();
        int position = count;
        switch (relationship) {
        case tvwFirst:
            position = 0;
            break;
        case tvwLast:
            position = count;
            break;
        case tvwNext:
            position = at + 1;
            break;
        case tvwPrevious:
            position = at;
            break;
        default:
            break;
        }
        if (parent)
            parent->insertChild(position, item);
        else
            m_view->insertTopLevelItem(position, item);
    }
    --m_quiet;

    NodePtr node(new TreeNode(this, item, key));
    node->m_image = image;
    node->m_selectedImage = selectedImage;
    m_nodes.push_back(node);
    // Taken after the push, so the first node gets 1. The index follows the order of adding, not
    // the place in the tree: a node inserted as first sibling still gets the highest index.
    node->m_index = static_cast<int>(m_nodes.size());
    m_byItem.insert(item, node.get());
    if (!key.isEmpty())
        m_byKey.emplace(key, node);
    return node;
}

NodePtr TreeCtl::Node(int index) const {
    if (index < 1 || index > Count())
        raise(tvErrIndexOutOfBounds);
    return m_nodes[static_cast<size_t>(index - 1)];
}

NodePtr TreeCtl::Node(const QString& key) const {
    NodePtr node = Find(key);
    if (!node)
        raise(tvErrElementNotFound);
    return node;
}

// insert stores no empty keys, so looking for one finds nothing. Keys are compared exactly,
// including case.
NodePtr TreeCtl::Find(const QString& key) const {
    const auto found = m_byKey.find(key);
    return found == m_byKey.end() ? NodePtr() : found->second;
}

size_t TreeCtl::KeyHash::operator()(const QString& key) const noexcept {
    // Hashes the string's UTF-16 units in place, without copying. Equal strings have equal units,
    // so they get the same hash, as the map requires.
    return std::hash<std::u16string_view>()(
        std::u16string_view(reinterpret_cast<const char16_t*>(key.utf16()), size_t(key.size())));
}

NodePtr TreeCtl::nodeOf(const QTreeWidgetItem* item) const {
    if (!item)
        return nullptr;
    TreeNode* node = m_byItem.value(item);
    if (!node)
        return nullptr;
    // Goes through m_index to return the shared reference held in m_nodes instead of the bare
    // pointer. This takes constant time but is right only while the numbering is current, so
    // renumber must follow an erase before anything calls nodeOf.
    return m_nodes[static_cast<size_t>(node->m_index - 1)];
}

void TreeCtl::Remove(int index) {
    Remove(Node(index));
}

void TreeCtl::Remove(const QString& key) {
    Remove(Node(key));
}

// Removes a node and its subtree in a fixed order: detach marks the nodes invalid, the list is
// purged and renumbered, and the items are deleted last. Anything the view asks during the
// deletion then meets consistent tables.
void TreeCtl::Remove(const NodePtr& node) {
    if (!node || !node->IsValid() || node->m_tree != this)
        raise(tvErrElementNotFound);
    // Kept in a local because detach clears the node's own pointer before the item is deleted.
    QTreeWidgetItem* item = node->m_item;
    QTreeWidgetItem* selected = m_view->currentItem();
    // Has to be worked out before the deletion, since Qt then moves the current item elsewhere. It
    // covers a selected node that is removed itself or lies below the removed one.
    const bool takesSelection =
        selected && selected->isSelected() && (selected == item || isBelow(selected, item));
    detach(item);
    m_nodes.erase(std::remove_if(m_nodes.begin(), m_nodes.end(),
                                 [](const NodePtr& n) { return !n->IsValid(); }),
                  m_nodes.end());
    // Later nodes move up: of five nodes, removing 2 with its child 4 leaves the old 1, 3 and 5 as
    // 1, 2 and 3. Indexes kept by callers are stale after a removal, while keys and node
    // references still hold.
    renumber();
    if (m_dropHighlight && !m_dropHighlight->IsValid())
        m_dropHighlight.reset();
    if (m_pendingEdit && !m_pendingEdit->IsValid())
        m_pendingEdit.reset();
    ++m_quiet;
    // Deleting the item also deletes its child items and takes it out of the view, which is why
    // detach had to visit the whole subtree first.
    delete item;
    // The selection moves to a neighbour of a removed selected node.
    if (QTreeWidgetItem* current = m_view->currentItem();
        takesSelection && current && !current->isSelected())
        current->setSelected(true);
    --m_quiet;
}

// Works through the children first, then drops the node from both lookup tables and marks it as
// removed. It leaves m_nodes alone: that list keeps the node alive during these steps, and the
// caller must purge it.
void TreeCtl::detach(QTreeWidgetItem* item) {
    for (int i = 0; i < item->childCount(); ++i)
        detach(item->child(i));
    TreeNode* node = m_byItem.take(item);
    if (!node)
        return;
    if (!node->m_key.isEmpty())
        m_byKey.erase(node->m_key);
    node->m_tree = nullptr;
    node->m_item = nullptr;
}

void TreeCtl::renumber() {
    int i = 0;
    // Visits each remaining node, so removing many nodes one by one costs a full pass each time;
    // Clear avoids that.
    for (auto& node : m_nodes)
        node->m_index = ++i;
}

// Invalidates the nodes and empties the tables before the view drops its items. References kept by
// callers then read as removed, and an editor closed by the clearing has no pending node to
// report.
void TreeCtl::Clear() {
    for (auto& node : m_nodes) {
        node->m_tree = nullptr;
        node->m_item = nullptr;
    }
    m_nodes.clear();
    m_byKey.clear();
    m_byItem.clear();
    m_dropHighlight.reset();
    m_pendingEdit.reset();
    ++m_quiet;
    m_view->clear();
    --m_quiet;
}

NodePtr TreeCtl::SelectedItem() const {
    QTreeWidgetItem* current = m_view->currentItem();
    // Qt can have a current item that is not selected, for instance after its neighbour was
    // deleted; that counts as no selection.
    if (!current || !current->isSelected())
        return nullptr;
    return nodeOf(current);
}

void TreeCtl::SetSelectedItem(const NodePtr& node) {
    if (node && (!node->IsValid() || node->m_tree != this))
        raise(tvErrElementNotFound);
    // Moving the selection ends an open edit, and the host may rebuild the
    // tree on hearing of it: the edit ends first, out of the selection's way.
    if (IsEditing()) {
        // Raises AfterLabelEdit at once if a text was changed. The handler may remove the very
        // node to be selected, hence the second check below.
        FinishLabelEdit();
        if (node && !node->IsValid())
            return;
    }
    // Qt may expand parents to bring the new current item into view; the counter keeps that from
    // reaching the host as Expand.
    ++m_quiet;
    if (!node) {
        m_view->clearSelection();
        m_view->setCurrentItem(nullptr);
    } else {
        m_view->setCurrentItem(node->m_item);
        node->m_item->setSelected(true);
    }
    --m_quiet;
}

void TreeCtl::SetDropHighlight(const NodePtr& node) {
    if (node && (!node->IsValid() || node->m_tree != this))
        raise(tvErrElementNotFound);
    // Swapped before repainting, so that the old row is drawn plain and the new one highlighted. A
    // null node just removes the highlight.
    NodePtr previous = std::exchange(m_dropHighlight, node);
    if (previous && previous->IsValid())
        m_view->repaintItem(previous->m_item);
    if (node)
        m_view->repaintItem(node->m_item);
}

// Maps from the viewport to the control first, so the frame's width is part of the result; HitTest
// makes the same journey backwards.
QPointF TreeCtl::twipsOf(const QPoint& viewportPos) const {
    const QPoint p = m_view->viewport()->mapTo(this, viewportPos);
    return QPointF(ui::TwipsFromPixels(p.x()), ui::TwipsFromPixels(p.y()));
}

NodePtr TreeCtl::HitTest(double x, double y) const {
    const QPoint local(ui::PixelsFromTwips(x), ui::PixelsFromTwips(y));
    const QPoint vp = m_view->viewport()->mapFrom(this, local);
    // Points on the border, on a scroll bar or outside the control belong to no node.
    if (!m_view->viewport()->rect().contains(vp))
        return nullptr;
    return nodeOf(m_view->itemOn(vp));
}

void TreeCtl::SetImageList(const ImageList* list) {
    // Only the pointer is captured, and the list is asked at painting time, so pictures added to
    // it later can still appear.
    if (!list)
        SetImageSource(nullptr);
    else
        SetImageSource([list](const QString& key) { return list->Picture(Variant(key)); });
}

void TreeCtl::SetImageSource(ImageSource source) {
    m_images = std::move(source);
    // Icons cached from the old source would otherwise go on showing under the same keys.
    m_iconCache.clear();
    m_view->viewport()->update();
}

// Asks the source once for each key that has a picture. A picture replaced later under the same
// key stays hidden by the cache until the source is set again.
QIcon TreeCtl::Picture(const QString& key) const {
    if (key.isEmpty() || !m_images)
        return QIcon();
    // Only found pictures are kept: a list filled later still shows.
    auto it = m_iconCache.constFind(key);
    if (it != m_iconCache.constEnd())
        return *it;
    QIcon icon = m_images(key);
    if (!icon.isNull())
        m_iconCache.insert(key, icon);
    return icon;
}

void TreeCtl::SetLabelEdit(int mode) {
    // Any value other than tvwManual counts as automatic.
    m_labelEdit = mode == tvwManual ? tvwManual : tvwAutomatic;
}

void TreeCtl::StartLabelEdit() {
    NodePtr node = SelectedItem();
    if (!node)
        return;
    m_view->scrollToItem(node->m_item);
    // Cleared so that this edit does not pass for one started by a click, which would make Delete
    // in the fresh box act on the node.
    m_view->m_clickPending = false;
    m_view->editItem(node->m_item);
}

void TreeCtl::FinishLabelEdit() {
    m_view->finishEdit();
}

bool TreeCtl::IsEditing() const {
    return m_view->editing();
}

void TreeCtl::SetStyle(int style) {
    m_style = style;
    // Bit 2 controls the expand buttons of the top-level nodes; bit 1 is read by the delegate when
    // it paints. Style 7 has both, style 1 only the pictures.
    m_view->setRootIsDecorated((style & 2) != 0);
    m_view->viewport()->update();
}

void TreeCtl::SetBorderStyle(int style) {
    m_borderStyle = style;
    m_view->setFrameShape(style == 0 ? QFrame::NoFrame : QFrame::StyledPanel);
}

void TreeCtl::refreshItem(QTreeWidgetItem* item) {
    m_view->repaintItem(item);
}

void TreeCtl::expandQuietly(QTreeWidgetItem* item, bool expanded) {
    // A counter and not a flag, so that nested quiet sections work: the inner one ending does not
    // let signals through while the outer one is still running.
    ++m_quiet;
    item->setExpanded(expanded);
    --m_quiet;
}

// Receives all expansion signals of the view and passes on those that did not come from a quiet
// section. The local node reference keeps the node object alive while handlers run, so it can
// still be asked whether it is valid.
void TreeCtl::userExpanded(QTreeWidgetItem* item, bool expanded) {
    if (m_quiet > 0)
        return;
    NodePtr node = nodeOf(item);
    if (!node)
        return;
    if (!expanded) {
        // A selection hidden by the collapse moves up to the collapsed node.
        if (isBelow(m_view->currentItem(), item))
            SetSelectedItem(node);
        emit Collapse(node);
    } else {
        emit Expand(node);
    }
    // A handler may have rebuilt the tree (it can pump events); the item is
    // gone with its node then.
    if (node->IsValid())
        refreshItem(item);
}
