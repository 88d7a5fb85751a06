/*
 * Shows a scrolling list of rows, each with three picture buttons, a caption and an icon, and
 * reports a click as a signal with the row's table and key. AddItem only collects items; LoadPanel
 * removes the old row widgets and builds one row per item, so a later item shows after the next
 * LoadPanel. The rows stand on a surface taller than the control, which the scroll bar moves up
 * and down. Element 0 of each widget array is a hidden template that unloading spares, so rows
 * count from 1.
 */
#include "ctlButtonList.h"

#include "app/foundation/F_ACTIVEX.h"
#include "app/widgets/BalloonTipWindow.h"
#include "app/widgets/clsBalloonTip.h"
#include "platform/core/AppError.h"
#include "platform/ui/Twips.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QScrollBar>
#include <QToolButton>

namespace {

// The measures from here to kFirstRowTop are twips and go through px() before a widget gets them.
// Surface and scroll bar together take 6360 + 270 = 6630 of the 6705 wide control.
constexpr int kDesignWidth = 6705;
constexpr int kDesignHeight = 5385;
constexpr int kSurfaceWidth = 6360;
constexpr int kSurfaceHeight = 4755;
constexpr int kScrollWidth = 270;
// Beside the surface: the scroll bar and its gap.
constexpr int kWidthMargin = 290;
constexpr int kScrollGap = 20;
constexpr int kLabelHeight = 300;
constexpr int kButtonHeight_ctlButtonList = 330;
constexpr int kIconHeight = 465;
// The icon box stands this much above its row.
constexpr int kIconRaise = 70;
constexpr int kFirstRowTop = 20;
// Rows beyond this many scroll.
constexpr int kRowsInView = 5;
const QColor kSurfaceColour(0xFB, 0xFA, 0xC8); // &H00C8FAFB
const QString kTipTitle = QStringLiteral("System Table");
// An OLE colour holds red in its lowest byte, so this is red C0, green FF, blue FF, the reverse of
// the order QColor takes above.
constexpr ui::OleColor kTipBackColour = 0xFFFFC0;
constexpr int32_t kTipVisibleMs = 10000;

int px(double twips) {
    return ui::PixelsFromTwips(twips);
}

void place_ctlButtonList(QWidget* w, int left, int top, int width, int height) {
    // Only the size is held at 0 or more. The position may be negative: the first row's icon box
    // stands at 20 - 70 = -50 twips.
    w->setGeometry(px(left), px(top), std::max(0, px(width)), std::max(0, px(height)));
}

Qt::Alignment labelAlignment(int32_t align) {
    switch (align) {
    case 1:
        return Qt::AlignRight | Qt::AlignVCenter;
    case 2:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// Indexed by the Button value, like kButtonActions, the column table in loadButton and the button
// lists in the constructor and setLabelCaption. All of them must keep the order edit, design,
// delete.
const char* const kButtonImages[] = {"RUN", "PROP", "STOP"};
// What each button does, for screen readers: the picture alone says it.
const char* const kButtonActions[] = {"Open", "Design", "Delete"};

QString accessibleButtonName(int which, const QString& rowName) {
    return QString::fromLatin1(kButtonActions[which]) + QLatin1Char(' ') + rowName;
}

} // namespace

ctlButtonList::ctlButtonList(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ctlButtonList"));
    resize(px(kDesignWidth), px(kDesignHeight));
    m_surface = new QWidget(this);
    m_surface->setObjectName(QStringLiteral("frameFieldPanel"));
    m_surface->setAutoFillBackground(true);
    QPalette palette = m_surface->palette();
    palette.setColor(QPalette::Window, kSurfaceColour);
    m_surface->setPalette(palette);
    place_ctlButtonList(m_surface, 0, 0, kSurfaceWidth, kSurfaceHeight);
    m_scroll = new QScrollBar(Qt::Vertical, this);
    m_scroll->setObjectName(QStringLiteral("VScroll1"));
    place_ctlButtonList(m_scroll, kSurfaceWidth, 0, kScrollWidth, kSurfaceHeight);
    // Nothing can scroll until LoadPanel knows the number of rows.
    m_scroll->setRange(0, 0);
    // The surface follows the bar's value whatever changes it, a drag as well as a range that
    // shrinks below the current position.
    connect(m_scroll, &QScrollBar::valueChanged, this, &ctlButtonList::setScrollPosition);

    // The hidden templates, element 0 of each array.
    auto* label = new QLabel(QStringLiteral("Label:"), m_surface);
    label->setObjectName(QStringLiteral("txtFieldlbl"));
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9.75);
    font.setUnderline(true);
    label->setFont(font);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->resize(px(1395), px(kLabelHeight));
    label->hide();
    m_labels[0] = label;
    const ImageList& images = F_ACTIVEX::instance().ImgLst_16x16;
    const char* const names[] = {"btnItem", "cmdDesign", "cmdDelete"};
    Array<QAbstractButton>* arrays[] = {&m_edit, &m_design, &m_delete};
    for (int b = 0; b < 3; ++b) {
        auto* button = new QToolButton(m_surface);
        button->setObjectName(QString::fromLatin1(names[b]));
        button->setIcon(images.Picture(Variant(QString::fromLatin1(kButtonImages[b]))));
        button->resize(px(525), px(kButtonHeight_ctlButtonList));
        button->hide();
        (*arrays[b])[0] = button;
    }
    auto* icon = new QLabel(m_surface);
    icon->setObjectName(QStringLiteral("ItemIcon"));
    icon->resize(px(465), px(kIconHeight));
    icon->hide();
    m_icons[0] = icon;

    // Builds the balloon now, so that the first hover finds it ready.
    BalloonTip();
}

// Defaulted here, where clsBalloonTip is a complete type, as the unique_ptr needs to delete it.
ctlButtonList::~ctlButtonList() = default;

clsBalloonTip& ctlButtonList::BalloonTip() {
    // One balloon serves all rows: the style, colours and time set here stay, while iconHovered
    // sets the text, title, icon and control for each tip.
    if (!m_tip) {
        m_tip = std::make_unique<clsBalloonTip>();
        m_tip->SetStyle(1);
        m_tip->SetBackColor(kTipBackColour);
        m_tip->SetForeColor(0);
        m_tip->SetVisibleTime(kTipVisibleMs);
    }
    return *m_tip;
}

void ctlButtonList::setMinScroll(int16_t value) {
    m_scroll->setMinimum(value);
}

void ctlButtonList::setMaxScroll(int16_t value) {
    m_scroll->setMaximum(value);
}

void ctlButtonList::setScrollPosition(int32_t pos) {
    if (pos < 0)
        return;
    // The position counts rows, not pixels: at 3 the surface stands three row pitches above the
    // control's top edge. The horizontal place is kept.
    m_surface->move(m_surface->x(), -px(static_cast<double>(kRowPitch) * pos));
}

void ctlButtonList::setPictureHeight(int32_t picHeight) {
    m_surface->resize(m_surface->width(), std::max(0, px(picHeight)));
}

void ctlButtonList::AddItem(const std::shared_ptr<clsCmdListItem>& item) {
    if (!item)
        return;
    m_items.push_back(item);
    // Numbered after it is stored, so the first item gets 1, the same number LoadPanel gives its
    // row.
    item->Index = static_cast<int32_t>(m_items.size());
}

void ctlButtonList::UnloadInputFields() {
    // Takes the array as auto& so that one lambda serves buttons, labels and icons. Only widgets
    // go; m_items stays, and LoadPanel builds the rows anew from it.
    const auto unload = [](auto& array) {
        for (auto it = array.begin(); it != array.end();) {
            if (it->first == 0) {
                ++it;
                continue;
            }
            // A row's own button may be the one whose click rebuilds the rows.
            if (QWidget* w = it->second.data()) {
                // deleteLater waits for the event loop, so the widget is hidden at once, or it
                // would still show among the new rows until then.
                w->hide();
                w->deleteLater();
            }
            // erase returns the next element; stepping on from the erased one would be undefined
            // behaviour.
            it = array.erase(it);
        }
    };
    unload(m_edit);
    unload(m_design);
    unload(m_delete);
    unload(m_labels);
    unload(m_icons);
    m_rows.clear();
    // The new rows reuse the same numbers, so without this the icon that takes the number of the
    // last one hovered would show no tip.
    m_lastTipIndex = 0;
}

QAbstractButton* ctlButtonList::loadButton(Button which, int index, const clsCmdListItem& item) {
    struct Column {
        Array<QAbstractButton>* array;
        int32_t left;
        int32_t width;
        const Variant* visible;
        const Variant* enabled;
        const char* visibleName;
        const char* enabledName;
    };
    // The one place where a Button value meets its array, its column on the surface and the item's
    // settings. It points into the item and this object, so it is made afresh for each call.
    const Column columns[] = {
        {&m_edit, m_editLeft, m_editWidth, &item.EditVisible, &item.EditEnabled, "EditVisible",
         "EditEnabled"},
        {&m_design, m_designLeft, m_designWidth, &item.DesignVisible, &item.DesignEnabled,
         "DesignVisible", "DesignEnabled"},
        {&m_delete, m_deleteLeft, m_deleteWidth, &item.DeleteVisible, &item.DeleteEnabled,
         "DeleteVisible", "DeleteEnabled"},
    };
    const Column& c = columns[static_cast<int>(which)];
    // Both settings are worked out before the widget exists: were Truth to throw, no half-built
    // button would be left in the array.
    const bool visible = clsCmdListItem::Truth(*c.visible, c.visibleName);
    const bool enabled = clsCmdListItem::Truth(*c.enabled, c.enabledName);
    QAbstractButton* tmpl = element(*c.array, 0);
    auto* button = new QToolButton(m_surface);
    button->setObjectName(tmpl->objectName());
    button->setIcon(tmpl->icon());
    button->setToolTip(item.Name);
    button->setAccessibleName(accessibleButtonName(static_cast<int>(which), item.Name));
    (*c.array)[index] = button;
    // Row 1 stands at kFirstRowTop and row 3 two steps of gap plus height below it. LoadPanel
    // places captions and icons by the same formula, and the two must change together.
    const int top = (kRowGap + kRowHeight) * (index - 1) + kFirstRowTop;
    place_ctlButtonList(button, c.left, top, c.width, kButtonHeight_ctlButtonList);
    button->setEnabled(enabled);
    button->setVisible(visible);
    // Holds the row number and not the item: buttonClicked looks up what the row holds at the time
    // of the click.
    connect(button, &QAbstractButton::clicked, this,
            [this, which, index] { buttonClicked(which, index); });
    return button;
}

void ctlButtonList::LoadPanel() {
    // Must come first: the loop below fills the same numbers, and an overwritten entry would leave
    // its old widget on the surface, out of reach of the next unload.
    UnloadInputFields();
    const int count = static_cast<int>(m_items.size());
    // The control's own height plus one pitch per item. height() is in pixels and is turned into
    // twips because setPictureHeight converts the sum back.
    setPictureHeight(static_cast<int32_t>(ui::TwipsFromPixels(height())) + count * kRowPitch);
    setMinScroll(0);
    setMaxScroll(static_cast<int16_t>(count > kRowsInView ? count - (kRowsInView + 1) : 0));
    for (int i = 1; i <= count; ++i) {
        const std::shared_ptr<clsCmdListItem>& item = m_items[static_cast<size_t>(i - 1)];
        const int top = (kRowGap + kRowHeight) * (i - 1) + kFirstRowTop;
        m_rows[i] = item;
        // The item keeps its widgets, which lets setLabelCaption change a row without searching
        // the arrays.
        item->cmdEdit = loadButton(Button::Edit, i, *item);
        item->cmdDesign = loadButton(Button::Design, i, *item);
        item->cmdDelete = loadButton(Button::Delete, i, *item);

        QLabel* tmpl = m_labels[0];
        auto* label = new QLabel(item->Name, m_surface);
        label->setObjectName(tmpl->objectName());
        label->setFont(tmpl->font());
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->setAlignment(labelAlignment(m_labelsTextAlign));
        m_labels[i] = label;
        place_ctlButtonList(label, m_labelsLeft, top, m_labelsWidth, kLabelHeight);
        // Qt leaves a child hidden when it is added to a parent that is already visible, so it has
        // to be shown explicitly.
        label->show();
        item->lblCaption = label;

        auto* icon = new QLabel(m_surface);
        icon->setObjectName(m_icons[0]->objectName());
        icon->setAlignment(Qt::AlignCenter);
        m_icons[i] = icon;
        place_ctlButtonList(icon, m_iconLeft, top - kIconRaise, m_iconWidth, kIconHeight);
        // An item without a picture still gets its icon box, but no "tipText"; iconHovered reads
        // the missing property as an empty text and shows no balloon. The picture is requested at
        // the label's size, so the label is placed before this.
        if (!item->Icon.isNull()) {
            icon->setPixmap(item->Icon.pixmap(icon->size()));
            icon->setProperty("tipText", item->IconToolTip);
        }
        // Without tracking, Qt reports moves only while a mouse button is held down. The filter
        // then receives them in eventFilter.
        icon->setMouseTracking(true);
        icon->installEventFilter(this);
        icon->show();
    }
}

void ctlButtonList::PrintOutInputFields() const {
    for (const auto& item : m_items) {
        [[maybe_unused]] const QString& name = item->Name;
        [[maybe_unused]] const QString& table = item->TableName;
    }
}

void ctlButtonList::buttonClicked(Button which, int index) {
    // A row that is no longer there is ignored.
    const auto it = m_rows.find(index);
    if (it == m_rows.end())
        return;
    // The host may rebuild the rows from its handler: keep the item.
    const std::shared_ptr<clsCmdListItem> item = it->second;
    // The signal is given copies, so the item's own table and key cannot change through it.
    QString table = item->TableName;
    QString key = item->PrimaryKey;
    switch (which) {
    case Button::Edit:
        emit btnItemClick(table, key);
        break;
    case Button::Design:
        emit cmdDesignClick(table, key);
        break;
    case Button::Delete:
        emit cmdDeleteClick(table, key);
        break;
    }
}

void ctlButtonList::setLabelCaption(const QString& tableName, const QString& caption) {
    // Goes on after a match, so each item of that table is changed, and an unknown table changes
    // nothing. Only the widgets get the new text: Name stays, and the next LoadPanel builds the
    // row from Name again.
    for (const auto& item : m_items) {
        if (item->TableName != tableName)
            continue;
        // The label is set only when LoadPanel builds the row, so a caption cannot be changed
        // between AddItem and LoadPanel.
        if (!item->lblCaption)
            throw AppError(91,
                           QStringLiteral("Object variable or With block variable not set: the "
                                          "row of %1 was not built")
                               .arg(tableName),
                           QStringLiteral("ctlButtonList"));
        item->lblCaption->setText(caption);
        const QPointer<QAbstractButton> buttons[] = {item->cmdEdit, item->cmdDesign,
                                                     item->cmdDelete};
        for (int b = 0; b < 3; ++b)
            if (buttons[b])
                buttons[b]->setAccessibleName(accessibleButtonName(b, caption));
    }
}

void ctlButtonList::iconHovered(int index) {
    // A mouse crossing an icon sends many moves, and only the first one builds the balloon. The
    // same icon gets its tip again after another row's icon was hovered or the rows were rebuilt.
    if (index == m_lastTipIndex)
        return;
    QLabel* icon = ItemIcon(index);
    const QString tip = icon ? icon->property("tipText").toString() : QString();
    if (!tip.isEmpty()) {
        QApplication::processEvents();
        // The pending events may have rebuilt the rows.
        icon = ItemIcon(index);
        if (icon) {
            clsBalloonTip& balloon = BalloonTip();
            balloon.SetTipText(tip);
            balloon.SetParentControl(icon);
            balloon.SetTitle(kTipTitle);
            balloon.SetIcon(clsBalloonTip::IconInfo);
            balloon.Create();
        }
    }
    // Recorded for an icon without a tip too, so passing over it is enough to let the previous
    // icon show its tip again.
    m_lastTipIndex = static_cast<int16_t>(index);
}

bool ctlButtonList::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        for (const auto& [index, icon] : m_icons) {
            if (index != 0 && icon == watched) {
                // iconHovered runs pending events, which may rebuild m_icons under this loop. The
                // break right after it is therefore needed: another step could use an iterator
                // that is no longer valid.
                iconHovered(index);
                break;
            }
        }
    }
    // The move is only observed; the base class's answer decides whether it goes on to the icon.
    return QWidget::eventFilter(watched, event);
}

void ctlButtonList::layoutSurface() {
    // The surface keeps room for every built row, so that they scroll into
    // view; the scroll bar stays beside the visible part.
    const int rows = static_cast<int>(m_rows.size());
    // width() and height() are pixels already, so only the margin and the row pitch are converted.
    // The width stops at 0 when the control is narrower than the margin.
    m_surface->resize(std::max(0, width() - px(kWidthMargin)),
                      height() + px(static_cast<double>(rows) * kRowPitch));
    m_scroll->setGeometry(m_surface->width() + px(kScrollGap), 0, px(kScrollWidth), height());
}

void ctlButtonList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Qt has already set the new size when this event arrives, so layoutSurface can read width()
    // and height().
    layoutSurface();
}
