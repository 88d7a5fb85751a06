/*
 * Runs the scan window: pages are read from a TWAIN scanner into a temporary file, previewed, and
 * handed to the host, which stores the file as a link. A toolbar click reaches ScanTbr_ButtonClick
 * by its key, and a scan goes through ScanByCurrentFormat, which picks the single-page or the
 * multipage run. Window events are still handled during a run, so m_busy, m_pageBeingRead,
 * m_stopRequested and m_closeRequested tell the handlers and the run about each other. Saving a
 * scan needs both gScanState at 2, a page waiting to be saved, and m_scanReady, a finished file. A
 * close during a run is put off until it ends.
 */
#include "F_SCAN.h"

#include "EZTwain.h"
#include "ScanHandover.h"
#include "ScannerClaim.h"
#include "f_dlgSetImgFormat.h"

#include "ScanLog.h"
#include "app/foundation/CommonDialog.h"
#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/FormHelpers.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/SessionScope.h"
#include "app/foundation/ShellRoutines.h"
#include "app/foundation/SystemHelpers.h"
#include "app/foundation/ValueConversions.h"
#include "app/widgets/EscapeCloser.h"
#include "controls/folderpicker/QBrowse.h"
#include "platform/core/AppError.h"
#include "platform/core/AppPaths.h"
#include "platform/core/SwallowedError.h"
#include "platform/twain/Eztwain.h"
#include "platform/twain/TwainCodes.h"
#include "platform/twain/TwainLibrary.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace {

// Twips of the window's own layout.
constexpr int kToolFrameHeight = 570;
// The least width in twips; arrange() takes the toolbar's own size hint when that is larger.
constexpr int kToolbarWidth = 4750;
constexpr int kScrollBarThickness = 255;
constexpr int kPauseTimeMs = 10000;

const char* const kRunError = "frmScan.ScanMultipleImgFromFeaderOneOne... error: ";

int twips(int pixels) {
    return pixels * ui::kTwipsPerPixel;
}

} // namespace

// The buttons in toolbar order. Each key is also the action's object name, the name given to
// setButtons() and the text ScanTbr_ButtonClick() compares, so a key must change in all these
// places together.
const std::vector<ScanToolbarButton>& ScanToolbarButtons() {
    static const std::vector<ScanToolbarButton> buttons = {
        {"twain", "DRIVER", 86, "", true},
        {"setformat", "chosegraphic", 0, "select graphic format", true},
        {"scan", "scanrun", 0, "Scan new single page image", true},
        {"next", "mscanrun", 0, "next", false},
        {"pause", "mscanpause", 0, "pause", false},
        {"stop", "mscanstop", 0, "stop", false},
        {"save", "SAVE", 88, "", false},
        {"close", "EXIT", 60, "", true},
    };
    return buttons;
}

F_SCAN::F_SCAN(ScanWindowHost host, QWidget* parent)
    : QWidget(parent, Qt::Window), m_host(std::move(host)),
      m_tempDir(AppPaths::home() + QStringLiteral("/scanwindow-XXXXXX")) {
    setObjectName(QStringLiteral("F_SCAN"));
    SessionScope::Bind(this, SessionScope::OnUserChange::Stay);
    setAttribute(Qt::WA_DeleteOnClose);
    createControls();
    // Esc closes the window as its close button does, asking first while a
    // scanned page waits to be saved.
    EscapeCloser::Install(this, [] { return gScanState == 2; });

    setWindowTitle(LangText(144));
    // The format has to be loaded before GetScanFileExtension() is asked below, and the link
    // copied before the target directory is taken from m_link.
    LoadScanImageFormat();
    Set_O_LINK(gScanLink);
    if (!IsBlankString(Variant(gScanFileName)))
        ScanFileName->setText(ReplaceFileExtension(gScanFileName, GetScanFileExtension()));
    // Remembers the name the window itself put in the box. ChangeFileExtension() compares the box
    // with it to tell a proposal from a name the user typed.
    m_proposed = ScanFileName->text();
    m_targetDirectory = AddBackslash(m_link.path);
    cmdSetFileDirectory->setToolTip(m_targetDirectory);
    m_vScale = 1;
    m_hScale = 1;
    // The toolbar is filled before the first layout, because arrange() measures its size hint.
    BuildScanToolbar();
    arrangeAtOpening();
    if (m_host.restrictExplorer)
        Butt_LogPath->setEnabled(false);
    objPageFeader = new clsPageFeader(m_host.clock, this);
    objPageFeader->STATUS = 0;
    objPageFeader->PauseTime = kPauseTimeMs;
    // Next and Pause become usable only when the feeder starts to wait between pages; the run
    // disables them again before it reads the next one.
    connect(objPageFeader, &clsPageFeader::StartWait, this, [this] {
        setButtons({"next", "pause", "stop"}, true);
    });
}

// The chooser holds this window in CallForm, so it is closed before the window goes.
F_SCAN::~F_SCAN() {
    if (m_chooser)
        m_chooser->close();
}

// Only the controls whose place never depends on the window's width get their geometry here. The
// others are placed by arrange(), which has to run before the window is usable.
void F_SCAN::createControls() {
    Frame_Tool1 = new QFrame(this);
    Frame_Tool1->setObjectName(QStringLiteral("Frame_Tool1"));
    Frame_Tool1->setAutoFillBackground(true);
    cmdSetFileDirectory = new QToolButton(Frame_Tool1);
    cmdSetFileDirectory->setObjectName(QStringLiteral("cmdSetFileDirectory"));
    QIcon folderIcon = F_ACTIVEX::instance().ImgLst_32x32.Picture(Variant("EXPLORER"));
    if (folderIcon.isNull())
        folderIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    cmdSetFileDirectory->setIcon(folderIcon);
    cmdSetFileDirectory->setGeometry(ui::RectFromTwips(60, 90, 390, 390));
    connect(cmdSetFileDirectory, &QToolButton::clicked, this, &F_SCAN::cmdSetFileDirectory_Click);
    Lbl_Path = new QLabel(QStringLiteral("File Name:"), Frame_Tool1);
    Lbl_Path->setObjectName(QStringLiteral("Lbl_Path"));
    Lbl_Path->setGeometry(ui::RectFromTwips(540, 155, 1000, 285));
    ScanFileName = new QLineEdit(Frame_Tool1);
    ScanFileName->setObjectName(QStringLiteral("ScanFileName"));
    Butt_LogPath = new QPushButton(QStringLiteral("..."), Frame_Tool1);
    Butt_LogPath->setObjectName(QStringLiteral("Butt_LogPath"));
    connect(Butt_LogPath, &QPushButton::clicked, this, &F_SCAN::Butt_LogPath_Click);

    ScanTbr = new QToolBar(this);
    ScanTbr->setObjectName(QStringLiteral("ScanTbr"));
    ScanTbr->setIconSize(QSize(32, 32));

    Img_CONTAINER = new QFrame(this);
    Img_CONTAINER->setObjectName(QStringLiteral("Img_CONTAINER"));
    Img_CONTAINER->setFrameShape(QFrame::Box);
    // The picture label is a child of the container, so whatever movePreview() shifts beyond the
    // container's edges is clipped.
    Img_VIEW = new QLabel(Img_CONTAINER);
    Img_VIEW->setObjectName(QStringLiteral("Img_VIEW"));
    VScroll = new QScrollBar(Qt::Vertical, this);
    VScroll->setObjectName(QStringLiteral("VScroll"));
    HScroll = new QScrollBar(Qt::Horizontal, this);
    HScroll->setObjectName(QStringLiteral("HScroll"));
    // Both bars share one slot, as movePreview() reads both values whichever bar moved.
    for (QScrollBar* bar : {VScroll, HScroll})
        connect(bar, &QScrollBar::valueChanged, this, &F_SCAN::movePreview);
}

void F_SCAN::BuildScanToolbar() {
    ScanTbr->clear();
    const ImageList& images = F_ACTIVEX::instance().ImgLst_32x32;
    for (const ScanToolbarButton& b : ScanToolbarButtons()) {
        const QString key = QString::fromLatin1(b.key);
        QAction* action =
            ScanTbr->addAction(images.Picture(Variant(QString::fromLatin1(b.imageKey))), QString());
        action->setObjectName(key);
        // A nonzero entry is looked up in the language table and 0 means the literal text: "twain"
        // shows LangText(86), while "scan" shows "Scan new single page image".
        action->setToolTip(b.tooltipEntry ? LangText(b.tooltipEntry)
                                          : QString::fromLatin1(b.tooltip));
        action->setEnabled(b.enabledAtOpening);
        connect(action, &QAction::triggered, this, [this, key] { ScanTbr_ButtonClick(key); });
    }
    // Without the library the format cannot be changed.
    if (!IsTwainAvailable())
        ToolbarButton(QStringLiteral("setformat"))->setEnabled(false);
}

// Finds the action by the object name BuildScanToolbar() gave it; null for an unknown key, which
// setButtons() skips.
QAction* F_SCAN::ToolbarButton(const QString& key) const {
    for (QAction* action : ScanTbr->actions())
        if (action->objectName() == key)
            return action;
    return nullptr;
}

void F_SCAN::setButtons(std::initializer_list<const char*> keys, bool enabled) {
    for (const char* key : keys)
        if (QAction* action = ToolbarButton(QString::fromLatin1(key)))
            action->setEnabled(enabled);
}

void F_SCAN::arrangeAtOpening() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    // The 400 twips are taken off the screen's full height, and the height never falls below one
    // pixel. Without a screen, 1024 by 768 stands in.
    resize(area.width(), std::max(1, area.height() - ui::PixelsFromTwips(400)));
    move(area.topLeft());
    // Qt holds back the resize event of a window not yet shown, so the layout is done directly
    // here.
    arrange();
}

// Lays the window out in twips and converts to pixels only when a geometry is set. The lower
// limits keep each width and height positive in a very small window.
void F_SCAN::arrange() {
    const int width = twips(this->width());
    const int height = twips(this->height());
    // The toolbar keeps room for all its buttons at the pictures' size.
    const int toolbarWidth = std::max(kToolbarWidth, twips(ScanTbr->sizeHint().width()));
    const int toolbarHeight = std::max(kToolFrameHeight, twips(ScanTbr->sizeHint().height()));
    // The frame gets what the toolbar leaves. At a width of 15000 and a toolbar of 4750 it is
    // 10100 wide; the name box is then 10100 - 1560 - 400 = 8140, and the button beside it spans
    // 9720 to 10050, just inside the frame.
    const int frameWidth = std::max(1000, width - toolbarWidth - 150);
    Frame_Tool1->setGeometry(ui::RectFromTwips(25, 0, frameWidth, kToolFrameHeight));
    {
        // The tool strip keeps its blue gradient; the edges the lines leave
        // free show the strip's own colour.
        QPixmap face(Frame_Tool1->size());
        // The pixmap has the frame's new size, so this must follow setGeometry() and be redone at
        // each layout. It shows only because createControls() turned on autoFillBackground, which
        // paints the palette's Window brush.
        face.fill(Frame_Tool1->palette().color(QPalette::Button));
        QPainter painter(&face);
        PaintGradient(painter, 20, 20, width - 100, 50);
        QPalette palette = Frame_Tool1->palette();
        palette.setBrush(QPalette::Window, QBrush(face));
        Frame_Tool1->setPalette(palette);
    }
    ScanTbr->setGeometry(ui::RectFromTwips(25 + frameWidth + 20, 0, toolbarWidth, toolbarHeight));
    const int nameLeft = 1560;
    const int nameWidth = std::max(300, frameWidth - nameLeft - 400);
    ScanFileName->setGeometry(ui::RectFromTwips(nameLeft, 130, nameWidth, 315));
    Butt_LogPath->setGeometry(ui::RectFromTwips(nameLeft + nameWidth + 20, 130, 330, 315));
    Lbl_Path->move(Lbl_Path->x(), ui::PixelsFromTwips(155));

    // The margins leave 5 twips between picture and bars. At a height of 9000 and a toolbar of 570
    // the container runs from 600 for 7750 twips to 8350, and the horizontal bar starts at 9000 -
    // 255 - 390 = 8355.
    const int top = toolbarHeight + 30;
    const int containerWidth = std::max(300, width - 400);
    const int containerHeight = std::max(300, height - 680 - toolbarHeight);
    Img_CONTAINER->setGeometry(ui::RectFromTwips(25, top, containerWidth, containerHeight));
    VScroll->setGeometry(ui::RectFromTwips(width - kScrollBarThickness - 115, top,
                                           kScrollBarThickness, containerHeight));
    HScroll->setGeometry(ui::RectFromTwips(25, height - kScrollBarThickness - 390, containerWidth,
                                           kScrollBarThickness));
}

void F_SCAN::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A minimized window keeps its last layout.
    if (!isMinimized())
        arrange();
}

f_dlgSetImgFormat* F_SCAN::FormatChooser() const {
    return m_chooser;
}

// Copies just the folder and the path, so m_link can later take the final file path without
// changing gScanLink.
void F_SCAN::Set_O_LINK(const LINK& link) {
    m_link.FOLDER_ID = link.FOLDER_ID;
    m_link.path = link.path;
}

// Refused during a run, since the format decides the file's extension. A chooser that is still
// there is shown again, so there is one at a time.
void F_SCAN::SetImgGraphicFormat() {
    if (m_busy)
        return;
    if (!m_chooser)
        m_chooser = new f_dlgSetImgFormat(this);
    m_chooser->show();
    m_chooser->CallForm = this;
    SetWindowTopmost(m_chooser, true);
}

// Gives the name in the box the extension of a newly chosen format. A proposed "a5.tif" becomes
// "a5.jpg" if no such file is in the target directory, otherwise a newly numbered name; a typed
// name changes only its extension. A blank box is left alone.
void F_SCAN::ChangeFileExtension(const QString& NewExt) {
    const QString name = ScanFileName->text();
    if (IsBlankString(Variant(name)))
        return;
    const QString renamed = ReplaceFileExtension(name, NewExt);
    ScanFileName->setText(renamed);
    // The program's own proposal stays a free name in the chosen format;
    // a name the user typed is theirs, and Scan asks about it.
    if (name != m_proposed || !FileExists(m_targetDirectory + renamed)) {
        // The proposal follows the rename, so that the next format change still recognises it as
        // the window's own name.
        if (name == m_proposed)
            m_proposed = renamed;
        return;
    }
    try {
        // The numbering changes the string it is given, so it gets a copy. If it throws, the
        // renamed text set above stays in the box.
        QString numbered = NewExt;
        m_proposed = NzString(MakeNumberedFileName(numbered, Variant(m_targetDirectory)));
        ScanFileName->setText(m_proposed);
    } catch (const AppError& e) {
        MsgBox(e.Description());
    }
}

// Only vbOK lets the caller go on and replace the unsaved page.
int F_SCAN::askUnsaved() {
    return MsgBox(QString::fromLatin1(kUnsavedQuestion), vbOKCancel | vbExclamation);
}

// m_tempFileName must be set before this is used; while it is empty the result is just the folder
// with a slash.
QString F_SCAN::tempPath() const {
    return m_tempDir.path() + QLatin1Char('/') + m_tempFileName;
}

// Marks the run as busy, which is what the guards in the other handlers test. Each call needs an
// endRun() on every way out, or the window stays locked and cannot close.
void F_SCAN::beginRun() {
    m_busy = true;
    setButtons({"twain", "setformat", "scan", "save"}, false);
}

// Sets fixed states, so a second call changes nothing. Save follows m_scanReady, which therefore
// has to be set before this is called.
void F_SCAN::endRun() {
    m_busy = false;
    setButtons({"twain", "scan"}, true);
    setButtons({"setformat"}, IsTwainAvailable());
    setButtons({"next", "pause", "stop"}, false);
    setButtons({"save"}, m_scanReady);
}

void F_SCAN::ScanByCurrentFormat() {
    if (m_busy)
        return;
    // The claim is a local and lasts until this method returns, so it covers the whole run and the
    // close at the end. Qt deletes a WA_DeleteOnClose window later from the event loop, so the
    // window still exists when the claim is released.
    const ScannerClaim claim(this);
    if (!claim.Held())
        return;
    if (gScanState == 2 && askUnsaved() != vbOK)
        return;
    // 0 and 99 collect pages in one TIFF or PDF file, 2 and 4 read a single page as BMP or JPG.
    // Any other value scans nothing.
    switch (gScanFormat) {
    case 0:
        ScanMultipleImgFromFeaderOneOne(false, 0, true);
        break;
    case 2:
    case 4:
        // A failed scan returns an empty name, which SaveScannedImage() takes as nothing to file.
        m_tempFileName = ScanSinglePageImgFromFeaderOneOne(gScanFormat, true);
        break;
    case 99:
        ScanMultipleImgFromFeaderOneOne(false, 99, true);
        break;
    default:
        break;
    }
    // Only a page that came is an image the next scan would replace.
    if (m_scanReady)
        gScanState = 2;
    UpdatePreviewScrollBars();
    // A close asked for during the run happens now that the run is over.
    if (m_closeRequested)
        close();
}

// Reads one page into the temporary file and returns its name, or an empty string when no page
// came. The file name is set first because tempPath() is built from it.
QString F_SCAN::ScanSinglePageImgFromFeaderOneOne(int code, bool dialog) {
    if (code == 2)
        m_tempFileName = QStringLiteral("temp.bmp");
    else if (code == 4)
        m_tempFileName = QStringLiteral("temp.jpg");
    m_scanReady = false;
    beginRun();
    QCoreApplication::processEvents();
    QString result;
    try {
        TWAIN_SetHideUI(dialog ? 0 : 1);
        setButtons({"stop"}, true);
        // Set only around the blocking read: a Stop clicked meanwhile then cancels the source
        // instead of just setting the feeder's status.
        m_pageBeingRead = true;
        const int read = TWAIN_AcquireToFilename(Img_VIEW, tempPath());
        m_pageBeingRead = false;
        m_stopRequested = false;
        objPageFeader->STATUS = 0;
        setButtons({"stop"}, false);
        if (read == 0) {
            setPreview(LoadScannedPagePicture(tempPath()));
            m_scanReady = true;
            // Save becomes available through m_scanReady when endRun() runs below.
            result = m_tempFileName;
        } else if (read == twain::kBusy && !m_closeRequested) {
            MsgBox(twain::library().LastErrorText(), vbExclamation);
        }
    } catch (const AppError& e) {
        m_pageBeingRead = false;
        MsgBox(e.Description());
    }
    endRun();
    return result;
}

// Collects pages in one temporary file until a page fails to come, the wait ends the run or a
// write fails. The format and target name are checked before beginRun(), so those early returns
// have nothing to undo.
void F_SCAN::ScanMultipleImgFromFeaderOneOne(bool feeder, int code, bool dialog) {
    if (gScanState == 2 && askUnsaved() != vbOK)
        return;
    QString extension;
    int kind = 0;
    switch (code) {
    case 0:
        extension = QStringLiteral("tif");
        break;
    case 99:
        extension = QStringLiteral("pdf");
        kind = 1;
        break;
    case 2:
        MsgBox(QStringLiteral("bmp is not multipage image format"), vbExclamation);
        return;
    case 4:
        MsgBox(QStringLiteral("jpg is not multipage image format"), vbExclamation);
        return;
    default:
        break;
    }
    // A name without a dot gets the extension appended.
    ScanFileName->setText(ReplaceFileExtension(ScanFileName->text(), extension));
    // This path serves only the checks before the scan. The pages go to tempPath(), and
    // SaveScannedImage() builds the final path again from the directory and the box.
    m_targetPath = AddBackslash(Variant(m_targetDirectory)) + ScanFileName->text();
    if (FileExists(m_targetPath)) {
        if (MsgBox(QStringLiteral("file with above name already exist, get autoname ?"),
                   vbOKCancel | vbExclamation) != vbOK)
            return;
        // The numbering takes the dot into its own copy of the extension.
        QString numbered = extension;
        m_proposed = NzString(MakeNumberedFileName(numbered, gScanLink.path));
        ScanFileName->setText(m_proposed);
        m_targetPath = AddBackslash(Variant(m_targetDirectory)) + ScanFileName->text();
        QCoreApplication::processEvents();
    }
    if (!CheckScanTargetFile(m_targetPath))
        return;
    m_tempFileName = QStringLiteral("temp.") + extension;
    m_scanReady = false;
    beginRun();
    try {
        if (TWAIN_OpenDefaultSource() != 1) {
            // This return skips the endRun() at the bottom, so the run is ended here.
            endRun();
            // The reason: no scanner, one that cannot be opened, or the
            // scanners still being listed.
            if (!m_closeRequested)
                TWAIN_ReportLastError(QStringLiteral("Unable to scan."));
            return;
        }
        // Keeps the source open between pages, so that each TWAIN_Acquire() in the loop can ask
        // for the next one; CloseMultipageRun() ends this.
        TWAIN_SetMultiTransfer(1);
        TWAIN_SetHideUI(dialog ? 0 : 1);
        if (feeder)
            TWAIN_SelectFeeder(1);
        TWAIN_EnableSource(this);
        // The format has to be chosen before the multipage file is begun: 0 for TIFF, 1 for PDF.
        TWAIN_SetMultipageFormat(kind);
        int result = TWAIN_BeginMultipageFile(tempPath());
        if (result == 0) {
            for (;;) {
                // While a page is read only Stop goes: it cancels the read.
                setButtons({"next", "pause"}, false);
                setButtons({"stop"}, true);
                QCoreApplication::processEvents();
                if (objPageFeader->Aborted() || m_stopRequested)
                    break;
                m_pageBeingRead = true;
                PageHandle page = TWAIN_Acquire(this);
                m_pageBeingRead = false;
                setButtons({"stop"}, false);
                // A page that came before the Stop is kept; the wait after
                // it sees the Stop.
                if (!page)
                    break;
                const int written = TWAIN_DibWritePage(page.get());
                // The preview is made from the page's memory, so it comes before the page is
                // freed.
                setPreview(DIB_ToPicture(page.get()));
                TWAIN_FreeNative(page);
                gScanState = 2;
                UpdatePreviewScrollBars();
                if (written != 0) {
                    result = written;
                    break;
                }
                // Puts the feeder in the same state as the Pause button does, so the run halts
                // after this page until the user gives a command.
                if (m_host.stopMultiScanAfterEachPage)
                    objPageFeader->STATUS = 2;
                if (!objPageFeader->WaitForNextPageCommand())
                    break;
                // The scanner's dialog may appear for the first page only; the following pages are
                // read without it.
                TWAIN_SetHideUI(1);
                TWAIN_State();
            }
            // Closes the file however the loop ended. An earlier error wins: if a page write gave
            // -2 and the end gives 0, -2 is what gets reported.
            const int ended = TWAIN_EndMultipageFile();
            if (result == 0)
                result = ended;
        }
        CloseMultipageRun(this);
        // A run the user ended by closing the window or by Stop is no
        // failure; the pages read before it are kept.
        const bool userEnded = m_closeRequested || m_stopRequested;
        m_stopRequested = false;
        objPageFeader->STATUS = 0;
        if (result != 0 && !userEnded) {
            MsgBox(ScanFailedText(result), vbExclamation);
        } else if (result == 0 || m_closeRequested) {
            m_scanReady = true;
            endRun();
            QCoreApplication::processEvents();
        }
    } catch (const AppError& e) {
        MsgBox(QString::fromLatin1(kRunError) + e.Description());
    }
    // Ends the run after a failure or an exception; after a success it merely repeats the same
    // states.
    endRun();
}

void F_SCAN::SaveScannedImage() {
    if (m_busy)
        return;
    if (gScanState == 2) {
        // Only a scan that finished can be filed.
        if (!m_scanReady || m_tempFileName.isEmpty())
            return;
        // The directory and name are read at the time of saving, so both can still be changed
        // after the scan.
        m_link.path = Variant(AddBackslash(Variant(m_targetDirectory)) + ScanFileName->text());
        // The window closes only when the host reports the link as stored. Otherwise it stays open
        // with the temporary file in place, and Save can be pressed again.
        if (m_host.AddScannedImage && m_host.AddScannedImage(tempPath(), m_link))
            close();
    } else if (gScanState == 1) {
        close();
    }
}

// Next, Pause and Stop only write a status that the running loop reads through objPageFeader; the
// click itself arrives while the run is handling events.
void F_SCAN::ScanTbr_ButtonClick(const QString& key) {
    if (key == QLatin1String("twain")) {
        if (!m_busy)
            SelectTwainSource(this);
    } else if (key == QLatin1String("setformat")) {
        SetImgGraphicFormat();
    } else if (key == QLatin1String("scan")) {
        ScanByCurrentFormat();
    } else if (key == QLatin1String("next")) {
        objPageFeader->STATUS = 1;
    } else if (key == QLatin1String("pause")) {
        objPageFeader->STATUS = 2;
    } else if (key == QLatin1String("stop")) {
        objPageFeader->STATUS = 3;
        setButtons({"next", "pause", "stop"}, false);
        if (m_pageBeingRead) {
            // The page being read is cancelled; the run ends with the pages
            // read before it.
            m_stopRequested = true;
            try {
                TWAIN_DisableSource();
            } catch (const AppError&) {
                noteSwallowed(lcScan);
            }
        }
    } else if (key == QLatin1String("save")) {
        SaveScannedImage();
    } else if (key == QLatin1String("close")) {
        close();
    }
}

void F_SCAN::cmdSetFileDirectory_Click() {
    QBrowse& browse = F_ACTIVEX::instance().Sylvanor;
    browse.setCaption(QStringLiteral("chose the scaned images location"));
    browse.setPrompt(QStringLiteral("Chose the folder to store the images\r\n"
                                    "that will be asquired from scaner"));
    browse.setInitialFolder(m_targetDirectory);
    browse.setStartUpPosition(QBrowse::CenterScreen);
    if (!browse.Browse() || !browse.SelectedItem())
        return;
    // Changes where the next save goes, not the folder the link belongs to. A cancelled choice
    // returns above and leaves the directory as it was.
    m_targetDirectory = AddBackslash(Variant(browse.SelectedItem()->Name()));
    cmdSetFileDirectory->setToolTip(m_targetDirectory);
}

void F_SCAN::Butt_LogPath_Click() {
    CommonDialog& dialog = F_ACTIVEX::instance().CmnDLG;
    try {
        // Cancel raises no error with this setting, so it is recognised by the empty file name
        // after the dialog closes.
        dialog.CancelError = false;
        dialog.Flags = cdlOFNHideReadOnly;
        dialog.Filter = QStringLiteral("All Files (*.*)|*.*|bmp Files (*.bmp)|*.bmp|"
                                       "jpg Files (*.jpg)|*.jpg|tif Files (*.tif)|*.tif|");
        dialog.FilterIndex = 2;
        // The dialog is shared: a name left from another window's use is
        // not this choice.
        dialog.FileName.clear();
        dialog.ShowOpen(this);
        // Only the name of the picked file is used; the target directory stays the same.
        if (!dialog.FileName.isEmpty())
            ScanFileName->setText(GetFileBaseName(Variant(dialog.FileName)));
    } catch (const AppError& e) {
        if (e.Number() != cdlCancel)
            MsgBox(e.Description());
    }
}

void F_SCAN::setPreview(const QPixmap& picture) {
    Img_VIEW->setPixmap(picture);
    // The label takes the picture's full size, so that scrolling can bring each part of it into
    // the container.
    Img_VIEW->resize(picture.size());
    movePreview();
}

// Bar value times scale is the offset in twips, negated because the picture moves against the bar:
// a scale of 2 and a value of 300 move it 600 twips to the left or up.
void F_SCAN::movePreview() {
    Img_VIEW->move(ui::PixelsFromTwips(-(m_hScale * HScroll->value())),
                   ui::PixelsFromTwips(-(m_vScale * VScroll->value())));
}

// The current scales and bar settings, handed to the planner as its starting point.
PreviewScroll F_SCAN::ScrollSettings() const {
    PreviewScroll s;
    s.verticalScale = m_vScale;
    s.horizontalScale = m_hScale;
    s.vertical = {VScroll->maximum(), VScroll->pageStep(), VScroll->singleStep()};
    s.horizontal = {HScroll->maximum(), HScroll->pageStep(), HScroll->singleStep()};
    return s;
}

// Fits the bars to the current picture. Its size is passed in himetric and the container's in
// twips; without a picture it counts as 0 by 0.
void F_SCAN::UpdatePreviewScrollBars() {
    const QPixmap picture = Img_VIEW->pixmap();
    const double height = picture.isNull() ? 0 : HimetricFromPixels(picture.height());
    const double width = picture.isNull() ? 0 : HimetricFromPixels(picture.width());
    const PreviewScroll plan =
        PlanPreviewScrollBars(height, width, twips(Img_CONTAINER->height()),
                              twips(Img_CONTAINER->width()), ScrollSettings());
    // The scales come first: lowering a maximum can change a bar's value, which calls
    // movePreview() at once, and that must already use the new scales.
    m_vScale = plan.verticalScale;
    m_hScale = plan.horizontalScale;
    VScroll->setMaximum(plan.vertical.maximum);
    HScroll->setMaximum(plan.horizontal.maximum);
    VScroll->setPageStep(plan.vertical.largeStep);
    VScroll->setSingleStep(plan.vertical.smallStep);
    HScroll->setPageStep(plan.horizontal.largeStep);
    HScroll->setSingleStep(plan.horizontal.smallStep);
    // A new scale with an unchanged bar value sends no signal, so the picture is placed once more
    // here.
    movePreview();
}

void F_SCAN::closeSource() {
    try {
        // The source is closed before its manager, the order TWAIN requires.
        TWAIN_CloseSource();
        TWAIN_CloseSourceManager(this);
    } catch (const AppError&) {
        noteSwallowed(lcScan);
        // Without the library there is no source to close.
    }
}

void F_SCAN::closeEvent(QCloseEvent* event) {
    if (m_busy) {
        // The run stops: a wait ends, a page being read is cancelled. The
        // window leaves the screen now and closes once the run has closed
        // the source; nothing goes from under the running loop.
        m_closeRequested = true;
        // Abort() ends a wait between pages and the call below a read in progress, so the run gets
        // out of either one.
        objPageFeader->Abort();
        try {
            TWAIN_DisableSource();
        } catch (const AppError&) {
            noteSwallowed(lcScan);
            // Without the library nothing is being read.
        }
        hide();
        // Ignoring the event keeps the window alive for the run still on the call stack.
        // ScanByCurrentFormat() sees m_closeRequested afterwards and calls close() again, this
        // time with m_busy false.
        event->ignore();
        return;
    }
    closeSource();
    event->accept();
}
