/*
 * Shows the opening log in a window with a filter bar, a list of rows and a Find button lying over
 * the list. Editing a filter box empties the list and brings up the button; pressing it turns the
 * boxes into a condition with BuildLogFilter, has cDocLog fill the list and hides the button
 * again. From the list a row can be opened, which is itself logged, or all rows sent to Excel.
 * Rows may still be arriving in slices, so code that clears the list first stops the fill, and
 * code that needs all the rows first completes it.
 */
#include "DocLogForm.h"

#include "cDocLog.h"

#include "app/foundation/BusyPointer.h"
#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/FormHelpers.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/ShellRoutines.h"
#include "app/foundation/SystemHelpers.h"
#include "app/foundation/ValueConversions.h"
#include "app/integration/C_Excell.h"
#include "app/widgets/CaptionFit.h"
#include "app/widgets/ColumnHeader.h"
#include "app/widgets/EscapeCloser.h"
#include "app/widgets/ListItem.h"
#include "app/widgets/ListViewCtl.h"
#include "app/widgets/SlicedListFill.h"
#include "app/widgets/SlideCalendar.h"
#include "platform/core/AppError.h"
#include "platform/ui/BidiText.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include <utility>

namespace {

// Calendar1 tells its two boxes apart by these keys, so binding, button click and placing must use
// the same ones.
const QString kTagDateFr = QStringLiteral("DateFr");
const QString kTagDateTo = QStringLiteral("DateTo");
// Marks a box edited since it last lost the focus: boxChanged sets it and boxValidate clears it.
const QString kChanged = QStringLiteral("Changed");
const char* const kTagProperty = "Tag";

// The filter bar: a gradient painted under its controls.
class FilterBar : public QWidget {
public:
    explicit FilterBar(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The plain window colour goes down first, so no part of the bar is left unpainted where
        // the gradient does not reach.
        painter.fillRect(rect(), palette().color(QPalette::Window));
        PaintGradient(painter, 20, 20, ui::TwipsFromPixels(width()) - 100, 50);
    }
};

// Left edge and width (twips) of a control of the bar, as the left-to-right
// twin places it; the right-to-left twin mirrors them.
struct BarPlace {
    int left;
    int width;
};
// These measures are twips, 1440 to the inch: at 96 dots per inch 15 make a pixel, so the bar is
// about 29 pixels high.
constexpr int kBarHeight = 440;
constexpr int kBoxTop = 40;
constexpr int kLabelTop = 55;
constexpr int kRowHeight = 285;
constexpr int kBrowseWidth = 255;
constexpr int kExportWidth = 1500;
const BarPlace kLblDateFr{120, 975};
const BarPlace kDateFr{1080, 1185};
const BarPlace kButtDateFr{2280, kBrowseWidth};
const BarPlace kLblDateTo{2760, 975};
const BarPlace kDateTo{3795, 1185};
const BarPlace kButtDateTo{4995, kBrowseWidth};
const BarPlace kLblUser{5400, 600};
const BarPlace kLogUser{6000, 1300};
const BarPlace kLblPath{7420, 480};
constexpr int kLogPathLeft = 7900;

// A LIKE pattern that finds the text anywhere, each of its characters taken
// as itself (the escape character is the backslash).
QString containsPattern(const QString& text) {
    // The text 50%_a becomes %50\%\_a%, and a backslash in a path is doubled. Unescaped, the
    // percent sign and underscore would match other characters as well. The ESCAPE clause in
    // BuildLogFilter has to name this same character.
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// Drops the time of day, so a box that also holds a time still stands for the whole day. Text that
// is no date ends the search through the exception, which ButFind_Click shows.
QDate dayOf(const QString& text) {
    QDateTime when;
    if (!Variant::parseDate(text.trimmed(), &when))
        throw AppError(13, QString::fromLatin1(DocLogForm::kNotADate).arg(text),
                       QStringLiteral("BuildLogFilter"));
    return when.date();
}

} // namespace

// Members are initialised in the order the class declares them, so Frame_Tool1 and FrameButFind
// must be declared ahead of the controls that take them as parent.
DocLogForm::DocLogForm(cDocLog& docLog, bool restrictBrowsing, const Twin& twin)
    : QWidget(nullptr, Qt::Window), Frame_Tool1(new FilterBar(this)),
      Lbl_DateFr(new QLabel(Frame_Tool1)), DATE_FR(new QLineEdit(Frame_Tool1)),
      Butt_SetDateFr(new QPushButton(QStringLiteral("..."), Frame_Tool1)),
      Lbl_DateTo(new QLabel(Frame_Tool1)), DATE_TO(new QLineEdit(Frame_Tool1)),
      Butt_SetDateTo(new QPushButton(QStringLiteral("..."), Frame_Tool1)),
      Lbl_User(new QLabel(Frame_Tool1)), LogUser(new QLineEdit(Frame_Tool1)),
      Lbl_Path(new QLabel(Frame_Tool1)), LogPath(new QLineEdit(Frame_Tool1)),
      Butt_LogPath(new QPushButton(QStringLiteral("..."), Frame_Tool1)),
      Butt_Export(new QPushButton(QStringLiteral("Export To Excel"), Frame_Tool1)),
      Calendar1(new SlideCalendar(this)), Listv_DocLog(new ListViewCtl(this)),
      FrameButFind(new QWidget(this)),
      ButFind(new QPushButton(QStringLiteral("Find Log Records"), FrameButFind)), m_docLog(docLog),
      m_twin(twin), m_restrictBrowsing(restrictBrowsing) {
    const struct {
        QWidget* control;
        const char* name;
    } names[] = {{Frame_Tool1, "Frame_Tool1"},
                 {Lbl_DateFr, "Lbl_DateFr"},
                 {DATE_FR, "DATE_FR"},
                 {Butt_SetDateFr, "Butt_SetDateFr"},
                 {Lbl_DateTo, "Lbl_DateTo"},
                 {DATE_TO, "DATE_TO"},
                 {Butt_SetDateTo, "Butt_SetDateTo"},
                 {Lbl_User, "Lbl_User"},
                 {LogUser, "LogUser"},
                 {Lbl_Path, "Lbl_Path"},
                 {LogPath, "LogPath"},
                 {Butt_LogPath, "Butt_LogPath"},
                 {Butt_Export, "Butt_Export"},
                 {Listv_DocLog, "Listv_DocLog"},
                 {FrameButFind, "FrameButFind"},
                 {ButFind, "ButFind"}};
    for (const auto& n : names)
        n.control->setObjectName(QString::fromLatin1(n.name));

    QFont labels(QStringLiteral("Tahoma"));
    labels.setPointSizeF(9);
    for (QLabel* label : {Lbl_DateFr, Lbl_DateTo, Lbl_User, Lbl_Path}) {
        label->setFont(labels);
        // Lets the bar's gradient show through behind the caption.
        label->setAttribute(Qt::WA_TranslucentBackground);
    }
    Lbl_DateFr->setText(QString::fromUtf8(twin.dateFromLabel));
    Lbl_DateTo->setText(QString::fromUtf8(twin.dateToLabel));
    Lbl_User->setText(QString::fromUtf8(twin.userLabel));

    // These positions count from the side where reading starts; placeControls sets them again,
    // mirrored for the right-to-left twin.
    Calendar1->BindBox(kTagDateFr, DATE_FR, twin.calendarLeftFrom);
    Calendar1->BindBox(kTagDateTo, DATE_TO, twin.calendarLeftTo);
    connect(Butt_SetDateFr, &QPushButton::clicked, this,
            [this] { Calendar1->ButtonClick(kTagDateFr); });
    connect(Butt_SetDateTo, &QPushButton::clicked, this,
            [this] { Calendar1->ButtonClick(kTagDateTo); });
    // textChanged stays silent when a box gets the text it already has, so a chosen day brings up
    // the Find button through its own signal.
    connect(Calendar1, &SlideCalendar::DayChosen, FrameButFind, &QWidget::show);
    // Enter on a focused button presses it, as Space does.
    for (QPushButton* button : {Butt_SetDateFr, Butt_SetDateTo, Butt_LogPath, Butt_Export, ButFind})
        button->setAutoDefault(true);
    connect(Butt_LogPath, &QPushButton::clicked, this, &DocLogForm::Butt_LogPath_Click);
    connect(ButFind, &QPushButton::clicked, this, &DocLogForm::ButFind_Click);
    connect(Butt_Export, &QPushButton::clicked, this, &DocLogForm::Butt_Export_Click);
    connect(Listv_DocLog, &ListViewCtl::Click, this, &DocLogForm::Listv_DocLog_Click);
    // The row is found from the last mouse position; there may be none under it, which the handler
    // tests.
    connect(Listv_DocLog, &ListViewCtl::DblClick, this, [this] {
        Listv_DocLog_DblClick(Listv_DocLog->HitTestPixels(Listv_DocLog->LastMousePos()).item);
    });
    // textChanged also fires for text set by code, so a path picked in the file dialog empties the
    // list just as typing does. The event filter adds the leaving of a box and the Enter key.
    for (QLineEdit* box : {DATE_FR, DATE_TO, LogUser, LogPath}) {
        connect(box, &QLineEdit::textChanged, this, [this, box] { boxChanged(box); });
        box->installEventFilter(this);
    }
    Form_Load();
    // Esc slides a dropped calendar up, then closes the viewer.
    EscapeCloser::Install(
        this, [] { return false; },
        [this] {
            if (Calendar1->isDown())
                Calendar1->SlideCalendarUp();
            else
                close();
        });
}

// Nothing is deleted by hand: the controls have the form, the bar or the find frame as Qt parent
// and go with it.
DocLogForm::~DocLogForm() = default;

void DocLogForm::Form_Load() {
    // The layout direction does not move controls placed by setGeometry; placeControls mirrors
    // those itself.
    if (m_twin.direction == Direction::RightToLeft)
        setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(LangText(131));
    // Set before the layout, because FitCaption fits each label to the text it has at that moment.
    Lbl_Path->setText(LangText(133));
    LayoutLogWindow();
    // A screen reader names each box after its label.
    const struct {
        QLineEdit* box;
        QLabel* label;
    } boxes[] = {
        {DATE_FR, Lbl_DateFr}, {DATE_TO, Lbl_DateTo}, {LogUser, Lbl_User}, {LogPath, Lbl_Path}};
    for (const auto& b : boxes)
        b.box->setAccessibleName(b.label->text());
    ListvDocLog_Define();
    Calendar1->setSelectedDate(QDate::currentDate());
    // With browsing restricted only the file dialog is out of reach; a path can still be typed.
    Butt_LogPath->setEnabled(!m_restrictBrowsing);
}

void DocLogForm::LayoutLogWindow() {
    if (isMinimized())
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen a size of 1024 by 768 is assumed. The window then leaves 400 twips
    // free at the bottom, about 27 pixels at 96 dots per inch.
    const QSize pixels = screen ? screen->geometry().size() : QSize(1024, 768);
    move(0, 0);
    resize(pixels.width(), std::max(1, pixels.height() - ui::PixelsFromTwips(400)));
    // A window not yet shown gets its resize event only when it appears, so the controls are
    // placed here without waiting for it.
    placeControls();
    FrameButFind->hide();
}

void DocLogForm::placeControls() {
    const int formWidth = static_cast<int>(ui::TwipsFromPixels(width()));
    const int formHeight = static_cast<int>(ui::TwipsFromPixels(height()));
    // The bar is at least 9900 twips wide, even when the form is narrower. At that width the path
    // box below still gets 9900 - 7900 - 330 - 1500 - 60 = 110, so its width cannot turn negative.
    const int barWidth = std::max(kLogPathLeft + 2000, formWidth - 170);
    Frame_Tool1->setGeometry(ui::RectFromTwips(25, 0, barWidth, kBarHeight));

    const bool mirrored = m_twin.direction == Direction::RightToLeft;
    // Mirroring keeps the width and counts from the other edge: left 120 and width 975 in a bar of
    // 12000 give left 10905.
    const auto place = [&](QWidget* control, BarPlace at, int top) {
        const int left = mirrored ? barWidth - at.left - at.width : at.left;
        control->setGeometry(ui::RectFromTwips(left, top, at.width, kRowHeight));
    };
    place(Lbl_DateFr, kLblDateFr, kLabelTop);
    place(DATE_FR, kDateFr, kBoxTop);
    place(Butt_SetDateFr, kButtDateFr, kBoxTop);
    place(Lbl_DateTo, kLblDateTo, kLabelTop);
    place(DATE_TO, kDateTo, kBoxTop);
    place(Butt_SetDateTo, kButtDateTo, kBoxTop);
    place(Lbl_User, kLblUser, kLabelTop);
    place(LogUser, kLogUser, kBoxTop);
    place(Lbl_Path, kLblPath, kLabelTop);
    // The path box takes what the bar has left before the export button.
    const int pathWidth = barWidth - kLogPathLeft - 330 - kExportWidth - 60;
    // In a bar of 15000 the path box is 5210 wide and ends at 13110, the browse button runs from
    // 13130 to 13385, and the export button starts at 13460.
    place(LogPath, {kLogPathLeft, pathWidth}, kBoxTop);
    place(Butt_LogPath, {kLogPathLeft + pathWidth + 20, kBrowseWidth}, kBoxTop);
    place(Butt_Export, {barWidth - kExportWidth - 40, kExportWidth}, kBoxTop);
    // A label wider in its language than in the design takes from its box.
    const std::pair<QLabel*, QLineEdit*> captions[] = {
        {Lbl_DateFr, DATE_FR}, {Lbl_DateTo, DATE_TO}, {Lbl_User, LogUser}, {Lbl_Path, LogPath}};
    // Must follow the placing above, since it shifts those edges. Each resize places everything
    // afresh first, so the shifts do not add up.
    for (const auto& [label, box] : captions) {
        label->setAlignment(ui::SideAlignment(mirrored) | Qt::AlignVCenter);
        FitCaption(label, box);
    }

    const int w = formWidth - 140;
    const int h = formHeight - 850;
    const int findWidth = 2415;
    const int findHeight = 2535;
    // Centred across the list, 1000 twips below its middle.
    FrameButFind->setGeometry(ui::RectFromTwips(
        20 + (w - findWidth) / 2, kBarHeight + (h - findHeight) / 2 + 1000, findWidth, findHeight));
    ButFind->setGeometry(ui::RectFromTwips(240, 1920, 1935, 375));
    // In a very small window the space left is zero or negative; the list then keeps its last
    // geometry.
    if (w > 0 && h > 0)
        Listv_DocLog->setGeometry(ui::RectFromTwips(20, kBarHeight, w, h));
    Calendar1->setDownTop(kBarHeight + 10);
    const auto calendarLeft = [&](int fromReadingStart) {
        return mirrored ? barWidth - fromReadingStart - Calendar1->widthTwips() : fromReadingStart;
    };
    Calendar1->setBoxLeft(kTagDateFr, calendarLeft(m_twin.calendarLeftFrom));
    Calendar1->setBoxLeft(kTagDateTo, calendarLeft(m_twin.calendarLeftTo));
    // The calendar and the find frame overlap the list, so both are raised above it; the find
    // frame, raised last, ends on top.
    Calendar1->raise();
    FrameButFind->raise();
}

void DocLogForm::ListvDocLog_Define() {
    ListViewCtl& list = *Listv_DocLog;
    list.setView(ListViewCtl::lvwReport);
    list.setLabelEdit(ListViewCtl::lvwManual);
    list.setFullRowSelect(true);
    list.setSmallIcons(&F_ACTIVEX::instance().ImgLst_16x16);
    list.ColumnHeaders().Clear();
    // The order matters to the readers of the rows: the date is a row's Text, Path is SubItems(1),
    // which a double-click opens, and Machine is SubItems(4).
    const struct {
        const char* title;
        int width;
    } columns[] = {
        {"Date", 1700}, {"Path", 3300}, {"Name", 2000}, {"User", 1200}, {"Machine", 1200}};
    for (const auto& c : columns)
        list.ColumnHeaders().Add(Variant(), QString(), QString::fromLatin1(c.title), c.width);
    // An opening's date and time show whole, after the row's icon.
    list.ColumnHeaders().Item(Variant(int32_t(1)))->WidenToFit(QStringLiteral("00-00-0000 00:00"));
}

ado::SqlCondition DocLogForm::BuildLogFilter(const QString& dateFrom, const QString& dateTo,
                                             const QString& user, const QString& pathPart) {
    // Each filled box adds one condition together with its value, so markers and values stay in
    // the same order; with all boxes empty the filter is empty. The same day in From and To covers
    // that day from midnight to midnight.
    ado::SqlCondition filter;
    if (!dateFrom.trimmed().isEmpty())
        filter.add(QStringLiteral("DATE_ID>=?"), {Variant(dayOf(dateFrom))});
    // Up to the end of the To day: before midnight of the day after.
    if (!dateTo.trimmed().isEmpty())
        filter.add(QStringLiteral("DATE_ID<?"), {Variant(dayOf(dateTo).addDays(1))});
    // The user has to match the whole value, while the path part below may stand anywhere in the
    // path. Neither is trimmed, so typed spaces count.
    if (!user.isEmpty())
        filter.add(QStringLiteral("SysUser=?"), {Variant(user)});
    if (!pathPart.isEmpty())
        filter.add(QStringLiteral("PATH LIKE ? ESCAPE '\\'"), {Variant(containsPattern(pathPart))});
    return filter;
}

QString DocLogForm::tagOf(const QLineEdit* box) const {
    return box->property(kTagProperty).toString();
}

void DocLogForm::boxChanged(QLineEdit* box) {
    box->setProperty(kTagProperty, kChanged);
    // A fill still under way has to stop before the list is cleared, or its remaining rows would
    // land in the emptied list under a filter they do not belong to.
    SlicedListFill::Stop(*Listv_DocLog);
    Listv_DocLog->ListItems().Clear();
    FrameButFind->show();
}

void DocLogForm::boxValidate(QLineEdit* box) {
    // Leaving a box that was not edited changes nothing, so just passing through the boxes does
    // not bring back the Find button over the rows found.
    if (tagOf(box) != kChanged)
        return;
    box->setProperty(kTagProperty, QString());
    FrameButFind->show();
}

void DocLogForm::boxEnter(QLineEdit* box) {
    // Moving the focus to the list first makes the box lose it, so boxValidate runs and can show
    // the Find button before its visibility is tested below. From the From box Enter then goes on
    // to the To box, from the others to Find.
    Listv_DocLog->setFocus();
    if (box == DATE_FR)
        DATE_TO->setFocus();
    else if (FrameButFind->isVisibleTo(this))
        ButFind->setFocus();
}

// Only Enter is consumed here. The loss of focus is noted and passed on, since the box needs that
// event for its own work.
bool DocLogForm::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && event->type() == QEvent::FocusOut) {
        boxValidate(box);
    } else if (box && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            boxEnter(box);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DocLogForm::Butt_LogPath_Click() {
    LogPath->setText(NzString(ShowOpenFileDialog(QString::fromUtf8(m_twin.fileDialogTitle))));
}

void DocLogForm::ButFind_Click() {
    try {
        const ado::SqlCondition filter =
            BuildLogFilter(DATE_FR->text(), DATE_TO->text(), LogUser->text(), LogPath->text());
        m_docLog.LoadDocLog(*Listv_DocLog, filter);
    } catch (const AppError& e) {
        // A box that holds no date: nothing is asked of the database.
        MsgBox(e.Description(), vbExclamation);
    }
    // Reached after a search and after a refused date alike; the next edit of a box shows the
    // button again.
    FrameButFind->hide();
}

void DocLogForm::Butt_Export_Click() {
    // The export holds every row found, also those still coming.
    SlicedListFill::Complete(*Listv_DocLog);
    ::ListItems& rows = Listv_DocLog->ListItems();
    const int n = rows.Count();
    if (n == 0)
        return;
    C_Excell xl;
    if (!xl.OpenExcelFile(QString::fromLatin1(kExportSheet), 2))
        return;
    BusyPointer busy;
    // The title row and the heading row must come first and in this order, because the border is
    // drawn on A2 to E2, the second row.
    xl.StoreExcelRow({Variant(QString()), Variant(windowTitle())});
    xl.StoreExcelRow(
        {Variant("Date"), Variant("Path"), Variant("Name"), Variant("User"), Variant("Machine")});
    xl.CreateBorderHeader(QStringLiteral("A2"), QStringLiteral("E2"), 16744576);
    // Rows count from 1, and the cells follow the order of the headings written above.
    for (int i = 1; i <= n; ++i) {
        const ListItem* row = rows.Item(Variant(int32_t(i)));
        xl.StoreExcelRow({Variant(row->Text()), Variant(row->SubItems(1)),
                          Variant(row->SubItems(2)), Variant(row->SubItems(3)),
                          Variant(row->SubItems(4))});
    }
    // Done after the last row is stored, since the fitted widths depend on the contents.
    for (int16_t column = 1; column <= 5; ++column)
        xl.AutoFitColumns(column);
    xl.MakeVisible();
}

void DocLogForm::Listv_DocLog_Click() {
    Calendar1->SlideCalendarUp();
}

void DocLogForm::Listv_DocLog_DblClick(ListItem* row) {
    if (!row)
        return;
    const QString path = row->SubItems(1);
    if (path.isEmpty())
        return;
    // Only a file that exists adds a row to the log; a missing one is still passed on to
    // OpenDocument.
    if (FileExists(path)) {
        // The cDocLog object that runs the searches also carries the new record, so these four
        // members are overwritten at each logged opening before Add.
        m_docLog.path = path;
        m_docLog.DATE_ID = Variant::now();
        m_docLog.User = NzString(gWindowsUserName);
        m_docLog.MACHINE = NzString(gComputerName);
        m_docLog.Add();
    }
    QString verb = QStringLiteral("open");
    OpenDocument(path, verb, true, QString());
}

void DocLogForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The places are worked out from the current size alone, so any number of resizes leads to the
    // same layout.
    placeControls();
}

void DocLogForm::closeEvent(QCloseEvent* event) {
    event->accept();
    UnloadForm(this);
}
