/*
 * Gives a Qt tree view the look and behaviour of the TVS_* style bits, along with its text colour,
 * font and edge. The style word is kept on the tree itself as a dynamic property, so a plain
 * QTreeView will do and the bits can be read back from it. Closing the branch left and muting tool
 * tips need code at event time; helper objects owned by the tree do this, testing the recorded
 * bits at each event. The setters do nothing for a null widget.
 */
#include "MComCtl32.h"

#include "controls/shellpath/ShellPath.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPalette>
#include <QTreeView>

namespace MComCtl32 {

namespace {

constexpr const char* kStyleProperty = "tallybookTreeStyle";
constexpr const char* kEdgeProperty = "tallybookTreeEdge";
// The bits a new tree starts with, as the platform's tree control has them.
constexpr uint32_t kInitialStyle = TVS_SHOWSELALWAYS;

// The lowest byte is red, then green, then blue: 0x00112233 gives red 0x33, green 0x22 and blue
// 0x11.
QColor colour(int32_t ref) {
    return QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF);
}

// Changes one bit and keeps the others. On a tree with nothing recorded it starts from
// kInitialStyle, so setting 0x400 first stores 0x420.
void record(QTreeView* tree, uint32_t bit, bool set) {
    uint32_t style = TreeStyle(tree);
    style = set ? (style | bit) : (style & ~bit);
    tree->setProperty(kStyleProperty, style);
}

// Swallows tool tips of a tree that has them off.
class ToolTipFilter : public QObject {
public:
    explicit ToolTipFilter(QTreeView* tree) : QObject(tree), m_tree(tree) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // True stops the event before the viewport sees it. The bit is read at each event, so tips
        // can come back without removing the filter.
        return event->type() == QEvent::ToolTip && (TreeStyle(m_tree) & TVS_NOTOOLTIPS);
    }

private:
    QTreeView* m_tree;
};

// Opens the newly selected branch and closes the one left, while the tree
// has single expand on.
class SingleExpander : public QObject {
public:
    explicit SingleExpander(QTreeView* tree) : QObject(tree), m_tree(tree) {}
    void follow() {
        // One connection per tree is enough; a second would handle every change twice. Without a
        // selection model the flag stays false, so a later call can still connect.
        if (m_following || !m_tree->selectionModel())
            return;
        m_following = true;
        connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex& current, const QModelIndex& previous) {
                    // The connection outlives switching single expand off, so the bit decides
                    // here.
                    if (!(TreeStyle(m_tree) & TVS_SINGLEEXPAND))
                        return;
                    // Climbs from the item left and closes whatever does not lie on the path to
                    // the new one. Going from A/B/C to A/D closes C and B, while A stays open
                    // because it is also above D.
                    for (QModelIndex i = previous; i.isValid(); i = i.parent()) {
                        bool ancestor = false;
                        for (QModelIndex c = current; c.isValid() && !ancestor; c = c.parent())
                            ancestor = c == i;
                        if (!ancestor)
                            m_tree->collapse(i);
                    }
                    m_tree->expand(current);
                });
    }

private:
    QTreeView* m_tree;
    bool m_following = false;
};

// One helper of each kind per tree, found again by its name.
template <typename Helper> Helper* helperOf(QTreeView* tree, const char* name) {
    // The name alone vouches for the cast below, so each helper class needs a name of its own.
    const QString objectName = QString::fromLatin1(name);
    if (auto* helper = tree->findChild<QObject*>(objectName, Qt::FindDirectChildrenOnly))
        return static_cast<Helper*>(helper);
    auto* helper = new Helper(tree);
    helper->setObjectName(objectName);
    return helper;
}

} // namespace

uint32_t TreeStyle(const QTreeView* tree) {
    if (!tree)
        return 0;
    const QVariant style = tree->property(kStyleProperty);
    // An unset property differs from a recorded 0: the first yields the starting bits, the second
    // really has none set.
    return style.isValid() ? style.toUInt() : kInitialStyle;
}

bool TreeClientEdge(const QTreeView* tree) {
    return tree && tree->property(kEdgeProperty).toBool();
}

int32_t GetTreeTextColor(const QTreeView* tree) {
    // No packed colour is negative, so -1 cannot be mistaken for one.
    if (!tree)
        return -1;
    const QColor c = tree->palette().color(QPalette::Active, QPalette::Text);
    return int32_t(c.red() | (c.green() << 8) | (c.blue() << 16));
}

void SetTreeTextColor(QTreeView* tree, uint32_t oleColor) {
    if (!tree)
        return;
    const int32_t ref = shellpath::TranslateOleColor(oleColor);
    // Leaves the palette alone when the colour is already in place. A negative ref never matches
    // here, since a tree's own colour is at least 0, and goes on to the default below.
    if (ref == GetTreeTextColor(tree))
        return;
    QPalette palette = tree->palette();
    // A colour that names none gives the tree its default text colour back.
    const QColor c = ref < 0 ? QApplication::palette(tree).color(QPalette::Text) : colour(ref);
    palette.setColor(QPalette::Text, c);
    palette.setColor(QPalette::WindowText, c);
    tree->setPalette(palette);
    tree->viewport()->update();
}

void SetTreeFont(QTreeView* tree, const std::optional<QFont>& font) {
    if (tree && font)
        tree->setFont(*font);
}

void SetTreeSingleExpand(QTreeView* tree, bool on) {
    if (!tree)
        return;
    // The bit is recorded before the helper is attached; turning the option off needs only the
    // bit, as the handler checks it.
    record(tree, TVS_SINGLEEXPAND, on);
    if (on)
        helperOf<SingleExpander>(tree, "tallybookSingleExpander")->follow();
}

void SetTreeHotTracking(QTreeView* tree, bool on) {
    if (!tree)
        return;
    record(tree, TVS_TRACKSELECT, on);
    tree->setMouseTracking(on);
    tree->viewport()->setAttribute(Qt::WA_Hover, on);
}

void SetTreeHasButtons(QTreeView* tree, bool on) {
    if (!tree)
        return;
    record(tree, TVS_HASBUTTONS, on);
    // The null string drops the rule, which hands the branch pictures back to the widget style.
    tree->setStyleSheet(
        on ? QString() : QStringLiteral("QTreeView::branch { image: none; border-image: none; }"));
}

void SetTreeHasLines(QTreeView* tree, bool on) {
    if (tree)
        record(tree, TVS_HASLINES, on);
}

void SetTreeLinesAtRoot(QTreeView* tree, bool on) {
    if (!tree)
        return;
    record(tree, TVS_LINESATROOT, on);
    tree->setRootIsDecorated(on);
}

void SetTreeHideSelection(QTreeView* tree, bool on) {
    if (!tree)
        return;
    record(tree, TVS_SHOWSELALWAYS, !on);
    QPalette palette = tree->palette();
    // Qt paints an unfocused window's selection from the Inactive colours. Giving them the plain
    // background and text colours makes the selected row look like any other.
    if (on) {
        palette.setColor(QPalette::Inactive, QPalette::Highlight,
                         palette.color(QPalette::Inactive, QPalette::Base));
        palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         palette.color(QPalette::Inactive, QPalette::Text));
    } else {
        // Copying the Active colours keeps the selection equally strong without focus.
        palette.setColor(QPalette::Inactive, QPalette::Highlight,
                         palette.color(QPalette::Active, QPalette::Highlight));
        palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         palette.color(QPalette::Active, QPalette::HighlightedText));
    }
    tree->setPalette(palette);
}

void SetTreeFullRowSelect(QTreeView* tree, bool on) {
    if (!tree)
        return;
    record(tree, TVS_FULLROWSELECT, on);
    tree->setAllColumnsShowFocus(on);
}

void SetTreeToolTips(QTreeView* tree, bool on) {
    if (!tree)
        return;
    record(tree, TVS_NOTOOLTIPS, !on);
    // Qt moves a filter that is already installed instead of adding it twice, so repeated calls
    // are harmless. Tool tip events arrive at the viewport, not at the tree.
    tree->viewport()->installEventFilter(helperOf<ToolTipFilter>(tree, "tallybookToolTipFilter"));
}

void SetTreeClientEdge(QTreeView* tree, int borderStyle) {
    if (!tree)
        return;
    // The edge has a property of its own because it is no bit of the style word.
    tree->setProperty(kEdgeProperty, borderStyle != 0);
    tree->setFrameShape(borderStyle != 0 ? QFrame::StyledPanel : QFrame::NoFrame);
    tree->setFrameShadow(QFrame::Sunken);
}

void SetStaticNoWrap(QLabel* label, bool on) {
    // The sense is reversed: on means no wrapping.
    if (label)
        label->setWordWrap(!on);
}

} // namespace MComCtl32
