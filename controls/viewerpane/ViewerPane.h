/*
 * Declares the thumbnail grid as a widget made of a scrolled drawing box, a status box and a
 * pop-up menu. The cells live in one clsThumbs, while the folder and the pattern are held by File1
 * and read from there. Cells are referred to by text key throughout, so current, focused and
 * anchor cell are strings and not pointers. User actions leave the pane as signals, and for
 * deleting and moving the receiver's answer comes back through a pointer argument.
 */
#pragma once

#include "FileListBox.h"
#include "PictureBox.h"
#include "ThumbDecoder.h"
#include "clsThumbs.h"

#include "platform/ui/OleColor.h"

#include <QFrame>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>

class PropertyBag;
class QAction;
class QMenu;
class QScrollBar;
class QTimer;

// The image files of one folder as a grid of square thumbnails. The user
// picks cells with the mouse; the host hears of it through the events and
// decides what is done with each file (it copies, moves and deletes).
class ViewerPane : public QFrame {
    Q_OBJECT
public:
    explicit ViewerPane(QWidget* parent = nullptr);
    ~ViewerPane() override;

    // Commands.
    void CopyFiles();
    void DeletFiles();
    void MoveFiles();
    bool Selected() const;
    QString SelectedItemPath() const;
    QString SelectedItemKey() const;
    bool AllowCopy() const { return m_allowCopy; }
    bool AllowPaper() const { return m_allowPaper; }
    bool AllowDelete() const { return m_allowDelete; }
    bool AllowMove() const { return m_allowMove; }
    void SetAllowCopy(bool v) { m_allowCopy = v; }
    void SetAllowMove(bool v) { m_allowMove = v; }
    void SetAllowDelete(bool v) { m_allowDelete = v; }
    void SetAllowPaper(bool v) { m_allowPaper = v; }
    bool AllowShellView() const { return m_allowShellView; }
    void SetAllowShellView(bool v) { m_allowShellView = v; }
    // Counted afresh over all the cells on each call, so there is no stored total to keep in step
    // when a mark changes.
    int32_t SelCount() const { return m_thumbs.SelCount(); }
    bool Busy() const { return m_busy; }
    void Clear();
    void Display();
    void Launch();
    void SetWallpaper();
    void ShellView();
    void ShowProperties() {}
    void View() { Display(); }
    ThumbPtr AddThumb1(const QString& fname, const QString& fpath);
    void RemoveSelectedThumb();
    int32_t Count() const { return m_thumbs.Count(); }
    // The folder the wallpaper file goes to: the program's folder.
    QString GetWindowsFolder() const;
    ui::OleColor BackColor() const;
    void SetBackColor(ui::OleColor colour);
    int32_t BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(int32_t style);
    // Qt reports the effective state, so this is false while a parent widget is disabled, even
    // after SetEnabled(true).
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool enabled) { setEnabled(enabled); }
    int32_t SpaceY() const { return m_spaceY; }
    // Only stores the number; the cells already placed stay where they are.
    void SetSpaceY(int32_t v) { m_spaceY = v; }
    // The pane keeps no copy of its own for the folder or the pattern; File1 is the single place
    // for both.
    QString path() const { return File1.path(); }
    // A missing folder shows the scan buffer; errors end the assignment quietly.
    void SetPath(const QString& folder);
    static bool FolderExists(const QString& FolderSpec);
    QString Pattern() const { return File1.Pattern(); }
    void SetPattern(const QString& pattern) { File1.SetPattern(pattern); }
    // Lays the grid out again from the kept images.
    void Refresh();
    int32_t Size() const { return m_size; }
    void SetSize(int32_t v);
    QString WallPaperName() const { return m_wallPaperName; }
    void SetWallPaperName(const QString& name) { m_wallPaperName = name; }

    // Saved properties in the host's property bag.
    void InitProperties();
    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

    // Helpers the grid is built from.
    static QString CellKey(int32_t row, int32_t col);
    // Raises 513 when either part is empty.
    static QString JoinFolderFile(const QString& folder, const QString& name);
    // Reads m_side, a different field from the m_size that Size() reports, so one must not be used
    // for the other.
    int32_t CellSide() const { return m_side; }
    // The collection is read-only here, but its elements are shared pointers to changeable cells:
    // setting a mark through one draws on the surface at once.
    const clsThumbs& Thumbs() const { return m_thumbs; }
    QString StatusText() const { return m_statusText; }
    QString FocusedKey() const { return m_focusKey; }
    QString AnchorKey() const { return m_anchorKey; }

    // The child controls, for the host and for tests.
    PictureBox* StatusPane() const { return m_statusPane; }
    QFrame* Frame() const { return m_frame; }
    PictureBox* Container() const { return m_container; }
    QScrollBar* vs1() const { return m_vs1; }
    QMenu* mnuPopup() const { return m_mnuPopup; }
    QTimer* ViewTimer() const { return m_viewTimer; }

    // How the pop-up menu is shown: the item chosen, or null. The default
    // runs the menu at the pointer; tests answer without a menu loop.
    using MenuRunner = std::function<QAction*(QMenu* menu, const QPoint& globalPos)>;
    // The runner is kept by value until another replaces it, so whatever it captures by reference
    // must live that long.
    void SetMenuRunner(MenuRunner runner) { m_menuRunner = std::move(runner); }

signals:
    // Numbers go out by pointer, so a handler can change what the sender goes on with. That needs
    // a direct connection: a queued one would run after the emit has returned, with pointers that
    // may no longer be valid.
    void KeyDown(int16_t* KeyCode, int16_t* Shift);
    void KeyPress(int16_t* KeyAscii);
    void KeyUp(int16_t* KeyCode, int16_t* Shift);
    void MouseDown(int16_t* Button, int16_t* Shift, float* X, float* Y);
    void MouseMove(int16_t* Button, int16_t* Shift, float* X, float* Y);
    void MouseUp(int16_t* Button, int16_t* Shift, float* X, float* Y);
    void DblClick(QString* path);
    void SelectionChange(bool ItemSelected);
    void Scroll();
    // The receiver answers by writing to Permit, and must do so before the emit returns.
    void Delete(bool* Permit, const QString& Target);
    void Move(bool* Permit, const QString& Target);
    // Carries no Permit, unlike Delete and Move, so the receiver has no way to answer through it.
    void Copy(const QString& Target);
    void Change(int32_t Count);
    void IsBusy(bool State);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class BusyScope;
    // Tells OfferFiles which of the two events with a Permit argument it is working for.
    enum class Offer { Delete, Move };

    void ArrangeParts();
    void LayoutColumns();
    void ResetGrid();
    void AdvanceCell();
    void LoadFolder();
    ThumbPtr AddFileThumb(const QString& name, const QString& filePath,
                          ThumbDecoder::Reduced reduced);
    void SetBusy(bool v);
    void SetFocusItem(const QString& key);
    void ClearSelection();
    void ClearCurrent();
    void DropCurrentKey(const QString& key);
    void ShowStatusText(const QString& text);
    void ShowSelectionStatus();
    void ResetStatusColour();
    void SelectRange(const QString& fromKey, const QString& toKey);
    void OfferFiles(Offer offer);
    // The list holds shared pointers, so its cells stay alive while it is walked, even when one is
    // taken out of m_thumbs in between.
    QList<ThumbPtr> OfferedCells() const;
    void ShowPopup(const QPoint& globalPos);
    void ResizeContainer(int height);
    void OnFrameResized();
    void OnContainerResized();
    void OnScrollValue(int value);
    // The position comes in two forms: X and Y as floats, as the MouseUp event reports them, and a
    // global point, as ShowPopup takes it.
    void MouseRelease(int button, int shift, float X, float Y, const QPoint& globalPos);

    // A cell that someone still holds outlives this collection. Its Target is a QPointer that
    // turns null with the drawing box, and drawing then does nothing.
    clsThumbs m_thumbs;
    FileListBox File1;
    PictureBox* m_statusPane = nullptr;
    QFrame* m_frame = nullptr;
    PictureBox* m_container = nullptr;
    QScrollBar* m_vs1 = nullptr;
    QImage pic1;
    QTimer* m_viewTimer = nullptr;
    QMenu* m_mnuPopup = nullptr;
    QAction* mnuProps = nullptr;
    QAction* mnuView = nullptr;
    QAction* mnuPaper = nullptr;
    QAction* mnuShellView = nullptr;
    QAction* mnuDelete = nullptr;
    QAction* mnuMove = nullptr;
    QAction* mnuCopy = nullptr;
    MenuRunner m_menuRunner;

    bool m_loaded = false;
    int32_t m_size = 0;
    int32_t m_side = 0;
    int32_t m_rowBase = 0;
    int32_t m_gap = 0;
    int32_t m_colStep = 0;
    int32_t m_lastCol = 0;
    int32_t m_nextX = 0;
    int32_t m_nextY = 0;
    int32_t m_nextRow = 0;
    int32_t m_nextCol = 0;
    // These three are keys and not pointers, so they can outlast their cell. Look them up with
    // clsThumbs::Find, which gives null for a cell that is gone; Item would raise error 5.
    QString m_currentKey;
    QString m_focusKey;
    QString m_anchorKey;
    QPoint m_lastRelease;
    bool m_busy = false;
    QString m_statusText;
    int32_t m_spaceY = 0;
    int32_t m_borderStyle = 0;
    // White, whichever end the red byte is stored at. It is an OleColor and needs
    // ui::TranslateColor before Qt can paint with it.
    ui::OleColor m_backColor = 0xFFFFFF;
    QString m_wallPaperName;
    // The five permissions start as false, and their inline setters only store the new value.
    bool m_allowCopy = false;
    bool m_allowMove = false;
    bool m_allowDelete = false;
    bool m_allowPaper = false;
    bool m_allowShellView = false;
};
