/*
 * Lets the user pick files and folders from a folder tree and a list of the selected folder's
 * contents. A new tree selection refills the list through C_FileList, and opening a folder row
 * moves the tree, which brings the list along. The result leaves through gSelectedFiles and
 * STATUS, which is 0 while the dialog waits, 1 after a choice and 2 after a cancel or an empty
 * choice. The ways out set STATUS and destroy the tree; taking the window down is left to the
 * owner.
 */
#include "F_FILE_DLG.h"

#include "app/foundation/FormHelpers.h"
#include "app/foundation/ShellRoutines.h"
#include "app/foundation/ValueConversions.h"
#include "app/widgets/ListItem.h"
#include "app/widgets/ListViewCtl.h"
#include "controls/folderpicker/QTree.h"
#include "platform/core/GlobalsReset.h"
#include "platform/core/PropertyBag.h"
#include "platform/ui/Twips.h"

#include <QCloseEvent>
#include <QFont>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>

// Slot 0 stays empty and the paths start at 1, so a size of 1 means that nothing was chosen.
std::vector<QString> gSelectedFiles{QString()};

void ResetSelectedFiles() {
    gSelectedFiles.assign(1, QString());
}
TALLYBOOK_REGISTER_GLOBALS_RESET(ResetSelectedFiles);

namespace {

// These must equal the tags C_FileList puts on its rows, and "DIR" is also the key under which the
// folder picture is added.
const QString kDir_F_FILE_DLG = QStringLiteral("DIR");
const QString kFile_F_FILE_DLG = QStringLiteral("FILE");

QIcon folderPicture() {
    QPixmap picture(16, 16);
    picture.fill(QColor(0xC0, 0xC0, 0xC0));
    QPainter p(&picture);
    p.setPen(QColor(0x80, 0x60, 0x00));
    p.setBrush(QColor(0xF0, 0xD0, 0x60));
    p.drawRect(1, 4, 13, 9);
    p.drawRect(1, 2, 5, 2);
    p.end();
    // The background colour becomes transparent; the pen and brush use other colours, so the
    // folder itself stays visible.
    picture.setMask(picture.createMaskFromColor(QColor(0xC0, 0xC0, 0xC0)));
    return QIcon(picture);
}

} // namespace

// LinkHandAddedName points to the dialog's own m_ownName from the start, so the handlers have a
// string to write to.
F_FILE_DLG::F_FILE_DLG(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      LinkHandAddedName(&m_ownName), DirTree(new QTree(this)), FileList(new ListViewCtl(this)),
      Butt_OK(new QPushButton(QStringLiteral("Add Link"), this)),
      Butt_CANCEL(new QPushButton(QStringLiteral("Cancel"), this)),
      StatusBar1(new QStatusBar(this)) {
    setObjectName(QStringLiteral("F_FILE_DLG"));
    setWindowTitle(QStringLiteral("Select Target Files"));
    setModal(false);
    setFixedSize(ui::PixelsFromTwips(9180), ui::PixelsFromTwips(4875));

    FileTypeIconList.Add(folderPicture(), kDir_F_FILE_DLG);
    // Drops the paths left by an earlier use of the dialog.
    ResetSelectedFiles();

    DirTree->setGeometry(ui::RectFromTwips(60, 60, 3495, 4470));
    // Every property at its default: folders only, rooted at the desktop.
    DirTree->ReadProperties(PropertyBag(), true);
    FileList->setGeometry(ui::RectFromTwips(3615, 60, 4335, 4500));
    FileList->setView(ListViewCtl::lvwReport);
    FileList->ColumnHeaders().Add(Variant(), QString(), QStringLiteral("File Name"), 3900,
                                  ColumnHeader::lvwColumnLeft);
    FileList->setLabelEdit(ListViewCtl::lvwManual);
    FileList->setMultiSelect(true);
    FileList->setSmallIcons(&FileTypeIconList);
    QFont buttons = font();
    buttons.setPointSizeF(9.75);
    for (QPushButton* b : {Butt_OK, Butt_CANCEL})
        b->setFont(buttons);
    Butt_OK->setGeometry(ui::RectFromTwips(8010, 120, 1095, 375));
    Butt_CANCEL->setGeometry(ui::RectFromTwips(8010, 600, 1095, 375));
    StatusBar1->setGeometry(0, height() - StatusBar1->sizeHint().height(), width(),
                            StatusBar1->sizeHint().height());

    STATUS = 0;
    // The listing adds its pictures to the same image list the view draws from, so the keys set on
    // the rows can be found there.
    m_fileList.IconList = &FileTypeIconList;

    connect(DirTree, &QTree::SelectionChanged, this, &F_FILE_DLG::DirTree_SelectionChanged);
    connect(FileList, &ListViewCtl::ItemClick, this, &F_FILE_DLG::FileList_ItemClick);
    connect(FileList, &ListViewCtl::MouseDown, this, &F_FILE_DLG::FileList_MouseDown);
    connect(FileList, &ListViewCtl::DblClick, this, &F_FILE_DLG::FileList_DblClick);
    connect(FileList, &ListViewCtl::KeyDown, this, &F_FILE_DLG::FileList_KeyDown);
    connect(Butt_OK, &QPushButton::clicked, this, &F_FILE_DLG::Butt_OK_Click);
    connect(Butt_CANCEL, &QPushButton::clicked, this, &F_FILE_DLG::Butt_CANCEL_Click);
}

F_FILE_DLG::~F_FILE_DLG() {
    // The list view refers to the image list, which goes first.
    FileList->setSmallIcons(nullptr);
}

bool F_FILE_DLG::event(QEvent* e) {
    const bool result = QDialog::event(e);
    if (e->type() == QEvent::WindowActivate)
        Form_Activate();
    return result;
}

// Runs each time the window is activated, not just the first time, so both calls have to bear
// repeating.
void F_FILE_DLG::Form_Activate() {
    DirTree->Create();
    SetWindowTopmost(this, true);
}

QString F_FILE_DLG::folderPath() const {
    return DirTree->SelectedItem() ? DirTree->SelectedItem()->Name() : QString();
}

QString F_FILE_DLG::itemPath(const ListItem* item) const {
    return AddBackslash(Variant(folderPath())) + item->Text();
}

void F_FILE_DLG::DirTree_SelectionChanged() {
    const QString path = folderPath();
    // A virtual node or a folder that no longer exists empties the list, so no rows of the former
    // folder remain.
    if (!DirTree->SelectedItem()->IsVirtual() && DirectoryExists(path))
        m_fileList.LoadToListView(*FileList, path);
    else
        FileList->ListItems().Clear();
}

void F_FILE_DLG::FileList_ItemClick(ListItem* item) {
    // Cleared first, so a click on a folder row leaves no file name behind; Selection keeps its
    // former value in that case.
    LinkHandAddedName->clear();
    if (item && item->Tag().toString() == kFile_F_FILE_DLG) {
        Selection = itemPath(item);
        *LinkHandAddedName = Selection;
    }
}

// Remembers the position because the double-click handler gets none and needs it to find the row.
void F_FILE_DLG::FileList_MouseDown(int16_t, int16_t, float x, float y) {
    m_downX = x;
    m_downY = y;
}

void F_FILE_DLG::FileList_DblClick() {
    if (ListItem* item = FileList->HitTest(m_downX, m_downY)) {
        Selection = itemPath(item);
        // The tag is copied before the tree moves, since that refills the list and the item may be
        // gone afterwards.
        const QString tag = item->Tag().toString();
        if (tag == kFile_F_FILE_DLG) {
            *LinkHandAddedName = Selection;
        } else if (tag == kDir_F_FILE_DLG) {
            DirTree->SetCurrentPath(Selection);
        }
    }
    // A double-clicked file has just set the name and so confirms the dialog. A folder row does
    // not set it, and the name stays empty if the item click cleared it, so the dialog remains
    // open.
    if (!IsBlankString(Variant(*LinkHandAddedName)))
        Butt_OK_Click();
}

// Key code 13 on a folder row opens that folder, and 0 is handed back in its place; on a file row
// the code is left as it is.
void F_FILE_DLG::FileList_KeyDown(int16_t* KeyCode, int16_t) {
    if (*KeyCode != 13)
        return;
    ListItem* item = FileList->SelectedItem();
    if (!item || item->Tag().toString() != kDir_F_FILE_DLG)
        return;
    *KeyCode = 0;
    DirTree->SetCurrentPath(itemPath(item));
}

// Gathers the paths of the selected rows, folders as well as files, and returns whether there were
// any. The name in LinkHandAddedName plays no part.
bool F_FILE_DLG::CollectSelectedFiles(std::vector<QString>& files) const {
    const int count = FileList->ListItems().Count();
    // The paths are collected apart from the caller's list, which is replaced only at the end. Two
    // selected rows give a size of 3, with the empty slot 0.
    std::vector<QString> chosen{QString()};
    for (int i = 1; i <= count; ++i) {
        const ListItem* item = FileList->ListItems().Item(Variant(int32_t(i)));
        if (!item->Selected())
            continue;
        const QString tag = item->Tag().toString();
        if (tag == kFile_F_FILE_DLG)
            chosen.push_back(itemPath(item));
        else if (tag == kDir_F_FILE_DLG)
            chosen.push_back(AddBackslash(Variant(folderPath())) + item->Text());
    }
    if (chosen.size() == 1) {
        files.assign(1, QString());
        return false;
    }
    files = std::move(chosen);
    return true;
}

void F_FILE_DLG::Butt_OK_Click() {
    const bool any = CollectSelectedFiles(gSelectedFiles);
    // OK without a selected row counts as a cancel.
    STATUS = any && gSelectedFiles.size() > 1 ? 1 : 2;
    // This has to follow the collecting, because the paths are built from the folder selected in
    // the tree.
    DirTree->Destroy();
}

void F_FILE_DLG::Butt_CANCEL_Click() {
    STATUS = 2;
    DirTree->Destroy();
}

void F_FILE_DLG::closeEvent(QCloseEvent* e) {
    // Closing acts as Cancel; the owner's wait unloads the dialog.
    if (STATUS == 0)
        e->ignore();
    else
        e->accept();
    // Set after the test above, so the first close request is refused and only records the cancel,
    // while a later one is accepted. A close after OK also turns 1 into 2, so STATUS must be read
    // before the window is closed.
    STATUS = 2;
    DirTree->Destroy();
}

void F_FILE_DLG::reject() {
    // Escape, like the close box, only cancels.
    STATUS = 2;
    // QDialog::reject is not called, so Escape does not hide the window by itself.
    DirTree->Destroy();
}
