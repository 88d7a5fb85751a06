/*
 * Runs the dialog that scans a single page or a feeder batch and files the result under a chosen
 * folder, name and directory. Loading fills the boxes from gScanLink and the stored format; a
 * folder pick is written back to gScanLink, and a copy of that link goes to the host with the
 * scanned file. A run claims the scanner, disables the commands, checks the target, scans into a
 * temporary file and then asks the host to file it. Success closes the dialog; a failure or a
 * cancel enables the commands again. The flag isFormEnabled ties the runs to closing, since it
 * tells closeEvent that a scan is under way.
 */
#include "F_DlgFastScan.h"

#include "EZTwain.h"
#include "ScanHandover.h"
#include "ScannerClaim.h"
#include "f_dlgSetImgFormat.h"

#include "app/data/DatabaseSettings.h"
#include "app/docmodel/FolderChooser.h"
#include "app/docmodel/cFoldTree.h"
#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/FormHelpers.h"
#include "app/foundation/RegistrySettings.h"
#include "app/foundation/SessionScope.h"
#include "app/foundation/ShellRoutines.h"
#include "app/foundation/SystemHelpers.h"
#include "app/foundation/ValueConversions.h"
#include "app/widgets/TreeCtl.h"
#include "controls/folderpicker/QBrowse.h"
#include "platform/core/AppError.h"
#include "platform/core/AppPaths.h"
#include "platform/twain/Eztwain.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <cmath>
#include <optional>

namespace {

// Cleared by closeEvent, or by the guarded pointer itself if the dialog is destroyed without being
// closed.
QPointer<F_DlgFastScan> g_shown;

// Twips of the dialog's layout.
constexpr int kFormWidth = 6735;
constexpr int kFormHeight = 3435;
constexpr int kChooserBottomMargin = 1680;

// One fixed name is enough, because the file goes into the dialog's own temporary folder and its
// runs come one after another.
const char* const kFeederTempName = "temp.tif";

// The feeder run's file name: the extension becomes "tif"; a name without
// a dot gets ".tif" appended; an empty name stays empty for the check.
QString tifFileName(const QString& name) {
    return name.isEmpty() ? name : ReplaceFileExtension(name, QStringLiteral("tif"));
}

// A caption broken into lines at its blanks where it is wider than the
// button, as a picture button shows it.
QString wrappedCaption(const QString& caption, const QWidget* button) {
    const QFontMetrics metrics(button->font());
    // Eight pixels of the button's width are kept free of text.
    const int room = button->width() - 8;
    QStringList lines;
    for (const QString& word : caption.split(QLatin1Char(' '))) {
        // A word joins the current line while the joined text still fits; otherwise it starts a
        // new line. With 90 pixels of room, "Scan Single" at 70 stays together, and "Image" moves
        // down if all three words need 110. A single word wider than the room gets a line of its
        // own and is not split.
        if (!lines.isEmpty() &&
            metrics.horizontalAdvance(lines.last() + QLatin1Char(' ') + word) <= room)
            lines.last() += QLatin1Char(' ') + word;
        else
            lines << word;
    }
    return lines.join(QLatin1Char('\n'));
}

// A folder id from the label's tag: the number when it holds one, else the
// text itself (which the filing refuses).
Variant folderIdFromTag(const QString& tag) {
    const Variant text(tag);
    // A tag of "12" becomes the number 12, while a tag such as "abc" is passed on unchanged as
    // text.
    if (!text.isNumeric())
        return text;
    return Variant(static_cast<int32_t>(std::lround(text.toDouble())));
}

} // namespace

F_DlgFastScan::F_DlgFastScan(FastScanHost host, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_host(std::move(host)), m_foldTree(std::make_unique<cFoldTree>()),
      m_tempDir(AppPaths::home() + QStringLiteral("/fastscan-XXXXXX")) {
    setObjectName(QStringLiteral("F_DlgFastScan"));
    SessionScope::Bind(this, SessionScope::OnUserChange::Stay);
    // Closing ends the object's life, so other code should ask Shown() rather than keep a plain
    // pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Save Scanned Image File"));
    setFixedSize(ui::PixelsFromTwips(kFormWidth), ui::PixelsFromTwips(kFormHeight));
    createControls();
    // Fills the controls, so createControls has to run before it.
    Form_Load();
    CenterOnScreen(this);
    // Set last: Form_Load can put up a message box, and Shown() should not hand out a half-built
    // dialog meanwhile.
    g_shown = this;
}

F_DlgFastScan::~F_DlgFastScan() {
    // The chooser keeps this dialog in its CallForm, so it is closed while the dialog still
    // exists.
    if (m_chooser)
        m_chooser->close();
}

F_DlgFastScan* F_DlgFastScan::Shown() {
    return g_shown;
}

namespace {

// Names a control and puts it at its place in twips.
void placeFastScanControl(QWidget* control, const char* name, int left, int top, int width,
                          int height) {
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(ui::RectFromTwips(left, top, width, height));
}

} // namespace

void F_DlgFastScan::createControls() {
    Lbl_FOLDER_NAME = new QLabel(this);
    placeFastScanControl(Lbl_FOLDER_NAME, "Lbl_FOLDER_NAME", 120, 150, 5880, 285);
    {
        // Pale yellow, no border.
        QPalette p = Lbl_FOLDER_NAME->palette();
        p.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xC0));
        p.setColor(QPalette::WindowText, Qt::black);
        Lbl_FOLDER_NAME->setPalette(p);
        Lbl_FOLDER_NAME->setAutoFillBackground(true);
    }
    cmdShowTree = new QPushButton(QStringLiteral("..."), this);
    placeFastScanControl(cmdShowTree, "cmdShowTree", 6090, 135, 405, 315);
    connect(cmdShowTree, &QPushButton::clicked, this, &F_DlgFastScan::cmdShowTree_Click);

    // Each entry names the members that receive its label and its box, so one loop builds all
    // three rows. A new row needs the two members and an entry here.
    const struct {
        QLabel* F_DlgFastScan::*label;
        const char* name;
        const char* caption;
        QLineEdit* F_DlgFastScan::*box;
        const char* boxName;
        int top;
        int boxWidth;
    } rows[] = {
        {&F_DlgFastScan::Lbl_DocName, "Lbl_DocName", "Doc. Name:", &F_DlgFastScan::txtDocumentName,
         "txtDocumentName", 600, 5235},
        {&F_DlgFastScan::Lbl_Directory, "Lbl_Directory",
         "Directory:", &F_DlgFastScan::DirectoryScanStorage, "DirectoryScanStorage", 1005, 4770},
        {&F_DlgFastScan::Lbl_FileName, "Lbl_FileName", "File Name:", &F_DlgFastScan::FileName,
         "FileName", 1410, 5235},
    };
    for (const auto& r : rows) {
        this->*r.label = new QLabel(QString::fromLatin1(r.caption), this);
        // The label starts 30 twips below its box: in the first row the box is at 600 and the
        // label at 630.
        placeFastScanControl(this->*r.label, r.name, 120, r.top + 30, 1080, 285);
        this->*r.box = new QLineEdit(this);
        placeFastScanControl(this->*r.box, r.boxName, 1260, r.top, r.boxWidth, 315);
    }
    Btn_SetScanStoragePath = new QPushButton(QStringLiteral("..."), this);
    placeFastScanControl(Btn_SetScanStoragePath, "Btn_SetScanStoragePath", 6090, 1005, 405, 315);
    connect(Btn_SetScanStoragePath, &QPushButton::clicked, this,
            &F_DlgFastScan::Btn_SetScanStoragePath_Click);
    // Qt emits editingFinished on Enter or when the box loses focus, so a path is checked once it
    // is complete and not at each keystroke.
    connect(DirectoryScanStorage, &QLineEdit::editingFinished, this,
            &F_DlgFastScan::DirectoryScanStorage_Validate);

    chkAutoPause = new QCheckBox(QStringLiteral("Stopping after each page"), this);
    placeFastScanControl(chkAutoPause, "chkAutoPause", 1260, 1800, 3600, 285);

    createScanButtons();
    createFolderChooser();
}

void F_DlgFastScan::createScanButtons() {
    // The four large buttons: a picture above the caption.
    QFont buttonFont(QStringLiteral("Arial"));
    buttonFont.setPointSizeF(9.75);
    const ImageList& images = F_ACTIVEX::instance().ImgLst_32x32;
    const struct {
        QToolButton* F_DlgFastScan::*button;
        const char* name;
        const char* caption;
        const char* image;
        void (F_DlgFastScan::*click)();
    } buttons[] = {
        {&F_DlgFastScan::btn_ChangeImageFormat, "btn_ChangeImageFormat", "Image Format",
         "chosegraphic", &F_DlgFastScan::SetImgGraphicFormat},
        {&F_DlgFastScan::btn_FastScan, "btn_FastScan", "Scan Single Image", "scanrun",
         &F_DlgFastScan::ScanSingleImage},
        {&F_DlgFastScan::btn_FastScanMulty, "btn_FastScanMulty", "Scan Multipage Tiff", "mscanrun",
         nullptr},
        {&F_DlgFastScan::Butt_CANCEL, "Butt_CANCEL", "CANCEL", "EXIT", nullptr},
    };
    int left = 120;
    for (const auto& b : buttons) {
        auto* button = new QToolButton(this);
        placeFastScanControl(button, b.name, left, 2145, 1545, 1200);
        button->setFont(buttonFont);
        // The caption is wrapped only now because the measurement uses the button's width and
        // font, both set just above.
        button->setText(wrappedCaption(QString::fromLatin1(b.caption), button));
        // Keeps the caption without the line breaks that the visible text may have received.
        button->setAccessibleName(QString::fromLatin1(b.caption));
        button->setIcon(images.Picture(Variant(QString::fromLatin1(b.image))));
        button->setIconSize(QSize(32, 32));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        if (b.click)
            connect(button, &QToolButton::clicked, this, b.click);
        this->*b.button = button;
        // Buttons are 1545 twips wide and 1650 apart, which leaves gaps of 105. They start at 120,
        // 1770, 3420 and 5070, and the last ends at 6615, inside the form width of 6735. A fifth
        // button would not fit.
        left += 1650;
    }
    // These two are null in the table because their handlers do not match its type: the feeder run
    // returns a bool, and close belongs to QWidget.
    connect(btn_FastScanMulty, &QToolButton::clicked, this,
            [this] { ScanMultipleImgFromFeaderOneOne(); });
    connect(Butt_CANCEL, &QToolButton::clicked, this, &QWidget::close);
}

void F_DlgFastScan::createFolderChooser() {
    tvFoldChose = new TreeCtl(this);
    tvFoldChose->setObjectName(QStringLiteral("tvFoldChose"));
    tvFoldChose->hide();
    connect(tvFoldChose, &TreeCtl::NodeClick, this,
            [this](NodePtr node) { tvFoldChose_NodeClick(node ? node->Key() : QString()); });
    connect(tvFoldChose, &TreeCtl::DblClick, this, &F_DlgFastScan::LiftFolderChooser);
    // Refuses label editing, so folders cannot be renamed from the chooser.
    connect(tvFoldChose, &TreeCtl::BeforeLabelEdit, this, [](int* cancel) { *cancel = 1; });
    connect(tvFoldChose, &TreeCtl::MouseDown, this, [this](int, int, double x, double y) {
        m_foldTree->MouseDownX = static_cast<int32_t>(std::lround(x));
        m_foldTree->MouseDownY = static_cast<int32_t>(std::lround(y));
    });
}

void F_DlgFastScan::Form_Load() {
    try {
        // Must come first, since the extension read next depends on the current format.
        LoadScanImageFormat();
        // The numbering puts its dot into this copy.
        QString extension = GetScanFileExtension();
        const QString directory = NzString(gScanLink.path);
        DirectoryScanStorage->setText(directory);
        // Starting value for DirectoryScanStorage_Validate, which puts this text back when a typed
        // directory does not exist.
        m_lastDirectory = directory;
        FileName->setText(NzString(MakeNumberedFileName(extension, gScanLink.path)));
        // The proposed document name is the numbered file's base name, so the file name box has to
        // be filled first.
        txtDocumentName->setText(GetFileBaseName(Variant(FileName->text())));
    } catch (const AppError& e) {
        // Only the proposed names are lost on an error; the folder tree and the default folder
        // below are still set up.
        MsgBox(e.Description());
    }

    tvFoldChose_DefineTree();
    tvFoldChose_LoadTree();
    m_foldTree->tvFolders = tvFoldChose;
    // Puts the tree above its sibling controls, so that they do not cover it when it drops.
    tvFoldChose->QWidget::raise();

    // The stored default folder replaces the one selected in the main window.
    const int32_t folder = DatabaseSettings::Folder(DatabaseSettings::kQuickScanFolder);
    Lbl_FOLDER_NAME->setText(m_foldTree->getFolderPath(folder));
    setFolderTag(QString::number(folder));

    chkAutoPause->setChecked(m_host.stopMultiScanAfterEachPage);
    isFormEnabled = true;
}

void F_DlgFastScan::setFolderTag(const QString& tag) {
    // The tag text and the link's folder id have to change together, because the id is what goes
    // to the host when a scan is filed. Folder changes should therefore go through this method.
    m_folderTag = tag;
    gScanLink.FOLDER_ID = folderIdFromTag(tag);
}

// ---- The folder chooser -----------------------------------------------------------

void F_DlgFastScan::tvFoldChose_DefineTree() {
    folderchooser::Define(*tvFoldChose, Lbl_FOLDER_NAME->geometry());
}

void F_DlgFastScan::tvFoldChose_LoadTree() {
    // A host that supplied no MainFolderTree callback leads to a null main tree here.
    folderchooser::Load(*m_foldTree, m_host.MainFolderTree ? m_host.MainFolderTree() : nullptr,
                        *tvFoldChose, this);
}

void F_DlgFastScan::cmdShowTree_Click() {
    if (folderchooser::IsDowned(*tvFoldChose))
        LiftFolderChooser();
    else
        DropFolderChooser();
}

void F_DlgFastScan::DropFolderChooser() {
    // Loaded again at every drop, so the chooser works from the main tree as it is at that moment.
    tvFoldChose_LoadTree();
    folderchooser::Drop(*tvFoldChose, height(), kChooserBottomMargin);
}

void F_DlgFastScan::LiftFolderChooser() {
    folderchooser::Lift(*tvFoldChose);
}

void F_DlgFastScan::tvFoldChose_NodeClick(const QString& nodeKey) {
    QString path, folderId;
    // A refused pick leaves the label and the folder id as they were, still matching each other.
    if (!folderchooser::Pick(*m_foldTree, *tvFoldChose, nodeKey, &path, &folderId))
        return;
    Lbl_FOLDER_NAME->setText(path);
    setFolderTag(folderId);
}

// ---- The directory box --------------------------------------------------------------

void F_DlgFastScan::Btn_SetScanStoragePath_Click() {
    // The browser object is shared through F_ACTIVEX, so caption, prompt, start folder and
    // position are set again for each use.
    QBrowse& browse = F_ACTIVEX::instance().Sylvanor;
    browse.setCaption(QStringLiteral("the configurated scaned images location"));
    browse.setPrompt(QStringLiteral("Chose the folder to store the images \r\n"
                                    "that will be asquired from scaner"));
    browse.setInitialFolder(DirectoryScanStorage->text());
    browse.setStartUpPosition(QBrowse::CenterScreen);
    // A cancelled dialog, or one without a selected item, leaves the directory unchanged.
    if (!browse.Browse() || !browse.SelectedItem())
        return;
    DirectoryScanStorage->setText(browse.SelectedItem()->Name());
    // Setting text from code does not emit editingFinished, so the validation does not run and the
    // last good directory has to be recorded here.
    m_lastDirectory = DirectoryScanStorage->text();
}

void F_DlgFastScan::DirectoryScanStorage_Validate() {
    if (DirectoryExists(DirectoryScanStorage->text()))
        m_lastDirectory = DirectoryScanStorage->text();
    else
        DirectoryScanStorage->setText(m_lastDirectory);
}

// ---- The format -------------------------------------------------------------------

f_dlgSetImgFormat* F_DlgFastScan::FormatChooser() const {
    return m_chooser;
}

void F_DlgFastScan::SetImgGraphicFormat() {
    // A chooser that still exists is shown again, so repeated clicks do not open several.
    if (!m_chooser)
        m_chooser = new f_dlgSetImgFormat(this);
    m_chooser->show();
    m_chooser->CallForm = this;
    SetWindowTopmost(m_chooser, true);
}

void F_DlgFastScan::ChangeFileExtension(const QString& NewExt) {
    // With an empty file name the numbering works in the link's directory, otherwise in the one
    // shown in the box. Either way the name in the box is replaced by a newly numbered one.
    const Variant directory =
        FileName->text().isEmpty() ? gScanLink.path : Variant(DirectoryScanStorage->text());
    try {
        // A copy, because the numbering changes the extension it is given and NewExt is const.
        QString extension = NewExt;
        FileName->setText(NzString(MakeNumberedFileName(extension, directory)));
    } catch (const AppError& e) {
        MsgBox(e.Description());
    }
}

// ---- The runs ---------------------------------------------------------------------

void F_DlgFastScan::setScanCommands(bool enabled) {
    // Changed together with the buttons, so closeEvent can tell from this flag that a run is in
    // progress.
    isFormEnabled = enabled;
    for (QWidget* command :
         {static_cast<QWidget*>(Butt_CANCEL), static_cast<QWidget*>(btn_ChangeImageFormat),
          static_cast<QWidget*>(btn_FastScan), static_cast<QWidget*>(btn_FastScanMulty),
          static_cast<QWidget*>(Btn_SetScanStoragePath)})
        command->setEnabled(enabled);
}

void F_DlgFastScan::DisableScanCommands() {
    setScanCommands(false);
}

void F_DlgFastScan::EnableScanCommands() {
    setScanCommands(true);
}

bool F_DlgFastScan::fileScan(const QString& scannedFile, const QString& targetPath) {
    // The target stays the directory: a filing that fails leaves the next
    // run a valid target.
    LINK link = gScanLink;
    link.path = Variant(targetPath);
    // A host without the callback counts as a failed filing. The scanned file is left in place in
    // both cases.
    if (!m_host.AddScannedImage || !m_host.AddScannedImage(scannedFile, link))
        return false;
    // Deleted only after the host has accepted the page; until then this may be the sole copy.
    QFile::remove(scannedFile);
    // Qt deletes a widget marked WA_DeleteOnClose through deleteLater, so the object stays valid
    // while the calling run finishes.
    close();
    return true;
}

void F_DlgFastScan::ScanSingleImage() {
    // A named local, so the claim spans the whole run. The return below comes before the commands
    // are disabled, so there is nothing to restore.
    const ScannerClaim claim(this);
    if (!claim.Held())
        return;
    DisableScanCommands();
    bool filed = false;
    try {
        const Variant name(FileName->text());
        if (CheckScanTargetPath(Variant(DirectoryScanStorage->text()), name) &&
            CheckScanTargetPath(gScanLink.path, name)) {
            // The page goes to a numbered buffer file first, and the target path is only passed on
            // to the host. An empty result means nothing was stored, and the run ends as not
            // filed.
            const QString buffer = AcquireToBufferFile(this);
            if (!buffer.isEmpty())
                filed = fileScan(buffer, AddBackslash(gScanLink.path) + FileName->text());
        }
    } catch (const AppError& e) {
        MsgBox(e.Description());
    }
    // After a successful filing the dialog is already closing, so the commands stay disabled.
    if (!filed)
        EnableScanCommands();
}

bool F_DlgFastScan::ScanMultipleImgFromFeaderOneOne() {
    const ScannerClaim claim(this);
    if (!claim.Held())
        return false;
    DisableScanCommands();
    bool filed = false;
    try {
        const QString directory = AddBackslash(gScanLink.path);
        // Feeder pages go into a multipage TIFF whatever the current format is, so a file name of
        // "inv.bmp" is checked and filed as "inv.tif".
        QString target = directory + tifFileName(FileName->text());
        // A name already taken is replaced by a newly numbered one without asking. The overwrite
        // question in the check below then appears only if the new name exists as well.
        if (FileExists(target)) {
            QString extension = QStringLiteral("tif");
            FileName->setText(NzString(MakeNumberedFileName(extension, gScanLink.path)));
            target = directory + tifFileName(FileName->text());
            // Lets the box paint the new name before the scan occupies the thread.
            QCoreApplication::processEvents();
        }
        if (CheckScanTargetFile(target)) {
            // The box takes over the "tif" name only once the target has been accepted, so a
            // refused target leaves the typed extension visible.
            FileName->setText(tifFileName(FileName->text()));
            const QString temp = m_tempDir.path() + QLatin1Char('/') + kFeederTempName;
            // No value means the source did not open and the user has already been told. A value
            // is the library's result code, where 0 leads to filing and anything else to a
            // message.
            if (const std::optional<int> result = scanFeederPages(temp)) {
                if (*result != 0)
                    MsgBox(ScanFailedText(*result), vbExclamation);
                else
                    filed = fileScan(temp, target);
            }
        }
    } catch (const AppError& e) {
        MsgBox(e.Description());
    }
    if (!filed)
        EnableScanCommands();
    return filed;
}

std::optional<int> F_DlgFastScan::scanFeederPages(const QString& path) {
    if (TWAIN_OpenDefaultSource() != 1) {
        MsgBox(QString::fromLatin1(kSourceFailedMessage));
        return std::nullopt;
    }
    // These settings are made between opening and enabling the source, the stage at which TWAIN
    // accepts capability changes.
    TWAIN_SetMultiTransfer(1);
    TWAIN_SetHideUI(1);
    TWAIN_SelectFeeder(1);
    TWAIN_EnableSource(this);
    TWAIN_SetMultipageFormat(0);
    int result = TWAIN_BeginMultipageFile(path);
    // If the file could not be begun, the page loop is skipped, and the begin code is returned
    // after the cleanup.
    if (result == 0) {
        for (;;) {
            PageHandle page = TWAIN_Acquire(this);
            // The source is disabled after each acquisition, including the one that returned no
            // page and ends the loop.
            TWAIN_DisableSource();
            if (!page)
                break;
            result = TWAIN_DibWritePage(page.get());
            // Released before the write result is tested, so leaving the loop on an error does not
            // leak the page.
            TWAIN_FreeNative(page);
            // The question whether to go on is asked only after a page was written successfully.
            if (result != 0 || !GetCommandNextScan())
                break;
            TWAIN_State();
        }
        // Called after a write error too, so that the begun file is ended in either case.
        const int ended = TWAIN_EndMultipageFile();
        // The first error wins: a page write that returned -2 is reported even if ending gives 0,
        // while a loop without errors takes over the code of the ending.
        if (result == 0)
            result = ended;
    }
    // Also reached when the multipage file could not be begun, since the source is open and the
    // feeder settings are in force by then.
    CloseMultipageRun(this);
    return result;
}

// ---- Closing ----------------------------------------------------------------------

void F_DlgFastScan::closeEvent(QCloseEvent* event) {
    // The window's own close command waits for the run; a run that filed
    // closes the dialog itself.
    if (!isFormEnabled && event->spontaneous()) {
        // In Qt, spontaneous() is true for a close that comes from the window system. The close()
        // call in fileScan is not spontaneous, so it gets through although the commands are still
        // disabled.
        MsgBox(QString::fromLatin1(kRunningCloseMessage));
        event->ignore();
        return;
    }
    event->accept();
    // Cleared at once because the deletion follows later. The comparison keeps an older dialog
    // from wiping out the entry of a newer one.
    if (g_shown == this)
        g_shown = nullptr;
}
