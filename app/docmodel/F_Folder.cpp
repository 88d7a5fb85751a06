/*
 * Shows one folder's name, scan folder, date and notes for editing and writes them back, through
 * two cards that are built on demand, one for each reading direction. A caller passes the folder
 * to Set_O_FOLDER, which runs Form_Load if the card was closed since its last use and then fills
 * the boxes from the database. Each later change to a box sets IsDataChanged, and Ok saves only
 * when that flag is set. A save that fails leaves the card open; a save that works renames the
 * node in the main window and closes it. Closing clears m_loaded, so the next opening starts again
 * with fresh captions and boxes.
 */
#include "F_Folder.h"
#include "app/widgets/CaptionFit.h"

#include "T_FOLDER.h"

#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/FormHelpers.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/ValueConversions.h"
#include "app/widgets/FakeButton.h"
#include "platform/core/AppError.h"
#include "platform/core/GlobalsReset.h"
#include "platform/ui/BidiText.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QWindow>

#include <memory>

// Set by the main window's start-up from the settings.
bool gRestrictExplorer = false;

namespace {

void ResetRestrictExplorer() {
    gRestrictExplorer = false;
}
TALLYBOOK_REGISTER_GLOBALS_RESET(ResetRestrictExplorer);

// A rectangle in twips, 1440 to the inch. The tables stay in twips, and the conversion is done at
// the moment a widget is sized or placed.
struct Box {
    int left, top, width, height;
    QRect pixels() const { return ui::RectFromTwips(left, top, width, height); }
};

// Where each twin puts its controls, in twips; the texts it shows before
// the load replaces them.
struct Layout {
    // Only the size of this box is used; showEvent decides where the window stands.
    Box form;
    // The four labels share this left edge and width. Their tops come from kLabelTops and their
    // height is fixed at 300.
    int labelLeft;
    int labelWidth;
    Box name, scanStore, browse, date, notes, ok, cancel;
    const char* tabCaption;
    const char* caption;
    // Top to bottom: name, scan folder, date, notes. The label arrays in the constructor and in
    // Form_Load, and kLabelTexts, follow the same order and must change together with it.
    const char* labels[4];
    const char* browseTitle;
};

// The values are matched to Layout by position alone, so a member added or moved there must be
// added or moved in both tables. On the scan row the box ends at 1635 + 4545 = 6180 and the browse
// button starts at 6195, a gap of 15 twips.
const Layout kLeft{
    {0, 0, 6555, 3660},
    90,
    1260,
    {1635, 495, 4815, 285},
    {1635, 870, 4545, 285},
    {6195, 870, 255, 285},
    {1635, 1215, 1215, 285},
    {1620, 1575, 4815, 1485},
    {2715, 3135, 1185, 435},
    {4035, 3135, 1155, 435},
    "Folder Data",
    "Folder data Card",
    {"Folder name:", "Path to scan", "Date:", "Notes:"},
    "chose the scaned images location",
};

// The scan row is mirrored here: the browse button runs from 60 to 315 and the box starts at 330,
// which keeps the same gap of 15 twips. The texts are UTF-8 and must be read with fromUtf8, not
// fromLatin1.
const Layout kRight{
    {0, 0, 6615, 3675},
    4860,
    1605,
    {60, 495, 4815, 285},
    {330, 870, 4545, 285},
    {60, 870, 255, 285},
    {3660, 1215, 1215, 285},
    {60, 1575, 4815, 1485},
    {1140, 3135, 1185, 435},
    {2460, 3135, 1155, 435},
    "נתוני תיקיה",
    "כרטיס התיקיה",
    {"שם התיקיה:", "שמור סריקות ל...:", "תאריך:", "הערות:"},
    "בחר מיקום לשמירת סריקות שנפתחו בתיקייה",
};

// The scan label stands at 855, 15 twips above its box at 870; the other three are level with
// their boxes.
constexpr int kLabelTops[] = {495, 855, 1215, 1575};
// Window caption and the four labels, top to bottom.
constexpr int kCaptionText = 64;
constexpr int kLabelTexts[] = {65, 143, 66, 67};

const char* const kBrowsePrompt =
    "Chose the folder to store the images\r\nthat will be asquired from scaner";

// The tab strip as the card draws it: shaded tabs within a grey-green border.
const char* const kTabStyle =
    "QTabBar::tab { font-family: 'MS Sans Serif'; font-size: 8.25pt; font-weight: bold;"
    " padding: 3px 12px;"
    " border: 1px solid #919C9B; border-bottom: none;"
    " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FFFFFF, stop:1 #F0F0EA); }"
    "QTabBar::tab:selected { font-weight: bold;"
    " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FBFDFB, stop:1 #8080FF); }"
    "QTabBar::tab:disabled { color: #A0A0A0; background: palette(button); }";

// Returns the owning pointer by reference, so that card() can fill the slot and UnloadFolderCards
// can empty it.
std::unique_ptr<F_Folder>& cardSlot(Qt::LayoutDirection direction) {
    static std::unique_ptr<F_Folder> left;
    static std::unique_ptr<F_Folder> right;
    return direction == Qt::RightToLeft ? right : left;
}

// Makes the card for a direction the first time it is asked for, and again after an unload has
// emptied its slot.
F_Folder& card(Qt::LayoutDirection direction) {
    auto& slot = cardSlot(direction);
    if (!slot) {
        static bool hooked = false;
        if (!hooked) {
            // Widgets must go before the application object does.
            qAddPostRoutine(UnloadFolderCards);
            // One registration serves both cards, since UnloadFolderCards empties both slots. The
            // flag outlives an unload, so cards made later do not register the routine a second
            // time.
            hooked = true;
        }
        slot = std::make_unique<F_Folder>(direction);
    }
    return *slot;
}

} // namespace

F_Folder& F_FolderLeft() {
    return card(Qt::LeftToRight);
}

F_Folder& F_FolderRight() {
    return card(Qt::RightToLeft);
}

// References obtained earlier from F_FolderLeft or F_FolderRight dangle after this; callers must
// ask for the card again. Emptying a slot that was never filled does nothing.
void UnloadFolderCards() {
    cardSlot(Qt::LeftToRight).reset();
    cardSlot(Qt::RightToLeft).reset();
}

// Members are initialised in the order the header declares them, so XTab1 must stay declared ahead
// of the controls that take it as their parent.
F_Folder::F_Folder(Qt::LayoutDirection direction, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), XTab1(new QFrame(this)),
      XTab1Tabs(new QTabBar(XTab1)), DOC_NAME_Label(new QLabel(XTab1)),
      FOLD_NAME(new QLineEdit(XTab1)), SCAN_STORE_Label(new QLabel(XTab1)),
      SCAN_STORE(new QLineEdit(XTab1)), Butt_Set_ScanPath(new QPushButton(XTab1)),
      DOC_DATE_Label(new QLabel(XTab1)), FOLD_DATE(new QLineEdit(XTab1)),
      DOC_NOTE_Label(new QLabel(XTab1)), FOLD_NOTES(new QPlainTextEdit(XTab1)),
      btn_Ok(new FakeButton(XTab1)), btn_Cancel(new FakeButton(XTab1)),
      m_rightToLeft(direction == Qt::RightToLeft) {
    const Layout& place = m_rightToLeft ? kRight : kLeft;
    setObjectName(m_rightToLeft ? QStringLiteral("F_FolderRight") : QStringLiteral("F_FolderLeft"));
    setLayoutDirection(direction);
    setWindowTitle(QString::fromUtf8(place.caption));
    setModal(true);
    setFixedSize(place.form.pixels().size());
    setAutoFillBackground(true);
    QPalette background = palette();
    // The window takes the application's Base colour, the one used behind text in entry boxes, in
    // place of the usual dialog grey.
    background.setColor(QPalette::Window, QPalette().color(QPalette::Base));
    setPalette(background);

    XTab1->setObjectName(QStringLiteral("XTab1"));
    XTab1->setGeometry(Box{0, 0, place.form.width, 3675}.pixels());
    XTab1->setFrameShape(QFrame::Box);
    // The rule names the object because QLabel and QPlainTextEdit are QFrames too; a plain QFrame
    // selector would put the border around them as well.
    XTab1->setStyleSheet(QStringLiteral("QFrame#XTab1 { border: 1px solid #919C9B; }"));
    XTab1Tabs->setStyleSheet(QString::fromLatin1(kTabStyle));
    XTab1Tabs->addTab(QString::fromUtf8(place.tabCaption));
    // The one tab is always the chosen one, drawn bold: it is measured bold,
    // whole, and stands on the reading side.
    XTab1Tabs->setUsesScrollButtons(false);
    XTab1Tabs->setElideMode(Qt::ElideNone);
    // The tab bar must have its final width before it is moved, because the right-to-left position
    // is counted back from the right edge of XTab1.
    XTab1Tabs->adjustSize();
    const int tabInset = ui::PixelsFromTwips(30);
    XTab1Tabs->move(m_rightToLeft ? XTab1->width() - XTab1Tabs->width() - tabInset : tabInset,
                    tabInset);
    // Both are watched because a press on the tab goes to the tab bar, while a press beside it
    // goes to the frame.
    XTab1->installEventFilter(this);
    XTab1Tabs->installEventFilter(this);

    QLabel* const labels[] = {DOC_NAME_Label, SCAN_STORE_Label, DOC_DATE_Label, DOC_NOTE_Label};
    const char* const labelNames[] = {"DOC_NAME_Label", "SCAN_STORE_Label", "DOC_DATE_Label",
                                      "DOC_NOTE_Label"};
    QFont labelFont(QStringLiteral("Arial"));
    labelFont.setPointSizeF(9.75);
    labelFont.setUnderline(true);
    QPalette labelColours = palette();
    labelColours.setColor(QPalette::WindowText, QColor(0x40, 0x40, 0x40));
    for (int i = 0; i < 4; ++i) {
        QLabel* label = labels[i];
        label->setObjectName(QString::fromLatin1(labelNames[i]));
        label->setText(QString::fromUtf8(place.labels[i]));
        label->setGeometry(Box{place.labelLeft, kLabelTops[i], place.labelWidth, 300}.pixels());
        label->setFont(labelFont);
        label->setPalette(labelColours);
        label->setAlignment(ui::SideAlignment(m_rightToLeft) | Qt::AlignTop);
    }

    const struct {
        QWidget* control;
        const char* name;
        Box box;
    } controls[] = {
        {FOLD_NAME, "FOLD_NAME", place.name},
        {SCAN_STORE, "SCAN_STORE", place.scanStore},
        {Butt_Set_ScanPath, "Butt_Set_ScanPath", place.browse},
        {FOLD_DATE, "FOLD_DATE", place.date},
        {FOLD_NOTES, "FOLD_NOTES", place.notes},
        {btn_Ok, "btn_Ok", place.ok},
        {btn_Cancel, "btn_Cancel", place.cancel},
    };
    for (const auto& c : controls) {
        c.control->setObjectName(QString::fromLatin1(c.name));
        c.control->setGeometry(c.box.pixels());
    }
    // SCAN_STORE is left out and keeps the default alignment of a line edit.
    for (QLineEdit* box : {FOLD_NAME, FOLD_DATE})
        box->setAlignment(ui::SideAlignment(m_rightToLeft));
    Butt_Set_ScanPath->setText(QStringLiteral("..."));

    QFont buttonFont = btn_Ok->Font();
    buttonFont.setPointSizeF(9.75);
    const struct {
        FakeButton* button;
        const char* caption;
        ui::OleColor foreColor;
    } buttons[] = {{btn_Ok, "Ok", 0xFF0000}, {btn_Cancel, "Cancel", 0x0000FF}};
    for (const auto& b : buttons) {
        b.button->SetCaption(QString::fromLatin1(b.caption));
        b.button->SetForeColor(b.foreColor);
        b.button->SetBackColor(ui::kSysInactiveBorder);
        b.button->SetFont(buttonFont);
    }

    // textChanged also fires when code sets the text. That is how a folder picked in the browse
    // counts as a change, and it is why the loading methods must clear IsDataChanged after they
    // fill the boxes.
    for (QLineEdit* box : {FOLD_NAME, FOLD_DATE, SCAN_STORE})
        connect(box, &QLineEdit::textChanged, this, &F_Folder::Data_Change);
    // Tab goes to the next box, as in every other box of the card.
    FOLD_NOTES->setTabChangesFocus(true);
    // Connected ahead of Data_Change, so the text is already cut to length when the change is
    // recorded. The signal blocker in limitNotes does not stop this second slot, which belongs to
    // the signal already being delivered.
    connect(FOLD_NOTES, &QPlainTextEdit::textChanged, this, &F_Folder::limitNotes);
    connect(FOLD_NOTES, &QPlainTextEdit::textChanged, this, &F_Folder::Data_Change);
    connect(Butt_Set_ScanPath, &QPushButton::clicked, this, &F_Folder::Butt_Set_ScanPath_Click);
    connect(btn_Ok, &FakeButton::Click, this, &F_Folder::btn_Ok_Click);
    connect(btn_Cancel, &FakeButton::Click, this, &F_Folder::btn_Cancel_Click);
}

void F_Folder::Form_Load() {
    clearBoxes();
    setWindowTitle(LangText(kCaptionText));
    QLabel* const labels[] = {DOC_NAME_Label, SCAN_STORE_Label, DOC_DATE_Label, DOC_NOTE_Label};
    QWidget* const boxes[] = {FOLD_NAME, SCAN_STORE, FOLD_DATE, FOLD_NOTES};
    for (int i = 0; i < 4; ++i) {
        labels[i]->setText(LangText(kLabelTexts[i]));
        FitCaption(labels[i], boxes[i]);
    }
    m_charset = CharsetOfLanguage(gLanguage, m_charset);
    // Read at each load, so a changed option takes effect at the next opening and not on a card
    // that is already loaded.
    Butt_Set_ScanPath->setEnabled(!gRestrictExplorer);
    // Has to follow clearBoxes, whose clearing of filled boxes sets the flag.
    IsDataChanged = false;
    m_loaded = true;
}

// m_filling holds back limitNotes only. Data_Change still runs, so the caller resets
// IsDataChanged.
void F_Folder::clearBoxes() {
    m_filling = true;
    for (QLineEdit* box : {FOLD_NAME, SCAN_STORE, FOLD_DATE})
        box->clear();
    FOLD_NOTES->clear();
    m_filling = false;
}

void F_Folder::Set_O_FOLDER(const FOLDER& Folder) {
    O_FOLDER.FOLDER_ID = Folder.FOLDER_ID;
    O_FOLDER.NodeIndx = Folder.NodeIndx;
    if (!m_loaded)
        Form_Load();
    // Comes after Form_Load, which empties the boxes and would otherwise wipe what was just read.
    Load_FOLDER();
}

void F_Folder::Load_FOLDER() {
    // A row that vanished meanwhile shows empty boxes rather than the folder
    // shown last.
    for (Variant* field : {&O_FOLDER.FATHER_ID, &O_FOLDER.FOLDER_NAME, &O_FOLDER.Description,
                           &O_FOLDER.SCAN_STORE, &O_FOLDER.DATE_OPEN})
        *field = Variant();
    if (!ReadFolderRecord(O_FOLDER))
        return;
    // While this is set limitNotes does nothing, so a stored note of 400 characters is shown whole
    // although typing is held to 250.
    m_filling = true;
    FOLD_NAME->setText(NzString(O_FOLDER.FOLDER_NAME));
    FOLD_NOTES->setPlainText(NzString(O_FOLDER.Description));
    FOLD_DATE->setText(NzString(O_FOLDER.DATE_OPEN));
    SCAN_STORE->setText(NzString(O_FOLDER.SCAN_STORE));
    m_filling = false;
    IsDataChanged = false;
}

void F_Folder::Data_Change() {
    IsDataChanged = true;
}

void F_Folder::limitNotes() {
    if (m_filling || FOLD_NOTES->toPlainText().size() <= kNotesMaxLength)
        return;
    // Without the blocker, setPlainText would emit textChanged and call this method again from
    // within itself.
    const QSignalBlocker quiet(FOLD_NOTES);
    QTextCursor cursor = FOLD_NOTES->textCursor();
    const int position = cursor.position();
    FOLD_NOTES->setPlainText(FOLD_NOTES->toPlainText().left(kNotesMaxLength));
    cursor = FOLD_NOTES->textCursor();
    // setPlainText puts the cursor back at the start, so the old position is restored, held within
    // the shortened text. After a paste that ends at 260 the cursor goes to 250.
    cursor.setPosition(std::min(position, kNotesMaxLength));
    FOLD_NOTES->setTextCursor(cursor);
}

void F_Folder::Butt_Set_ScanPath_Click() {
    // The browse object is shared with other dialogs, so its caption, prompt, start folder and
    // position are all set before each use.
    QBrowse& browse = F_ACTIVEX::instance().Sylvanor;
    browse.setCaption(QString::fromUtf8((m_rightToLeft ? kRight : kLeft).browseTitle));
    browse.setPrompt(QString::fromLatin1(kBrowsePrompt));
    browse.setInitialFolder(SCAN_STORE->text());
    browse.setStartUpPosition(QBrowse::CenterScreen);
    // When the user cancels the browse, the box keeps its text and the card does not count as
    // changed.
    if (browse.Browse())
        SCAN_STORE->setText(browse.SelectedItem()->Name());
}

// With nothing changed the card closes as rejected, so exec() returns Accepted only after a real
// save.
void F_Folder::btn_Ok_Click() {
    if (IsDataChanged)
        SaveFolderCard();
    else
        reject();
}

void F_Folder::btn_Cancel_Click() {
    reject();
}

bool F_Folder::SaveFolderCard() {
    // A date the database cannot take would end the save half way; the
    // user corrects it in place.
    const QString dateText = FOLD_DATE->text();
    // An empty date passes. The check stands before the first assignment to O_FOLDER, so a refused
    // date leaves the record as it was.
    if (!dateText.isEmpty() && !Variant(dateText).isDate()) {
        MsgBox(QStringLiteral("\"") + dateText + QStringLiteral("\" is not a valid date"),
               vbExclamation);
        FOLD_DATE->setFocus();
        FOLD_DATE->selectAll();
        return false;
    }
    O_FOLDER.FOLDER_NAME = ToDbValue(Variant(FOLD_NAME->text()), true);
    O_FOLDER.Description = ToDbValue(Variant(FOLD_NOTES->toPlainText()), true);
    O_FOLDER.DATE_OPEN = ToDbValue(Variant(dateText), true);
    O_FOLDER.SCAN_STORE = ToDbValue(Variant(SCAN_STORE->text()), true);
    try {
        // Both failures return before accept(), so the card stays open with the typed texts and
        // IsDataChanged still set, and the next Ok tries the save again.
        if (!WriteFolderRecord(O_FOLDER))
            return false;
    } catch (const AppError& e) {
        MsgBoxError(e, QString(), vbExclamation);
        return false;
    }
    // The call goes by name, so this code needs no header of the main window; the argument types
    // must match the member's signature exactly. A direct connection finishes the tree update
    // before the card closes. If the main window is not loaded, the step is skipped.
    if (QWidget* main = LoadedForm(QStringLiteral("F_MAIN")))
        QMetaObject::invokeMethod(main, "TV_FOLDERS_NodeUpdate", Qt::DirectConnection,
                                  Q_ARG(int, O_FOLDER.NodeIndx.toInt()),
                                  Q_ARG(QString, NzString(O_FOLDER.FOLDER_NAME)));
    accept();
    return true;
}

void F_Folder::XTab1_MouseDown(int Button) {
    // The value is a mask of all the buttons held, so only the left button alone starts a drag;
    // left and right together give 1 + 2 = 3 and are ignored.
    if (Button != 1)
        return;
    // windowHandle() is null until the native window exists, and calling an empty std::function
    // would throw.
    if (QWindow* window = windowHandle(); window && StartWindowMove)
        StartWindowMove(*window);
}

bool F_Folder::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == XTab1 || watched == XTab1Tabs) && event->type() == QEvent::MouseButtonPress) {
        const Qt::MouseButtons held = static_cast<QMouseEvent*>(event)->buttons();
        // The button state as a bit mask: 1 left, 2 right, 4 middle.
        XTab1_MouseDown((held.testFlag(Qt::LeftButton) ? 1 : 0) |
                        (held.testFlag(Qt::RightButton) ? 2 : 0) |
                        (held.testFlag(Qt::MiddleButton) ? 4 : 0));
    }
    // The press is only observed here and goes on to the widget as usual.
    return QDialog::eventFilter(watched, event);
}

void F_Folder::showEvent(QShowEvent* event) {
    // The base class may place the dialog itself, so it runs first and the position set below is
    // the one that stays.
    QDialog::showEvent(event);
    // Centred on the main window, which owns the card while it is shown.
    const QWidget* owner =
        parentWidget() ? parentWidget()->window() : LoadedForm(QStringLiteral("F_MAIN"));
    if (owner && owner->isVisible()) {
        // A window that belongs to another stays out of the taskbar.
        if (windowHandle() && owner->windowHandle())
            windowHandle()->setTransientParent(owner->windowHandle());
        QRect frame(QPoint(0, 0), frameGeometry().size());
        // With an owner frame of 1000 by 800 at (100, 50) and a card of 400 by 200, the card's
        // corner lands at (400, 350).
        frame.moveCenter(owner->frameGeometry().center());
        move(frame.topLeft());
    } else {
        CenterOnScreen(this);
    }
}

// accept() and reject() both end here, so each of them marks the card for a fresh load.
void F_Folder::done(int result) {
    // Closing unloads the card: the next opening loads it afresh.
    m_loaded = false;
    QDialog::done(result);
}
