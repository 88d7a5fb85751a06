#pragma once

#include <QFont>

#include <cstdint>
#include <optional>

class QLabel;
class QTreeView;

// The look of a folder tree, set by the tree-style bits the folder controls
// keep (TVS_* numbers). Each setter records its bit on the tree (TreeStyle)
// and gives the tree the matching look.
namespace MComCtl32 {

enum TreeStyleBits : uint32_t {
    TVS_HASBUTTONS = 0x1,
    TVS_HASLINES = 0x2,
    TVS_LINESATROOT = 0x4,
    TVS_SHOWSELALWAYS = 0x20,
    TVS_NOTOOLTIPS = 0x80,
    TVS_TRACKSELECT = 0x200,
    TVS_SINGLEEXPAND = 0x400,
    TVS_FULLROWSELECT = 0x1000,
};

// The bits recorded on the tree; 0 for null.
uint32_t TreeStyle(const QTreeView* tree);
// True when the tree has the sunken edge.
bool TreeClientEdge(const QTreeView* tree);

// The tree's text colour as 0x00BBGGRR.
int32_t GetTreeTextColor(const QTreeView* tree);
void SetTreeTextColor(QTreeView* tree, uint32_t oleColor);
// Nothing happens without a font.
void SetTreeFont(QTreeView* tree, const std::optional<QFont>& font);
// Selecting an item opens it and closes the branch left.
void SetTreeSingleExpand(QTreeView* tree, bool on);
// Items light up under the mouse.
void SetTreeHotTracking(QTreeView* tree, bool on);
void SetTreeHasButtons(QTreeView* tree, bool on);
// Recorded only: the desktop's tree styles draw no branch lines.
void SetTreeHasLines(QTreeView* tree, bool on);
void SetTreeLinesAtRoot(QTreeView* tree, bool on);
// True hides the selection while the tree has no focus.
void SetTreeHideSelection(QTreeView* tree, bool on);
void SetTreeFullRowSelect(QTreeView* tree, bool on);
void SetTreeToolTips(QTreeView* tree, bool on);
// Border style 0 none, otherwise a sunken edge.
void SetTreeClientEdge(QTreeView* tree, int borderStyle);
// Text on one line, without word wrap.
void SetStaticNoWrap(QLabel* label, bool on);

} // namespace MComCtl32
