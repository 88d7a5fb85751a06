#pragma once

#include <QRect>
#include <QString>

class QWidget;
class TreeCtl;
class cFoldTree;

// The drop-down folder chooser of the scan and options dialogs: a copy of
// the main folder tree that drops below a folder label and lifts again. The
// tree's tag says "Lifted" or "Downed" (empty before the first drop).
namespace folderchooser {

// Twips of the chooser: the label's row and the lifted height.
constexpr int kRowHeight = 280;

// Style, border and pictures, and the place below the label (in the tree's
// parent's coordinates), one row high.
void Define(TreeCtl& chooser, const QRect& label);
// Copies the main tree (none: only the root) into the chooser; a failed
// step makes the dialog not topmost and shows the tree object's error text.
void Load(cFoldTree& foldTree, TreeCtl* mainTree, TreeCtl& chooser, QWidget* dialog);
bool IsDowned(const TreeCtl& chooser);
// Shows the tree 500 twips high, grown by 50 twips for each step from 280
// up to the dialog's height less the margin.
void Drop(TreeCtl& chooser, int dialogHeightPixels, int bottomMarginTwips);
// Hides the tree at one row's height and lets pending events run.
void Lift(TreeCtl& chooser);
// The folder of a clicked node: false for the root or an unknown key; else
// its full path and its FOLDER_ID as decimal text (empty when not numeric).
bool Pick(cFoldTree& foldTree, TreeCtl& chooser, const QString& nodeKey, QString* path,
          QString* folderId);

} // namespace folderchooser
