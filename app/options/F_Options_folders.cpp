// The options dialog's browse buttons and its folder chooser.
#include "F_Options.h"

#include "IOptionsHost.h"

#include "app/docmodel/FolderChooser.h"
#include "app/docmodel/cFoldTree.h"
#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/FormHelpers.h"
#include "app/widgets/TreeCtl.h"
#include "controls/folderpicker/QBrowse.h"
#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"

#include <QLabel>
#include <QLineEdit>

namespace {

// Twips of the dialog's height that the dropped chooser leaves free.
constexpr int kChooserBottomMargin = 3080;

} // namespace

// ---- Database and log files ---------------------------------------------------------------

QString F_Options::browseDatabaseFile() {
    // The common dialog is shared through F_ACTIVEX, so settings left by an earlier use would
    // still be in it; the ones this method relies on are set again before it opens.
    CommonDialog& dialog = F_ACTIVEX::instance().CmnDLG;
    // Cancelling now raises an AppError numbered cdlCancel instead of returning a name. Both
    // callers need this: the jump to their catch block skips the lines that change the text box
    // and its mark.
    dialog.CancelError = true;
    dialog.Flags = cdlOFNHideReadOnly;
    // Label and pattern pairs split by bars; FilterIndex counts the pairs from 1, so 2 selects
    // "All Files".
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
        // The file is picked before the warning is shown, so a cancelled picker never reaches the
        // warning, and an answer other than OK drops the picked path.
        const QString path = browseDatabaseFile();
        if (MsgBox(QString::fromUtf8(kDatabaseWarning), vbOKCancel | vbCritical) == vbOK) {
            txtDatabasePath->setText(path);
            // ApplyDatabasePath runs only for a marked box. The file is not tested here; that
            // waits for the apply sequence.
            Mark(txtDatabasePath);
        }
    } catch (const AppError& e) {
        if (e.Number() != cdlCancel)
            MsgBox(e.Description());
    }
    // Also reached after a cancel or a shown error, since the AppError is caught above.
    SetWindowTopmost(this, true);
}

void F_Options::BtnSetLogPath_Click() {
    SetWindowTopmost(this, false);
    try {
        // The picker runs before setText, so a cancel leaves the old path and its mark alone.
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
    // A closed picker or an empty selection changes nothing. Whether the folder exists is checked
    // later, by applyStorageFolders.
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
    // Below the label, as wide as it, in the page's coordinates.
    folderchooser::Define(*tvFoldChose, QRect(Lbl_FOLDER_NAME->mapTo(picOptions[4], QPoint(0, 0)),
                                              Lbl_FOLDER_NAME->size()));
}

void F_Options::tvFoldChose_LoadTree() {
    // Without a host there is no main tree to copy and the source is null.
    folderchooser::Load(ObjFoldTree(), m_host ? m_host->MainFolderTree() : nullptr, *tvFoldChose,
                        this);
}

void F_Options::cmdShowTree_Click() {
    if (folderchooser::IsDowned(*tvFoldChose))
        LiftFolderChooser();
    else
        DropFolderChooser();
}

void F_Options::DropFolderChooser() {
    // Filled again at each drop, so the chooser follows the main tree as it is now.
    tvFoldChose_LoadTree();
    // The page has its final layout now: place the tree under the label.
    tvFoldChose_DefineTree();
    folderchooser::Drop(*tvFoldChose, height(), kChooserBottomMargin);
}

void F_Options::LiftFolderChooser() {
    folderchooser::Lift(*tvFoldChose);
}

void F_Options::tvFoldChose_NodeClick(const QString& nodeKey) {
    QString path, folderId;
    // When Pick gives no folder, the label, the tag and both flags stay as they were.
    if (!folderchooser::Pick(ObjFoldTree(), *tvFoldChose, nodeKey, &path, &folderId))
        return;
    Lbl_FOLDER_NAME->setText(path);
    // The label only shows the path; the apply sequence reads the folder id from this tag.
    SetFolderTag(folderId);
    m_folderChosen = true;
    // This pick replaces one made before a database switch, which the quick-scan step would refuse
    // to store.
    m_folderOfOldDatabase = false;
}
