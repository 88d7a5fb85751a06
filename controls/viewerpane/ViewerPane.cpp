/*
 * Lays the pictures of a folder out as a scrolling grid on one drawing surface, tracks which are
 * selected and offers them to the host through signals. SetPath and SetSize lead to LoadFolder,
 * which empties the grid, takes reduced pictures from a ThumbDecoder and puts each at the next
 * free position. A cell's key is made from its row and column, so m_currentKey, m_focusKey and
 * m_anchorKey name positions, not pictures. Input arrives through the event filter on the
 * container. m_loaded guards hit tests and redrawing, and is set only after a load or AddThumb1
 * has finished its work.
 */
#include "ViewerPane.h"

#include "ViewerFormat.h"
#include "ViewerPaneLog.h"
#include "clsFloodFill.h"

#include "platform/core/AppError.h"
#include "platform/core/AppPaths.h"
#include "platform/core/PropertyBag.h"
#include "platform/core/ScanBufferFolder.h"
#include "platform/desktop/DesktopWallpaper.h"
#include "platform/desktop/Launcher.h"
#include "platform/ui/InputCodes.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>

#include <cmath>

namespace {

// The kDefault values serve both ReadProperties and WriteProperties, so that a property has the
// same default on both sides.
constexpr ui::OleColor kDefaultBackColor = 0xFFFFFF;
const QString kDefaultPattern = QStringLiteral("*.jp*;*.gif;*.bmp");
const QString kDefaultPaperName = QStringLiteral("ThumbList");
// Cell sides from 64 to 2048 pixels.
constexpr int32_t kLargestSize = 62;
const char* const kImagesLoaded = " images loaded.";

} // namespace

// The busy state for the length of a scope, given back on every path. A
// scope inside another leaves the outer one's state alone.
class ViewerPane::BusyScope {
public:
    // m_was is read before SetBusy changes m_busy. An inner scope therefore finds true and leaves
    // both the start and the end to the outer one.
    explicit BusyScope(ViewerPane& viewer) : m_viewer(viewer), m_was(viewer.m_busy) {
        if (!m_was)
            m_viewer.SetBusy(true);
    }
    ~BusyScope() {
        if (!m_was)
            m_viewer.SetBusy(false);
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    ViewerPane& m_viewer;
    bool m_was;
};

ViewerPane::ViewerPane(QWidget* parent) : QFrame(parent), m_wallPaperName(kDefaultPaperName) {
    setFrameStyle(QFrame::NoFrame);
    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("Frame"));
    m_frame->setFrameStyle(QFrame::NoFrame);
    m_container = new PictureBox(m_frame);
    m_container->setObjectName(QStringLiteral("Container"));
    m_container->SetGrowsInSteps(true);
    m_container->setFocusPolicy(Qt::ClickFocus);
    m_container->setMouseTracking(true);
    // The container's mouse, key and wheel events are handled in eventFilter; without this line
    // the grid would not react to input.
    m_container->installEventFilter(this);
    // Created after the container and in the same parent, so the bar is stacked above it. The
    // container spans the full inner width, and LayoutColumns keeps the cells out of the strip
    // under the bar.
    m_vs1 = new QScrollBar(Qt::Vertical, m_frame);
    m_vs1->setObjectName(QStringLiteral("vs1"));
    m_vs1->setSingleStep(4);
    connect(m_vs1, &QScrollBar::valueChanged, this, &ViewerPane::OnScrollValue);
    // sliderMoved comes only from dragging the slider, so Scroll is not emitted for the wheel or
    // for values set by code.
    connect(m_vs1, &QScrollBar::sliderMoved, this, [this] { emit Scroll(); });
    m_statusPane = new PictureBox(this);
    m_statusPane->setObjectName(QStringLiteral("StatusPane"));
    ResetStatusColour();
    m_viewTimer = new QTimer(this);
    m_viewTimer->setInterval(30);

    m_mnuPopup = new QMenu(QStringLiteral("popup"), this);
    mnuProps = m_mnuPopup->addAction(QStringLiteral("Properties"));
    mnuView = m_mnuPopup->addAction(QStringLiteral("View"));
    mnuPaper = m_mnuPopup->addAction(QStringLiteral("Set as WallPaper"));
    mnuShellView = m_mnuPopup->addAction(QStringLiteral("ShellView"));
    mnuDelete = m_mnuPopup->addAction(QStringLiteral("Delete"));
    mnuMove = m_mnuPopup->addAction(QStringLiteral("Move"));
    mnuCopy = m_mnuPopup->addAction(QStringLiteral("Copy"));
    // The runner returns the chosen action, or null when the menu is dismissed; ShowPopup compares
    // that result with its own actions.
    m_menuRunner = [](QMenu* menu, const QPoint& globalPos) { return menu->exec(globalPos); };
    ArrangeParts();
}

ViewerPane::~ViewerPane() {
    // The host may be half gone already: it hears nothing of the last clear.
    blockSignals(true);
    // Clear still uses the container and the scroll bar. Both are child widgets, which the base
    // class deletes only after this body has run.
    Clear();
}

// ---- Properties ---------------------------------------------------------------

bool ViewerPane::Selected() const {
    return !m_currentKey.isEmpty() && m_thumbs.Find(m_currentKey);
}

// Gives an empty string both when nothing is current and when the current key no longer names a
// cell, so callers need only one test.
QString ViewerPane::SelectedItemPath() const {
    const ThumbPtr cell = m_thumbs.Find(m_currentKey);
    return cell && !m_currentKey.isEmpty() ? cell->path : QString();
}

QString ViewerPane::SelectedItemKey() const {
    const ThumbPtr cell = m_thumbs.Find(m_currentKey);
    return cell && !m_currentKey.isEmpty() ? cell->key : QString();
}

ui::OleColor ViewerPane::BackColor() const {
    return m_backColor;
}

void ViewerPane::SetBackColor(ui::OleColor colour) {
    m_backColor = colour;
    m_container->SetBackColor(ui::TranslateColor(colour));
    // Cls wipes the drawn cells along with the old colour, which is why a loaded grid has to be
    // drawn again below.
    m_container->Cls();
    if (m_loaded)
        Refresh();
}

void ViewerPane::SetBorderStyle(int32_t style) {
    m_borderStyle = style;
    const int frameStyle = style == 0 ? int(QFrame::NoFrame) : int(QFrame::Box | QFrame::Plain);
    setFrameStyle(frameStyle);
    m_statusPane->setFrameStyle(frameStyle);
    m_frame->setFrameStyle(frameStyle);
    // The frame's line takes room from the contents rectangles, so the parts must be placed again
    // after a style change.
    ArrangeParts();
}

// An empty name is ignored, and a folder that does not exist is replaced by the one
// CreateScanBufferFolder returns. LoadFolder runs only if File1 accepts the path. Standard
// exceptions and AppError end in the log, so a caller learns of a failure only from there.
void ViewerPane::SetPath(const QString& folder) {
    if (folder.isEmpty())
        return;
    try {
        QString shown = folder;
        if (!FolderExists(shown))
            shown = CreateScanBufferFolder(AppPaths::home());
        if (File1.SetPath(shown))
            LoadFolder();
    } catch (const AppError& e) {
        qCWarning(lcViewerPane) << "showing" << folder << "failed:" << e.Description();
    } catch (const std::exception& e) {
        qCWarning(lcViewerPane) << "showing" << folder << "failed:" << e.what();
    }
}

bool ViewerPane::FolderExists(const QString& FolderSpec) {
    if (FolderSpec.isEmpty())
        return false;
    return QFileInfo(FolderSpec).isDir();
}

// The same value returns early without a reload. Otherwise the side follows from the step: 0 gives
// 64, 1 gives 96 and 62 gives 2048. The columns must be laid out before LoadFolder, which places
// cells by them and has the pictures decoded at the new side.
void ViewerPane::SetSize(int32_t v) {
    if (v == m_size)
        return;
    if (v < 0 || v > kLargestSize)
        throw AppError(380, QStringLiteral("Invalid property value"), QStringLiteral("ViewerPane"));
    m_size = v;
    m_side = 32 * v + 64;
    pic1 = QImage();
    m_vs1->setPageStep(m_side);
    LayoutColumns();
    LoadFolder();
}

QString ViewerPane::GetWindowsFolder() const {
    return AppPaths::home();
}

// ---- Saved properties -----------------------------------------------------------

void ViewerPane::InitProperties() {
    m_wallPaperName = kDefaultPaperName;
}

// Values go through the setters where a change has effects on the parts. SetSize throws for a
// value out of range, and nothing here catches that, so the properties after it would then keep
// their earlier values.
void ViewerPane::ReadProperties(const PropertyBag& bag) {
    SetBackColor(bag.ReadProperty(QStringLiteral("BackColor"), kDefaultBackColor).toUInt());
    SetBorderStyle(bag.ReadProperty(QStringLiteral("BorderStyle"), 0).toInt());
    SetEnabled(bag.ReadProperty(QStringLiteral("Enabled"), true).toBool());
    SetSize(bag.ReadProperty(QStringLiteral("Size"), 1).toInt());
    SetPattern(bag.ReadProperty(QStringLiteral("Pattern"), kDefaultPattern).toString());
    m_wallPaperName = bag.ReadProperty(QStringLiteral("PaperName"), kDefaultPaperName).toString();
    m_allowCopy = bag.ReadProperty(QStringLiteral("AllowCopy"), false).toBool();
    m_allowMove = bag.ReadProperty(QStringLiteral("AllowMove"), false).toBool();
    m_allowDelete = bag.ReadProperty(QStringLiteral("AllowDelete"), false).toBool();
    m_allowPaper = bag.ReadProperty(QStringLiteral("AllowPaper"), false).toBool();
    m_allowShellView = bag.ReadProperty(QStringLiteral("AllowShellView"), false).toBool();
}

void ViewerPane::WriteProperties(PropertyBag& bag) const {
    bag.WriteProperty(QStringLiteral("BackColor"), m_backColor, kDefaultBackColor);
    bag.WriteProperty(QStringLiteral("SpaceY"), m_spaceY, 0);
    bag.WriteProperty(QStringLiteral("BorderStyle"), m_borderStyle, 0);
    bag.WriteProperty(QStringLiteral("Enabled"), isEnabled(), true);
    bag.WriteProperty(QStringLiteral("Size"), m_size, 1);
    bag.WriteProperty(QStringLiteral("Path"), File1.path(), QString());
    bag.WriteProperty(QStringLiteral("Pattern"), File1.Pattern(), kDefaultPattern);
    bag.WriteProperty(QStringLiteral("PaperName"), m_wallPaperName, kDefaultPaperName);
    bag.WriteProperty(QStringLiteral("AllowCopy"), m_allowCopy, false);
    bag.WriteProperty(QStringLiteral("AllowMove"), m_allowMove, false);
    bag.WriteProperty(QStringLiteral("AllowDelete"), m_allowDelete, false);
    bag.WriteProperty(QStringLiteral("AllowPaper"), m_allowPaper, false);
    bag.WriteProperty(QStringLiteral("AllowShellView"), m_allowShellView, false);
}

// ---- Grid ------------------------------------------------------------------------

QString ViewerPane::CellKey(int32_t row, int32_t col) {
    return QStringLiteral("%1%2_")
        .arg(row, 4, 10, QLatin1Char('0'))
        .arg(col, 3, 10, QLatin1Char('0'));
}

// Adds a slash only where the folder lacks one: "/" and "a.jpg" give "/a.jpg", not "//a.jpg". An
// empty folder or name throws, since the result would name something other than a file in that
// folder.
QString ViewerPane::JoinFolderFile(const QString& folder, const QString& name) {
    if (folder.isEmpty() || name.isEmpty())
        throw AppError(513, QStringLiteral("invalid file name in scan buffer"),
                       QStringLiteral("ViewerPane"));
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// Spreads the width left over by whole cells into equal gaps, one before each column and one after
// the last. With side 96 and W = 500, n is 5, the remainder 15 and the gap 15 / 6 = 2, so the
// columns start at 2, 100, 198, 296 and 394. This must run again whenever the side or the
// container's width changes.
void ViewerPane::LayoutColumns() {
    m_rowBase = m_side + 1;
    m_colStep = m_side + 1;
    const int W = std::max(0, m_container->ScaleWidth() - m_vs1->width());
    const int n = W / (m_side + 1);
    m_lastCol = n - 1;
    // Narrower than one cell: one cell to a row, at the left edge.
    m_gap = n > 0 ? (W % (m_side + 1)) / (n + 1) : 0;
    m_colStep = m_side + m_gap;
}

// Puts the next free position back to the first cell and the surface back to the frame's height.
// Resizing the container also scrolls it to the top. The cells in m_thumbs are left alone: Clear
// drops them and Refresh places them again.
void ViewerPane::ResetGrid() {
    m_container->Cls();
    ResizeContainer(m_frame->contentsRect().height());
    m_nextX = m_gap;
    m_nextY = m_spaceY + 1;
    m_nextRow = 0;
    m_nextCol = 0;
}

// Moves the next free position one column on, or to the start of a new row. The surface grows at
// the row change, before a cell is drawn there. With rowBase 97, no extra spacing and a frame 300
// high, the third row change sets m_nextY to 292 and the height to 389. When less than one cell
// fits, m_lastCol is -1, so each cell ends its row.
void ViewerPane::AdvanceCell() {
    m_nextX += m_colStep;
    ++m_nextCol;
    if (m_nextCol > m_lastCol) {
        m_nextY += m_rowBase + m_spaceY;
        if (m_frame->contentsRect().height() < m_nextY + m_rowBase &&
            m_container->height() != m_nextY + m_rowBase)
            ResizeContainer(m_nextY + m_rowBase);
        m_nextX = m_gap;
        m_nextCol = 0;
        ++m_nextRow;
    }
}

// Room for cells laid out from the next free one, so that the surface grows
// without copying itself row by row.
static int GridHeight(int cells, int perRow, int spaceY, int rowBase) {
    // Rounds up to whole rows: 10 cells at 4 to a row need 3. With rowBase 97 and spaceY 0 the
    // height is 1 + 291 + 97 = 389, the most AdvanceCell can ask for with these cells, as it makes
    // room for one more row after a full one.
    const int rows = perRow > 0 ? (cells + perRow - 1) / perRow : cells;
    return spaceY + 1 + rows * (rowBase + spaceY) + rowBase;
}

void ViewerPane::LoadFolder() {
    // A restored Size before the host names a folder has nothing to show.
    if (File1.path().isEmpty())
        return;
    // Clear also refreshes File1, so the files are counted after it. It leaves m_loaded false,
    // which keeps a resize during the load from calling Refresh on a half-filled grid.
    Clear();
    const int files = File1.ListCount();
    if (files == 0) {
        ShowStatusText(QStringLiteral("No files found."));
        return;
    }
    BusyScope busy(*this);
    clsFloodFill bar;
    bar.SetMin(0);
    bar.SetMax(float(files));
    bar.SetMode(2);
    bar.SetAlignment(1);
    bar.SetPanel(m_statusPane);
    // Runs only if an exception leaves the loop; the normal path dismisses it and does the same
    // work before showing the count. Declared after bar and busy, it runs while both still exist,
    // so the strip is restored before the busy state ends.
    auto restoreStrip = qScopeGuard([&] {
        bar.Clear();
        ResetStatusColour();
        m_container->Trim();
    });
    m_container->Reserve(GridHeight(files, m_lastCol + 1, m_spaceY, m_rowBase));
    const QString folder = File1.path();
    QStringList paths;
    for (int i = 0; i < files; ++i)
        paths << JoinFolderFile(folder, File1.List(i));
    // The decoder returns results in the order of paths, so exactly one TakeNext per pass keeps
    // each picture with its own name.
    ThumbDecoder decoder(paths, m_side);
    for (int i = 0; i < files; ++i) {
        bar.SetCaption(File1.List(i));
        AddFileThumb(File1.List(i), paths[i], decoder.TakeNext());
        bar.SetValue(float(i + 1));
    }
    restoreStrip.dismiss();
    bar.Clear();
    m_loaded = true;
    ResetStatusColour();
    m_container->Trim();
    ShowStatusText(QString::number(m_thumbs.Count()) + QString::fromLatin1(kImagesLoaded));
}

// Puts one reduced picture in the next free cell. A null picture is logged and returns null before
// the grid advances, so a file that cannot be decoded leaves no hole. Width and height are those
// of the full picture, not of the reduced one. Change is emitted with the new count after every
// cell, so a host hears it many times during a load.
ThumbPtr ViewerPane::AddFileThumb(const QString& name, const QString& filePath,
                                  ThumbDecoder::Reduced reduced) {
    if (reduced.pic.isNull()) {
        qCWarning(lcViewerPane) << "skipped" << filePath << ":" << reduced.error;
        return nullptr;
    }
    ThumbPtr cell = m_thumbs.Add(m_container, m_side, m_nextX, m_nextY, m_nextRow, m_nextCol,
                                 CellKey(m_nextRow, m_nextCol));
    cell->Name = name;
    cell->path = filePath;
    cell->FileSize = QFileInfo(filePath).size();
    cell->Width = reduced.width;
    cell->height = reduced.height;
    cell->pic = std::make_shared<const QImage>(std::move(reduced.pic));
    cell->Render();
    AdvanceCell();
    emit Change(m_thumbs.Count());
    return cell;
}

// Appends one picture after the existing cells and decodes it on the calling thread. The result is
// null when the file holds no readable picture, and an empty name or path throws before anything
// changes.
ThumbPtr ViewerPane::AddThumb1(const QString& fname, const QString& fpath) {
    if (fname.isEmpty() || fpath.isEmpty())
        throw AppError(513, QStringLiteral("invalid file name in scan buffer"),
                       QStringLiteral("ViewerPane"));
    ThumbPtr cell = AddFileThumb(fname, fpath, ThumbDecoder::Reduce(fpath, m_side));
    m_loaded = true;
    // The strip counts the new cell rather than keep "No files found." or
    // an older count.
    ShowStatusText(QString::number(m_thumbs.Count()) + QString::fromLatin1(kImagesLoaded));
    return cell;
}

// Lays the existing cells out again without decoding, for instance after a change of width. As
// keys follow positions, each cell gets a new one: going from five columns to four, the sixth cell
// changes from "0001000_" to "0001001_". The current and focus keys are carried over to the same
// pictures.
void ViewerPane::Refresh() {
    ResetGrid();
    if (m_thumbs.Count() == 0 || !m_loaded)
        return;
    BusyScope busy(*this);
    m_container->Reserve(GridHeight(m_thumbs.Count(), m_lastCol + 1, m_spaceY, m_rowBase));
    // The cells go into a second collection because a new key may equal the old key of a later
    // cell: from five columns to four, the fifth cell takes "0001000_", which the sixth still
    // holds.
    clsThumbs fresh;
    QString current = m_currentKey;
    QString focused = m_focusKey;
    bool currentMoved = false;
    bool focusMoved = false;
    for (const ThumbPtr& cell : m_thumbs) {
        const QString key = CellKey(m_nextRow, m_nextCol);
        if (!currentMoved && cell->key == m_currentKey) {
            current = key;
            currentMoved = true;
        }
        if (!focusMoved && cell->key == m_focusKey) {
            focused = key;
            focusMoved = true;
        }
        cell->key = key;
        cell->SetLeft(m_nextX);
        cell->SetTop(m_nextY);
        cell->row = m_nextRow;
        cell->col = m_nextCol;
        cell->Render();
        fresh.AddThumb(cell);
        AdvanceCell();
    }
    // The members change only after the loop, since the comparisons inside it need the old current
    // and focus keys.
    m_thumbs = std::move(fresh);
    m_currentKey = current;
    m_focusKey = focused;
    ResetStatusColour();
    emit Change(m_thumbs.Count());
}

// Empties the grid and forgets the current, focus and anchor keys together, because keys are
// positions and would otherwise point at whatever picture is loaded there next.
void ViewerPane::Clear() {
    ResetGrid();
    m_thumbs.ClearAll();
    File1.Refresh();
    m_loaded = false;
    m_anchorKey.clear();
    m_currentKey.clear();
    m_focusKey.clear();
    emit Change(0);
}

// Takes the current cell out of the collection. The others keep their keys and places, so its
// position stays free until Refresh closes the gap.
void ViewerPane::RemoveSelectedThumb() {
    if (!m_currentKey.isEmpty() && m_thumbs.Find(m_currentKey))
        m_thumbs.Remove(m_currentKey);
    m_currentKey.clear();
    m_focusKey.clear();
}

// ---- Parts -------------------------------------------------------------------------

void ViewerPane::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    ArrangeParts();
    if (m_loaded)
        Refresh();
}

// Gives the status strip the height of one text line plus its border, and the frame the rest less
// 4 pixels. With 400 inside and a strip of 20, the frame is 376 high and the strip starts 379
// below the top. The strip's height has to be set first, as OnFrameResized places it by that.
void ViewerPane::ArrangeParts() {
    const QRect inner = contentsRect();
    const int stripHeight =
        QFontMetrics(m_statusPane->font()).height() + 2 + 2 * m_statusPane->frameWidth();
    m_statusPane->resize(m_statusPane->width(), stripHeight);
    m_frame->setGeometry(inner.x(), inner.y(), inner.width(),
                         std::max(0, inner.height() - stripHeight - 4));
    OnFrameResized();
}

void ViewerPane::OnFrameResized() {
    const QRect inner = m_frame->contentsRect();
    const int barWidth = m_vs1->sizeHint().width();
    m_vs1->setGeometry(inner.x() + inner.width() - barWidth, inner.y(), barWidth, inner.height());
    m_statusPane->Place(QRect(m_frame->x(), m_frame->y() + m_frame->height() + 3, inner.width(),
                              m_statusPane->height()));
    // A loaded grid keeps its own height, which may exceed the frame; otherwise the surface just
    // fills the frame.
    const int surfaceHeight = m_loaded ? m_container->height() : inner.height();
    m_container->Place(QRect(inner.x(), inner.y(), inner.width(), surfaceHeight));
    OnContainerResized();
    LayoutColumns();
    // The text was centred for the old strip size, so the remembered text is drawn again.
    if (!m_statusText.isEmpty())
        ShowStatusText(m_statusText);
}

void ViewerPane::ResizeContainer(int height) {
    m_container->Place(QRect(m_container->x(), m_container->y(), m_container->width(), height));
    OnContainerResized();
}

// Fits the scroll range to the surface and returns to the top. A surface of 900 in a frame of 400
// gives a maximum of 500, where the two bottom edges meet. A surface that fits disables the bar.
void ViewerPane::OnContainerResized() {
    const int surface = m_container->height();
    const int visible = m_frame->contentsRect().height();
    const bool taller = surface > visible;
    // The bar's signals are held back while its range and value change. The move they would cause
    // is made once, by the direct call at the end.
    const QSignalBlocker quiet(m_vs1);
    m_vs1->setMinimum(0);
    m_vs1->setMaximum(taller ? surface - visible : surface);
    m_vs1->setValue(0);
    m_vs1->setEnabled(taller);
    m_vs1->setSingleStep(4);
    OnScrollValue(0);
}

// Scrolling moves the whole surface up behind the frame, so cell positions and mouse points stay
// in surface coordinates whatever the scroll value.
void ViewerPane::OnScrollValue(int value) {
    const QRect inner = m_frame->contentsRect();
    m_container->move(inner.x(), inner.y() - value);
}

// ---- Status strip ----------------------------------------------------------------

void ViewerPane::ResetStatusColour() {
    m_statusPane->SetBackColor(Qt::white);
    m_statusPane->SetForeColor(ui::TranslateColor(ui::kSysButtonText));
}

// Remembers the text before drawing, so that OnFrameResized can repeat it. An empty text leaves a
// blank strip and nothing to repeat.
void ViewerPane::ShowStatusText(const QString& text) {
    m_statusText = text;
    m_statusPane->Cls();
    if (text.isEmpty())
        return;
    QPainter p(&m_statusPane->Image());
    p.setFont(m_statusPane->font());
    p.setPen(m_statusPane->ForeColor());
    p.drawText(QRect(0, 0, m_statusPane->ScaleWidth(), m_statusPane->ScaleHeight()),
               Qt::AlignCenter, text);
    // Painting on the image has to end before the strip is asked to show it.
    p.end();
    m_statusPane->Refresh();
}

// A SelCount of 2 and a SelSize of 1572864 give "2 images selected., 1,536. Kb. total"; Grouped2
// keeps the point even without decimals.
void ViewerPane::ShowSelectionStatus() {
    ShowStatusText(
        viewerformat::Whole(m_thumbs.SelCount()) + QStringLiteral(" images selected., ") +
        viewerformat::Grouped2(double(m_thumbs.SelSize()) / 1024.0) + QStringLiteral(" Kb. total"));
}

// ---- Busy, focus and selection -------------------------------------------------------

void ViewerPane::SetBusy(bool v) {
    m_busy = v;
    const std::initializer_list<QWidget*> parts = {m_container, m_frame, m_statusPane};
    for (QWidget* part : parts) {
        if (v)
            part->setCursor(Qt::WaitCursor);
        else
            part->unsetCursor();
    }
    // The container is disabled before the pending events run, so they find the pane already in
    // its new state. IsBusy follows last. Because other handlers can run inside this call, callers
    // must not rely on half-changed members across it.
    m_container->setEnabled(!v);
    QCoreApplication::processEvents();
    emit IsBusy(v);
}

// Takes the focus from the old cell, if it still exists, and gives it to the new one; an empty key
// only takes it away. SelectionChange is emitted on every call, so a left click on a cell, which
// clears the focus first, sends false and then true.
void ViewerPane::SetFocusItem(const QString& key) {
    if (!m_focusKey.isEmpty())
        if (const ThumbPtr cell = m_thumbs.Find(m_focusKey))
            cell->SetHasFocus(false);
    m_focusKey = key;
    if (!key.isEmpty())
        if (const ThumbPtr cell = m_thumbs.Find(key))
            cell->SetHasFocus(true);
    emit SelectionChange(!key.isEmpty());
}

// Also blanks the strip, so a caller that wants a text there must show it afterwards.
void ViewerPane::ClearSelection() {
    for (const ThumbPtr& cell : m_thumbs)
        cell->SetSelected(false);
    ShowStatusText(QString());
}

void ViewerPane::ClearCurrent() {
    m_currentKey.clear();
    SetFocusItem(QString());
    ClearSelection();
    ShowStatusText(QString());
}

// Called after a cell has been removed: if it was the current one, the key and the text about it
// go too.
void ViewerPane::DropCurrentKey(const QString& key) {
    if (key == m_currentKey) {
        m_currentKey.clear();
        ShowStatusText(QString());
    }
}

// Selects in reading order between two cells, whichever comes first. From row 1, column 3 to row
// 3, column 1 with m_lastCol 4, it takes columns 3 to 4, then 0 to 4, then 0 to 1. Positions
// without a cell are skipped, and cells already selected outside the range stay so.
void ViewerPane::SelectRange(const QString& fromKey, const QString& toKey) {
    const ThumbPtr from = m_thumbs.Find(fromKey);
    const ThumbPtr to = m_thumbs.Find(toKey);
    if (!from || !to)
        return;
    std::pair<int, int> first{from->row, from->col};
    std::pair<int, int> last{to->row, to->col};
    if (last < first)
        std::swap(first, last);
    for (int r = first.first; r <= last.first; ++r) {
        const int c0 = r == first.first ? first.second : 0;
        const int c1 = r == last.first ? last.second : m_lastCol;
        for (int c = c0; c <= c1; ++c)
            if (const ThumbPtr cell = m_thumbs.Find(CellKey(r, c)))
                cell->SetSelected(true);
    }
}

// ---- Mouse and keys ------------------------------------------------------------------

bool ViewerPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_container)
        return QFrame::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        // A move event reports no single button, only the set held down, while a press names the
        // one that caused it.
        int16_t button = int16_t(ui::MouseButtonsCode(
            event->type() == QEvent::MouseMove ? e->buttons() : Qt::MouseButtons(e->button())));
        int16_t shift = int16_t(ui::ShiftStateCode(e->modifiers()));
        float X = float(e->position().x());
        float Y = float(e->position().y());
        if (event->type() == QEvent::MouseMove)
            emit MouseMove(&button, &shift, &X, &Y);
        else
            emit MouseDown(&button, &shift, &X, &Y);
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        MouseRelease(ui::MouseButtonsCode(e->button()), ui::ShiftStateCode(e->modifiers()),
                     float(e->position().x()), float(e->position().y()),
                     e->globalPosition().toPoint());
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        if (m_loaded) {
            QString path;
            for (const ThumbPtr& cell : m_thumbs)
                if (cell->Clicked(m_lastRelease.x(), m_lastRelease.y())) {
                    path = cell->path;
                    break;
                }
            emit DblClick(&path);
        }
        return true;
    }
    case QEvent::KeyPress: {
        auto* e = static_cast<QKeyEvent*>(event);
        int16_t code = ui::KeyCodeOf(e->key());
        int16_t shift = int16_t(ui::ShiftStateCode(e->modifiers()));
        emit KeyDown(&code, &shift);
        int16_t ascii = ui::KeyAsciiOf(e->key(), e->modifiers(), e->text());
        // KeyDown goes out for each key, KeyPress only for one with a character code, and always
        // after KeyDown.
        if (ascii != 0)
            emit KeyPress(&ascii);
        return false;
    }
    case QEvent::KeyRelease: {
        auto* e = static_cast<QKeyEvent*>(event);
        int16_t code = ui::KeyCodeOf(e->key());
        int16_t shift = int16_t(ui::ShiftStateCode(e->modifiers()));
        emit KeyUp(&code, &shift);
        return false;
    }
    case QEvent::Wheel:
        // The wheel is passed to the scroll bar, whose valueChanged signal then moves the surface.
        QCoreApplication::sendEvent(m_vs1, event);
        return true;
    default:
        return false;
    }
}

// Finds the cell under the pointer, updates the current, focus and selection state, and emits
// MouseUp last, so that a handler sees the result of the click. MouseUp is emitted even when
// nothing is loaded.
void ViewerPane::MouseRelease(int button, int shift, float X, float Y, const QPoint& globalPos) {
    if (m_loaded) {
        m_lastRelease = QPoint(int(std::lround(X)), int(std::lround(Y)));
        ThumbPtr hit;
        for (const ThumbPtr& cell : m_thumbs)
            if (cell->Clicked(m_lastRelease.x(), m_lastRelease.y())) {
                // A shared pointer keeps the cell alive below, even if a menu command removes it
                // from the collection.
                hit = cell;
                break;
            }
        if (!hit) {
            ClearCurrent();
        } else {
            // Set before the menu opens, because the view and wallpaper commands work on the
            // current key.
            m_currentKey = hit->key;
            if (button == ui::kButtonRight) {
                if (hit->Selected() || hit->HasFocus())
                    ShowPopup(globalPos);
                else
                    ClearCurrent();
            } else {
                SetFocusItem(QString());
                if (shift & ui::kShiftMask) {
                    // An anchor whose cell is gone counts as none.
                    if (!m_anchorKey.isEmpty() && m_thumbs.Find(m_anchorKey))
                        SelectRange(m_anchorKey, m_currentKey);
                    SetFocusItem(m_currentKey);
                    ShowSelectionStatus();
                } else if (shift & ui::kCtrlMask) {
                    hit->SetSelected(true);
                    SetFocusItem(m_currentKey);
                    ShowSelectionStatus();
                } else {
                    SetFocusItem(m_currentKey);
                    // A plain click on a selected cell keeps the whole selection; on another cell
                    // it drops the selection. Either way the description is shown last, since
                    // ClearSelection blanks the strip.
                    if (!hit->Selected())
                        ClearSelection();
                    ShowStatusText(hit->Description());
                }
            }
            // Where ClearCurrent ran for a right click, the current key is empty by now, so the
            // anchor is dropped as well.
            m_anchorKey = m_currentKey;
        }
    }
    m_container->Refresh();
    int16_t b = int16_t(button);
    int16_t k = int16_t(shift);
    emit MouseUp(&b, &k, &X, &Y);
}

// ---- Commands -------------------------------------------------------------------------

void ViewerPane::ShowPopup(const QPoint& globalPos) {
    mnuProps->setVisible(false);
    mnuView->setVisible(false);
    mnuPaper->setVisible(m_allowPaper);
    mnuShellView->setVisible(true);
    mnuDelete->setVisible(m_allowDelete);
    mnuMove->setVisible(m_allowMove);
    mnuCopy->setVisible(m_allowCopy);
    // A dismissed menu returns null, which matches no action, so nothing happens.
    QAction* chosen = m_menuRunner(m_mnuPopup, globalPos);
    if (chosen == mnuView)
        Display();
    else if (chosen == mnuPaper)
        SetWallpaper();
    else if (chosen == mnuShellView)
        ShellView();
    else if (chosen == mnuDelete)
        DeletFiles();
    else if (chosen == mnuMove)
        MoveFiles();
    else if (chosen == mnuCopy)
        CopyFiles();
}

QList<ThumbPtr> ViewerPane::OfferedCells() const {
    QList<ThumbPtr> offered;
    // A plain click gives a cell the focus without selecting it; testing both lets a command work
    // on that single picture too.
    for (const ThumbPtr& cell : m_thumbs)
        if (cell->Selected() || cell->HasFocus())
            offered << cell;
    return offered;
}

// The offered cells are a snapshot: a handler may change the viewer, and a
// cell no longer in the collection under its key is passed over.
void ViewerPane::CopyFiles() {
    BusyScope busy(*this);
    for (const ThumbPtr& cell : OfferedCells()) {
        // Pointers are compared, not just keys: after a reload or a new layout another picture may
        // hold the same key.
        if (m_thumbs.Find(cell->key) != cell)
            continue;
        emit Copy(cell->path);
        if (m_thumbs.Find(cell->key) == cell)
            cell->SetSelected(false);
    }
    m_container->Refresh();
}

void ViewerPane::DeletFiles() {
    OfferFiles(Offer::Delete);
}

void ViewerPane::MoveFiles() {
    OfferFiles(Offer::Move);
}

// Asks the host about each offered cell through Delete or Move. The signal's handler does the work
// on the file; here only the cell is taken out. permit starts as true, so without a handler that
// sets it to false the cell goes. A refused cell stays and is just deselected.
void ViewerPane::OfferFiles(Offer offer) {
    BusyScope busy(*this);
    for (const ThumbPtr& cell : OfferedCells()) {
        if (m_thumbs.Find(cell->key) != cell)
            continue;
        bool permit = true;
        if (offer == Offer::Delete)
            emit Delete(&permit, cell->path);
        else
            emit Move(&permit, cell->path);
        // The handler may have cleared or rearranged the grid, so the cell is checked again before
        // it is touched.
        if (m_thumbs.Find(cell->key) != cell)
            continue;
        if (permit) {
            // The focus is dropped while the focused cell can still be found in the collection,
            // and before its key becomes free.
            SetFocusItem(QString());
            const QString key = cell->key;
            m_thumbs.Remove(key);
            DropCurrentKey(key);
        } else {
            cell->SetSelected(false);
        }
    }
    m_container->Refresh();
}

void ViewerPane::Display() {
    if (Selected())
        m_viewTimer->start();
}

void ViewerPane::ShellView() {
    if (Selected())
        Launch();
}

void ViewerPane::Launch() {
    const QString file = SelectedItemPath();
    if (file.isEmpty())
        return;
    try {
        desktop::launcher().openUrl(QUrl::fromLocalFile(file));
    } catch (const std::exception& e) {
        qCInfo(lcViewerPane) << "opening" << file << "failed:" << e.what();
    }
}

void ViewerPane::SetWallpaper() {
    const ThumbPtr cell = m_thumbs.Find(m_currentKey);
    if (m_currentKey.isEmpty() || !cell)
        return;
    // pic1 holds the full-size picture; the guard releases it on each way out, including the early
    // returns.
    auto resetCanvas = qScopeGuard([this] { pic1 = QImage(); });
    const QString target =
        JoinFolderFile(GetWindowsFolder(), m_wallPaperName + QStringLiteral(".bmp"));
    // The file is read again because the cell keeps only the reduced picture, too small for a
    // desktop background.
    QImageReader reader(cell->path);
    pic1 = reader.read();
    if (pic1.isNull()) {
        MsgBox(QStringLiteral("The picture \"%1\" cannot be read: %2")
                   .arg(cell->path, reader.errorString()),
               vbExclamation);
        return;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves an earlier wallpaper file as it was.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || !pic1.save(&out, "BMP") || !out.commit()) {
        MsgBox(QStringLiteral("The wallpaper file \"%1\" cannot be written: %2")
                   .arg(target, out.errorString()),
               vbExclamation);
        return;
    }
    const QList<desktop::ProgramCall> calls = desktop::WallpaperCalls(target);
    if (calls.isEmpty()) {
        MsgBox(QStringLiteral("The wallpaper of this desktop cannot be set: it has no background "
                              "settings this program knows. The picture was saved as \"%1\".")
                   .arg(target),
               vbExclamation);
        return;
    }
    // The calls run in list order and stop at the first program that does not start; those started
    // before it are not undone.
    for (const desktop::ProgramCall& call : calls)
        if (!desktop::launcher().startProgram(call.program, call.arguments)) {
            MsgBox(QStringLiteral("The wallpaper could not be set: \"%1\" did not start.")
                       .arg(call.program),
                   vbExclamation);
            return;
        }
}
