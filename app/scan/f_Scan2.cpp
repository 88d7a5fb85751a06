/*
 * Runs a window that scans pages as bitmaps, lists them as thumbnails beside a preview and files a
 * chosen page as a link. Toolbar clicks go through TbrMain_ButtonClick() to scanning, source
 * choice or saving. A written page comes back as a signal and becomes a thumbnail; selecting one
 * stores its path and redraws the preview, and dragging the splitter redraws it at a new fit
 * length. The thumbnail folder is opened by a timer that runs once after construction. Saving
 * takes its folder from gScanLink, which has to be set by then.
 */
#include "f_Scan2.h"

#include "C_Scan.h"
#include "EZTwain.h"
#include "ScanHandover.h"
#include "ScannerClaim.h"

#include "ScanLog.h"
#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/FormHelpers.h"
#include "app/foundation/RegistrySettings.h"
#include "app/foundation/SessionScope.h"
#include "app/foundation/ShellRoutines.h"
#include "app/foundation/ValueConversions.h"
#include "app/widgets/Splitter.h"
#include "controls/viewerpane/PictureBox.h"
#include "controls/viewerpane/ViewerPane.h"
#include "platform/core/AppError.h"
#include "platform/core/AppPaths.h"
#include "platform/core/SwallowedError.h"
#include "platform/twain/Eztwain.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <cmath>

namespace {

// Twips of the window's own layout.
constexpr int kSplitterLeft = 25;
constexpr int kSplitterTop = 640;
constexpr int kToolbarLeft = 30;
// The fit length is the preview's inner width less this, at loading and
// after the bar was dragged.
constexpr int kFitMarginAtLoad = 280;
constexpr int kFitMarginAfterSplit = 180;
constexpr int kDefaultThumbSize = 1;
const char* const kJpegName = "tempjpg.jpg";

int twips_f_Scan2(int pixels) {
    return pixels * ui::kTwipsPerPixel;
}

// The stored thumbnail size; a missing value, or one the viewer cannot
// take, gives the default.
int32_t storedThumbSize() {
    const Variant raw = RegReadValue(HKEY_CURRENT_USER, QString::fromLatin1(f_Scan2::kSizeKey),
                                     QString::fromLatin1(f_Scan2::kSizeValue));
    if (!raw.isString())
        return kDefaultThumbSize;
    QString text = raw.toString();
    // Null characters at the end are not white space, so trimmed() would leave them and toInt()
    // would fail on the text.
    while (text.endsWith(QChar(0)))
        text.chop(1);
    bool ok = false;
    const int size = text.trimmed().toInt(&ok);
    // Sizes 0 to 62 pass; "63", "-1" and "abc" all give the default 1.
    return ok && size >= 0 && size <= 62 ? size : kDefaultThumbSize;
}

} // namespace

const std::vector<ScanBufferToolbarButton>& ScanBufferToolbarButtons() {
    static const std::vector<ScanBufferToolbarButton> buttons = {
        {"Scan", "scanrun", "Scan new image", false},
        {"SetTwain", "DRIVER", "Chose twain source", false},
        {"Save", "SAVE", "Save image", false},
        {"Place1", "", "", true},
    };
    return buttons;
}

f_Scan2::f_Scan2(ScanBufferHost host, QWidget* parent)
    : QWidget(parent, Qt::Window), m_host(std::move(host)),
      m_tempDir(AppPaths::home() + QStringLiteral("/scanbufferwindow-XXXXXX")) {
    setObjectName(QStringLiteral("f_Scan2"));
    SessionScope::Bind(this, SessionScope::OnUserChange::Stay);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromLatin1(kCaption));

    TbrMain = new QToolBar(this);
    TbrMain->setObjectName(QStringLiteral("TbrMain"));
    VSplitter = new Splitter(this);
    VSplitter->setObjectName(QStringLiteral("VSplitter"));
    VSplitter->SetSplitterColor(kSplitterColor);
    PicPreview = new PictureBox(VSplitter);
    PicPreview->setObjectName(QStringLiteral("PicPreview"));
    PicPreview->setAccessibleName(QStringLiteral("Preview"));
    PicPreview->setFrameStyle(QFrame::NoFrame);
    PicPreview->SetBackColor(Qt::white);
    PicPreview->Cls();
    ctlThumbView = new ViewerPane(VSplitter);
    ctlThumbView->setObjectName(QStringLiteral("ctlThumbView"));
    ctlThumbView->setAccessibleName(QStringLiteral("Scan buffer"));
    ctlThumbView->SetPattern(QString::fromLatin1(kBufferPattern));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);

    // The toolbar is filled before the layout because arrange() reads its size hint.
    BuildToolbar();
    VSplitter->SetLeftOrTopCtl(PicPreview);
    VSplitter->SetRightOrBottomCtl(ctlThumbView);
    arrangeAtOpening();
    ctlThumbView->SetBackColor(kViewerBackColor);
    ctlThumbView->SetSpaceY(10);
    m_loaded = true;
    VSplitter->SetLeftOrTopCtl(PicPreview);
    VSplitter->SetRightOrBottomCtl(ctlThumbView);
    // Read after arrangeAtOpening() has sized the splitter. resizeEvent() does not update this
    // length; VSplitter_SplitComplete() does.
    m_fitLength = previewInnerWidthTwips() - kFitMarginAtLoad;

    ObjScan = new C_Scan(this);
    // Pages of this window are bitmaps whatever format is stored; the
    // process keeps BMP until a window reads the stored format again.
    ObjScan->SetGraphicFormat(2);

    connect(ctlThumbView, &ViewerPane::SelectionChange, this,
            &f_Scan2::ctlThumbView_SelectionChange);
    connect(VSplitter, &Splitter::SplitComplete, this, &f_Scan2::VSplitter_SplitComplete);
    connect(ObjScan, &C_Scan::SingleScanComplete, this, &f_Scan2::ObjScan_SingleScanComplete);
    connect(Timer1, &QTimer::timeout, this, &f_Scan2::Timer1_Timer);
    Timer1->start();
}

f_Scan2::~f_Scan2() = default;

void f_Scan2::BuildToolbar() {
    TbrMain->clear();
    TbrMain->setIconSize(QSize(32, 32));
    TbrMain->setMovable(false);
    const ImageList& images = F_ACTIVEX::instance().ImgLst_32x32;
    for (const ScanBufferToolbarButton& b : ScanBufferToolbarButtons()) {
        const QString key = QString::fromLatin1(b.key);
        if (b.placeholder) {
            // The separator carries its key as object name too, so ToolbarButton("Place1") finds
            // it like a button.
            TbrMain->addSeparator()->setObjectName(key);
            continue;
        }
        QAction* action =
            TbrMain->addAction(images.Picture(Variant(QString::fromLatin1(b.imageKey))), QString());
        action->setObjectName(key);
        action->setToolTip(QString::fromLatin1(b.tooltip));
        // The key is captured by value, since the loop's string is gone when the button is
        // clicked.
        connect(action, &QAction::triggered, this, [this, key] { TbrMain_ButtonClick(key); });
    }
}

// Null for an unknown key, so callers have to check the result.
QAction* f_Scan2::ToolbarButton(const QString& key) const {
    for (QAction* action : TbrMain->actions())
        if (action->objectName() == key)
            return action;
    return nullptr;
}

void f_Scan2::arrangeAtOpening() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the window is laid out as if on one of 1024 by 768 pixels.
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    resize(area.width(), std::max(1, area.height() - ui::PixelsFromTwips(400)));
    move(area.topLeft());
    arrange();
}

void f_Scan2::arrange() {
    const int width = twips_f_Scan2(this->width());
    const int height = twips_f_Scan2(this->height());
    const int toolbarHeight =
        std::max(kSplitterTop - 40, twips_f_Scan2(TbrMain->sizeHint().height()));
    TbrMain->setGeometry(
        ui::RectFromTwips(kToolbarLeft, 0, std::max(600, width - 180), toolbarHeight));
    // The lower limits keep the sizes positive in a tiny window: a width of 100 twips would
    // otherwise give -70.
    VSplitter->setGeometry(ui::RectFromTwips(
        kSplitterLeft, kSplitterTop, std::max(600, width - 170), std::max(600, height - 1100)));
}

void f_Scan2::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!isMinimized())
        arrange();
}

int32_t f_Scan2::previewInnerWidthTwips() const {
    return twips_f_Scan2(PicPreview->ScaleWidth());
}

void f_Scan2::Timer1_Timer() {
    // The timer repeats every second until stopped; stopping it first makes this a single loading
    // of the folder, even if a message box below keeps events running.
    Timer1->stop();
    ctlThumbView->SetPath(AddBackslash(Variant(AppPaths::home())) + QStringLiteral("scanbuffer"));
    const int32_t size = storedThumbSize();
    try {
        ctlThumbView->SetSize(size);
    } catch (const AppError& e) {
        MsgBox(e.Description());
    }
    // Writes back the size that was tried, so a missing or unusable entry is replaced by the
    // default. This happens even when the viewer refused the size.
    RegWriteValue(HKEY_CURRENT_USER, QString::fromLatin1(kSizeKey), REG_SZ,
                  QString::fromLatin1(kSizeValue), Variant(QString::number(size)));
}

void f_Scan2::TbrMain_ButtonClick(const QString& key) {
    if (key == QLatin1String("Scan"))
        ScanNewImage();
    else if (key == QLatin1String("SetTwain"))
        SelectSource();
    else if (key == QLatin1String("Save"))
        SaveSelectedImage();
}

void f_Scan2::setScanCommandsEnabled(bool enabled) {
    for (const char* key : {"Scan", "SetTwain"})
        if (QAction* action = ToolbarButton(QString::fromLatin1(key)))
            action->setEnabled(enabled);
}

void f_Scan2::ScanNewImage() {
    if (m_scanning)
        return;
    // The claim lasts until this method returns, so it covers the whole scan. A refusal has
    // already shown its own box, which is why the method just returns.
    const ScannerClaim claim(this);
    if (!claim.Held())
        return;
    m_scanning = true;
    // Events run while the page is read: no second scan and no other
    // scanner meanwhile.
    setScanCommandsEnabled(false);
    // Each page written arrives through SingleScanComplete.
    ObjScan->ScanToFileNoPreview(this);
    setScanCommandsEnabled(true);
    // Must be cleared before close(): closeEvent() would otherwise take the scan as still running
    // and ignore the event again.
    m_scanning = false;
    if (m_closeRequested)
        close();
}

void f_Scan2::closeEvent(QCloseEvent* event) {
    // Events run while a page is read; the window must outlive the scan
    // call, which adds the page to it. The page is cancelled and the window
    // leaves the screen at once; it closes when the scan call returns.
    if (m_scanning) {
        // Remembered for ScanNewImage(), which calls close() once the scan call is back; that
        // second close event is accepted.
        m_closeRequested = true;
        try {
            TWAIN_DisableSource();
        } catch (const AppError&) {
            noteSwallowed(lcScan);
            // Without the library nothing is being read.
        }
        hide();
        event->ignore();
        return;
    }
    event->accept();
}

void f_Scan2::SelectSource() {
    // The button is disabled during a scan; this check also covers direct calls.
    if (m_scanning)
        return;
    SelectTwainSource(this);
}

// Runs while ScanNewImage() is still inside its scan call. An error from the viewer ends in a
// message here and does not pass up through that call.
void f_Scan2::ObjScan_SingleScanComplete(const QString& path) {
    try {
        ctlThumbView->AddThumb1(GetFileNameFromPath(Variant(path)), path);
    } catch (const AppError& e) {
        MsgBox(e.Description());
    }
}

// Files the selected page in steps that can each end the save: choosing a name, checking the
// selection, converting if needed, and storing through the host. The page's own file is deleted
// only after all of them succeeded.
void f_Scan2::SaveSelectedImage() {
    LINK link;
    link.FOLDER_ID = gScanLink.FOLDER_ID;
    const QString selected = ctlThumbView->SelectedItemPath();
    // The dialog proposes the first free numbered name of the folder, not
    // whatever name the shared dialog last held.
    const QString pageExtension = ObjScan->FileExtension();
    QString extension = pageExtension;
    const QString proposed = NzString(MakeNumberedFileName(extension, gScanLink.path));
    const QString target = ShowSaveImageDialog(QString::fromLatin1(kSaveTitle),
                                               NzString(gScanLink.path), pageExtension, proposed);
    link.path = Variant(target);
    // An empty name ends the save with the buffer unchanged.
    if (target.isEmpty())
        return;
    if (selected.isEmpty()) {
        MsgBox(QString::fromLatin1(kNothingSelected), vbExclamation);
        return;
    }
    QString toFile = selected;
    QString jpeg;
    // Only a lower-case "jpg" converts; any other name takes the bitmap as it is.
    if (NzString(GetFileExtension(Variant(target))) == QLatin1String("jpg")) {
        jpeg = m_tempDir.path() + QLatin1Char('/') + QString::fromLatin1(kJpegName);
        // A failed conversion has said why; an older picture must not be
        // filed in its place.
        if (!m_tempDir.isValid() || !ConvertImageFileToJpeg(selected, jpeg)) {
            QFile::remove(jpeg);
            return;
        }
        toFile = jpeg;
    }
    // When the host is absent or does not store the link, the scanned file and its thumbnail stay,
    // so the page can be saved again.
    if (!m_host.AddScannedImage || !m_host.AddScannedImage(toFile, link))
        return;
    QFile::remove(selected);
    if (!jpeg.isEmpty())
        QFile::remove(jpeg);
    ctlThumbView->RemoveSelectedThumb();
}

void f_Scan2::ctlThumbView_SelectionChange(bool ItemSelected) {
    if (!m_loaded)
        return;
    // The path is kept because DrawPreview() reads it again when the splitter is dragged without a
    // new selection.
    m_selectedPath = ctlThumbView->SelectedItemPath();
    DrawPreview(ItemSelected);
}

void f_Scan2::VSplitter_SplitComplete() {
    if (!m_loaded)
        return;
    m_fitLength = previewInnerWidthTwips() - kFitMarginAfterSplit;
    // Passing true is harmless with nothing selected, since DrawPreview() also asks the viewer.
    DrawPreview(true);
}

void f_Scan2::DrawPreview(bool selected) {
    // Clearing comes first, so each early return below leaves an empty box and not the previous
    // page.
    PicPreview->Cls();
    PicPreview->Refresh();
    if (!selected || !ctlThumbView->Selected())
        return;
    // A file the reader cannot take leaves the box empty.
    QImageReader reader(m_selectedPath);
    // Has to be set before read(): the orientation stored in the file is then applied, and the
    // width and height used below are those of the turned page.
    reader.setAutoTransform(true);
    const QImage page = reader.read();
    // The margin subtracted from the preview's width can make this zero or negative when the pane
    // is very narrow; nothing is drawn then.
    const int fit = ui::PixelsFromTwips(m_fitLength);
    if (page.isNull() || fit <= 0)
        return;
    // The page keeps its proportions, its longer side the fit length.
    const double scale = double(fit) / std::max(page.width(), page.height());
    // The lower limit of 1 keeps very thin pages visible: a 3000 by 1 strip at scale 0.2 would
    // round to height 0.
    const QSize shown(std::max(1, int(std::lround(page.width() * scale))),
                      std::max(1, int(std::lround(page.height() * scale))));
    QPainter painter(&PicPreview->Image());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(1, 1), shown), page);
    // Painting on the image must be finished before Refresh() shows it.
    painter.end();
    PicPreview->Refresh();
}
