// The options dialog's browse buttons and its folder chooser.
#include "F_Options.h"

#include "IOptionsHost.h"

#include "app/controls/TreeCtl.h"
#include "app/docmodel/cFoldTree.h"
#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/FormHelpers.h"
#include "app/foundation/SystemHelpers.h"
#include "controls/folderpicker/QBrowse.h"
#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>

namespace {

// Twips of the chooser: the label's row, the first dropped height, the growth
// step and what the growth leaves of the dialog's height.
constexpr int kChooserRowHeight = 280;
constexpr int kChooserDroppedStart = 500;
constexpr int kChooserStep = 50;
constexpr int kChooserBottomMargin = 3080;

const char* const kLifted = "Lifted";
const char* const kDowned = "Downed";

} // namespace

// ---- Database and log files ---------------------------------------------------------------

QString F_Options::browseDatabaseFile() {
    CommonDialog& dialog = F_ACTIVEX::instance().CmnDLG;
    dialog.CancelError = true;
    dialog.Flags = cdlOFNHideReadOnly;
    dialog.Filter = QStringLiteral("Access Database Files (*.mdb)|*.mdb|") +
                    QStringLiteral("All Files (*.*)|*.*|");
    // The program's database files are not .mdb files: all files first.
    dialog.FilterIndex = 2;
    dialog.ShowOpen(this);
    return dialog.FileName;
}

void F_Options::BtnSetDatabasePath_Click() {
    SetWindowTopmost(this, false);
    try {
        const QString path = browseDatabaseFile();
        if (MsgBox(QString::fromUtf8(kDatabaseWarning), vbOKCancel | vbCritical) == vbOK) {
            txtDatabasePath->setText(path);
            Mark(txtDatabasePath);
        }
    } catch (const AppError& e) {
        if (e.Number() != cdlCancel)
            MsgBox(e.Description());
    }
    SetWindowTopmost(this, true);
}

void F_Options::BtnSetLogPath_Click() {
    SetWindowTopmost(this, false);
    try {
        txtLogPath->setText(browseDatabaseFile());
        Mark(txtLogPath);
    } catch (const AppError& e) {
        if (e.Number() != cdlCancel)
            MsgBox(e.Description());
    }
    SetWindowTopmost(this, true);
}

// ---- Folders ------------------------------------------------------------------------------

void F_Options::browseFolder(QLineEdit* box, const char* caption, const char* prompt) {
    SetWindowTopmost(this, false);
    QBrowse& browse = F_ACTIVEX::instance().Sylvanor;
    browse.setCaption(QString::fromLatin1(caption));
    browse.setPrompt(QString::fromLatin1(prompt));
    browse.setStartUpPosition(QBrowse::CenterScreen);
    browse.setInitialFolder(box->text());
    if (browse.Browse() && browse.SelectedItem()) {
        box->setText(browse.SelectedItem()->Name());
        Mark(box);
    }
    SetWindowTopmost(this, true);
}

void F_Options::Btn_SetScanStoragePath_Click() {
    browseFolder(ScanStoragePath, "chose the scaned images location",
                 "Chose the folder to store by default the images\r\n"
                 "that will be asquired from scaner");
}

void F_Options::Btn_SetOutlkStoragePath_Click() {
    browseFolder(OutlookStoragePath, "chose the Outlook messages storage location",
                 "Chose the folder to store by default the saved messages\r\n"
                 "that will be stored from Microsoft Outlook mail items");
}

// ---- The folder chooser -------------------------------------------------------------------

void F_Options::tvFoldChose_DefineTree() {
    tvFoldChose->SetImageList(&F_ACTIVEX::instance().ImgLst_32x32);
    tvFoldChose->SetStyle(7);
    tvFoldChose->SetBorderStyle(1);
    // Below the label, as wide as it, in the page's coordinates.
    const QRect label(Lbl_FOLDER_NAME->mapTo(picOptions[4], QPoint(0, 0)), Lbl_FOLDER_NAME->size());
    tvFoldChose->setGeometry(label.x(), label.y() + ui::PixelsFromTwips(kChooserRowHeight),
                             label.width(), ui::PixelsFromTwips(kChooserRowHeight));
}

void F_Options::tvFoldChose_LoadTree() {
    cFoldTree& tree = ObjFoldTree();
    const auto report = [this, &tree] {
        if (tree.ReturnErrStr.isEmpty())
            return;
        SetWindowTopmost(this, false);
        MsgBox(tree.ReturnErrStr);
    };
    tree.ReturnErrStr.clear();
    TreeCtl* mainTree = m_host ? m_host->MainFolderTree() : nullptr;
    if (mainTree && !tree.LoadFoldTreeArrFromTree(*mainTree))
        report();
    if (!tree.LoadToExtTree(*tvFoldChose))
        report();
}

void F_Options::cmdShowTree_Click() {
    if (tvFoldChose->Tag() == QLatin1String(kDowned))
        LiftFolderChooser();
    else
        DropFolderChooser();
}

void F_Options::DropFolderChooser() {
    tvFoldChose_LoadTree();
    // The page has its final layout now: place the tree under the label.
    tvFoldChose_DefineTree();
    tvFoldChose->show();
    // It grows by 50 twips for each step from 280 up to the dialog's height
    // less 3080: one resize to the final height.
    const int limit = static_cast<int>(ui::TwipsFromPixels(height())) - kChooserBottomMargin;
    const int steps =
        limit >= kChooserRowHeight ? (limit - kChooserRowHeight) / kChooserStep + 1 : 0;
    tvFoldChose->resize(tvFoldChose->width(),
                        ui::PixelsFromTwips(kChooserDroppedStart + kChooserStep * steps));
    tvFoldChose->QWidget::raise();
    tvFoldChose->SetTag(QString::fromLatin1(kDowned));
}

void F_Options::LiftFolderChooser() {
    tvFoldChose->hide();
    tvFoldChose->resize(tvFoldChose->width(), ui::PixelsFromTwips(kChooserRowHeight));
    QCoreApplication::processEvents();
    tvFoldChose->SetTag(QString::fromLatin1(kLifted));
}

void F_Options::tvFoldChose_NodeClick(const QString& nodeKey) {
    if (nodeKey.isEmpty() || nodeKey == kFolderRootKey)
        return;
    const NodePtr node = tvFoldChose->Find(nodeKey);
    if (!node)
        return;
    Lbl_FOLDER_NAME->setText(ObjFoldTree().getNodePath(node));
    const Variant id = NodeKeyToId(nodeKey);
    SetFolderTag(id.isNumeric() ? QString::number(id.toDouble(), 'f', 0) : QString());
}
