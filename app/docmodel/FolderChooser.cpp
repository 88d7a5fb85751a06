/*
 * Fills, sizes, shows and hides a tree used as a drop-down list, and turns a clicked node into a
 * folder path and id. No state is kept here: whether the tree is down is read from its tag, which
 * Drop and Lift write. Define sets place and width once; Drop and Lift change only the height, so
 * the width from Define stays.
 */
#include "FolderChooser.h"

#include "cFoldTree.h"

#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/FormHelpers.h"
#include "app/foundation/SystemHelpers.h"
#include "app/widgets/TreeCtl.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"

#include <QCoreApplication>
#include <QPointer>

namespace folderchooser {

namespace {

constexpr int kDroppedStart = 500;
constexpr int kStep = 50;
const char* const kLifted = "Lifted";
const char* const kDowned = "Downed";

} // namespace

void Define(TreeCtl& chooser, const QRect& label) {
    chooser.SetImageList(&F_ACTIVEX::instance().ImgLst_32x32);
    chooser.SetStyle(7);
    chooser.SetBorderStyle(1);
    chooser.setGeometry(label.x(), label.y() + ui::PixelsFromTwips(kRowHeight), label.width(),
                        ui::PixelsFromTwips(kRowHeight));
}

void Load(cFoldTree& foldTree, TreeCtl* mainTree, TreeCtl& chooser, QWidget* dialog) {
    const auto report = [&foldTree, dialog] {
        if (foldTree.ReturnErrStr.isEmpty())
            return;
        // A topmost dialog could cover the message box, so it gives up that place first; nothing
        // here sets it back.
        SetWindowTopmost(dialog, false);
        MsgBox(foldTree.ReturnErrStr);
    };
    // An error text left from an earlier call would otherwise be shown as this one's, since report
    // goes by the text alone.
    foldTree.ReturnErrStr.clear();
    if (mainTree && !foldTree.LoadFoldTreeArrFromTree(*mainTree))
        report();
    // Runs even when copying the main tree failed, so the chooser is still filled from what
    // foldTree holds.
    if (!foldTree.LoadToExtTree(chooser))
        report();
}

bool IsDowned(const TreeCtl& chooser) {
    return chooser.Tag() == QLatin1String(kDowned);
}

void Drop(TreeCtl& chooser, int dialogHeightPixels, int bottomMarginTwips) {
    chooser.show();
    // One resize to the height the growth steps end at.
    const int limit = static_cast<int>(ui::TwipsFromPixels(dialogHeightPixels)) - bottomMarginTwips;
    // With a limit of 1000 twips this gives (1000 - 280) / 50 + 1 = 15 steps and a height of 500 +
    // 50 * 15 = 1250 twips; a limit below 280 gives no step and a height of 500.
    const int steps = limit >= kRowHeight ? (limit - kRowHeight) / kStep + 1 : 0;
    chooser.resize(chooser.width(), ui::PixelsFromTwips(kDroppedStart + kStep * steps));
    chooser.QWidget::raise();
    chooser.SetTag(QString::fromLatin1(kDowned));
}

void Lift(TreeCtl& chooser) {
    chooser.hide();
    chooser.resize(chooser.width(), ui::PixelsFromTwips(kRowHeight));
    // Its dialog may go while the events run (a switch of the database
    // lifts the chooser of a dialog already closed).
    const QPointer<TreeCtl> alive(&chooser);
    QCoreApplication::processEvents();
    if (alive)
        alive->SetTag(QString::fromLatin1(kLifted));
}

// Both outputs are written only when the result is true, and neither pointer may be null then.
bool Pick(cFoldTree& foldTree, TreeCtl& chooser, const QString& nodeKey, QString* path,
          QString* folderId) {
    if (nodeKey.isEmpty() || nodeKey == kFolderRootKey)
        return false;
    const NodePtr node = chooser.Find(nodeKey);
    if (!node)
        return false;
    *path = foldTree.getNodePath(node);
    // The id is written with format 'f' and no decimals because the default format for a double
    // turns 1234567 into 1.23457e+06.
    const Variant id = NodeKeyToId(nodeKey);
    *folderId = id.isNumeric() ? QString::number(id.toDouble(), 'f', 0) : QString();
    return true;
}

} // namespace folderchooser
