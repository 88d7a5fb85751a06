/*
 * Builds and runs a scrolling panel of input controls. Index 0 of each control array holds a
 * hidden template, and the load methods create further controls on m_surface with its size and
 * font. The surface slides behind the panel's edges as m_scroll moves, one step for each row of
 * m_rowPitch twips. Changes in the controls go through handle to textBoxChanged or listBoxChanged,
 * while the event filter scrolls a focused editor into view and checks a text box that is left.
 * m_handling and m_refusing carry state between these paths: the first delays deletion, the second
 * keeps a refusal from starting another.
 */
#include "FieldPanelBase.h"

#include "CardsLog.h"
#include "app/widgets/ComboCtl.h"
#include "platform/core/AppError.h"
#include "platform/core/SwallowedError.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/OleColor.h"
#include "platform/ui/Twips.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const char* const kDataFieldProperty = "DataField";
const char* const kCausesValidationProperty = "CausesValidation";

// Where each template lies on the panel (twips): left, top, width, height.
struct TemplatePlace {
    int left, top, width, height;
};
constexpr TemplatePlace kTextBoxTemplate{4020, 4845, 2355, 285};
constexpr TemplatePlace kListBoxTemplate{4020, 5190, 2355, 300};
constexpr TemplatePlace kMultiLineTemplate{60, 4830, 975, 660};
constexpr TemplatePlace kLabelTemplate{2490, 4830, 1395, 300};
constexpr int kSurfaceWidth = 6360;
constexpr int kScrollBarWidth = 270;
// The scroll bar stands this far right of the surface.
constexpr int kScrollBarGap = 10;

void placeTemplate(QWidget* control, const TemplatePlace& p) {
    control->setGeometry(ui::RectFromTwips(p.left, p.top, p.width, p.height));
    control->hide();
}

// AlignAbsolute keeps left and right as they are; without it Qt swaps them in a right-to-left
// layout. Unknown values fall back to left.
Qt::Alignment horizontalAlignment(int32_t align) {
    switch (align) {
    case FieldPanelBase::alignRight:
        return Qt::AlignRight | Qt::AlignAbsolute;
    case FieldPanelBase::alignCenter:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignLeft | Qt::AlignAbsolute;
    }
}

} // namespace

// The templates are children of the panel and not of the surface, so they neither scroll nor turn
// up when the surface's children are searched.
FieldPanelBase::FieldPanelBase(QWidget* parent, int designWidth, int designHeight, int widthMargin)
    : QWidget(parent), m_surface(new QWidget(this)), m_scroll(new QScrollBar(Qt::Vertical, this)),
      m_widthMargin(widthMargin) {
    m_surface->setObjectName(QStringLiteral("frameFieldPanel"));
    // Needed for the colour from setBkgColor to show, since a plain child widget does not paint
    // its Window colour otherwise.
    m_surface->setAutoFillBackground(true);
    m_surface->setGeometry(ui::RectFromTwips(0, 0, kSurfaceWidth, 4755));
    m_surface->installEventFilter(this);
    setBkgColor(m_bkgColor);
    m_scroll->setObjectName(QStringLiteral("VScroll1"));
    m_scroll->setGeometry(ui::RectFromTwips(kSurfaceWidth, 0, kScrollBarWidth, 4755));
    m_scroll->setRange(0, 0);
    // Clicking the bar must not take the focus from an editor, which would set off the check on
    // leaving.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    SetCausesValidation(m_scroll, false);
    connect(m_scroll, &QScrollBar::valueChanged, this,
            [this](int value) { setScrollPosition(value); });
    connect(m_scroll, &QScrollBar::sliderMoved, this,
            [this](int value) { setScrollPosition(value); });

    // The templates: hidden, disabled where the design has them so; loaded
    // elements take their size and font.
    auto* textBox = new QLineEdit(this);
    textBox->setObjectName(QStringLiteral("txtField"));
    placeTemplate(textBox, kTextBoxTemplate);
    // Loaded boxes do not inherit this, as load copies only size and font.
    textBox->setEnabled(false);
    m_textBoxes[0] = textBox;
    auto* listBox = new ComboCtl(this);
    listBox->setObjectName(QStringLiteral("lstField"));
    placeTemplate(listBox, kListBoxTemplate);
    m_listBoxes[0] = listBox;
    auto* multiLine = new QPlainTextEdit(this);
    multiLine->setObjectName(QStringLiteral("txtMultilineField"));
    placeTemplate(multiLine, kMultiLineTemplate);
    m_multiLines[0] = multiLine;
    auto* label = new QLabel(QStringLiteral("Label:"), this);
    label->setObjectName(QStringLiteral("txtFieldlbl"));
    placeTemplate(label, kLabelTemplate);
    label->setAttribute(Qt::WA_TranslucentBackground);
    QFont labelFont(QStringLiteral("Arial"));
    labelFont.setPointSizeF(9.75);
    labelFont.setUnderline(true);
    label->setFont(labelFont);
    m_labels[0] = label;

    resize(ui::PixelsFromTwips(designWidth), ui::PixelsFromTwips(designHeight));
}

// Qt deletes the child widgets in the QWidget destructor, which runs after this class's members
// are gone. Unhooking the filter here keeps their last events away from eventFilter.
FieldPanelBase::~FieldPanelBase() {
    // The editors go before the panel's members: no focus change of theirs
    // may reach a half-destroyed panel.
    for (QWidget* w : m_surface->findChildren<QWidget*>())
        w->removeEventFilter(this);
}

void FieldPanelBase::setBkgColor(uint32_t argClr) {
    m_bkgColor = argClr;
    QPalette p = m_surface->palette();
    p.setColor(QPalette::Window, ui::TranslateColor(argClr));
    m_surface->setPalette(p);
}

void FieldPanelBase::setMinScroll(int16_t value) {
    m_scroll->setMinimum(value);
}

// Counted in rows. If the bar stands beyond the new maximum, Qt pulls its value back and
// valueChanged moves the surface along.
void FieldPanelBase::setMaxScroll(int16_t value) {
    m_scroll->setMaximum(value);
}

// Moves the surface up by whole rows: with a pitch of 300 twips, position 2 puts its top at -600
// twips. Negative positions are ignored.
void FieldPanelBase::setScrollPosition(int32_t pos) {
    if (pos < 0)
        return;
    m_surface->move(m_surface->x(), ui::PixelsFromTwips(-static_cast<double>(m_rowPitch) * pos));
}

// Remembers the height as an excess over the panel, so that layoutSurface can keep it through
// later resizes. With a panel 4755 twips high, 6000 gives a growth of 1245; a panel later 5000
// high gets a surface of about 6245.
void FieldPanelBase::setPictureHeight(int32_t picHeight) {
    m_surfaceGrowth = picHeight - static_cast<int32_t>(ui::TwipsFromPixels(height()));
    m_surface->resize(m_surface->width(), ui::PixelsFromTwips(picHeight));
}

void FieldPanelBase::setSurfaceGrowth(int32_t twips) {
    m_surfaceGrowth = twips;
    layoutSurface();
}

void FieldPanelBase::setListBuffer(std::shared_ptr<ListBufferCollection> lbf) {
    m_listBuffer = std::move(lbf);
}

// Creates a buffer of the panel's own on first use if none was set, so the result is never null.
std::shared_ptr<ListBufferCollection> FieldPanelBase::ListBuffer() {
    if (!m_listBuffer)
        m_listBuffer = std::make_shared<ListBufferCollection>();
    return m_listBuffer;
}

// The name has to match exactly, letter case included; null entries are passed over and an unknown
// name gives null.
std::shared_ptr<clsList1> FieldPanelBase::bufferedList(const QString& name) {
    for (const auto& list : *ListBuffer())
        if (list && list->Name == name)
            return list;
    return nullptr;
}

void FieldPanelBase::bufferList(const std::shared_ptr<clsList1>& list) {
    ListBuffer()->push_back(list);
}

void FieldPanelBase::SetCausesValidation(QWidget* widget, bool causes) {
    widget->setProperty(kCausesValidationProperty, causes);
}

// A widget that never had the property set counts as one that causes validation.
bool FieldPanelBase::CausesValidation(const QWidget* widget) {
    const QVariant v = widget->property(kCausesValidationProperty);
    return !v.isValid() || v.toBool();
}

// A ComboCtl keeps the name itself, other editors carry it as a dynamic property; a null editor
// gives an empty string. setDataField writes by the same split, so the two have to change
// together.
QString FieldPanelBase::DataFieldOf(const QWidget* editor) {
    if (const auto* combo = qobject_cast<const ComboCtl*>(editor))
        return combo->DataField();
    return editor ? editor->property(kDataFieldProperty).toString() : QString();
}

void FieldPanelBase::setDataField(QWidget* editor, const QString& name) {
    if (auto* combo = qobject_cast<ComboCtl*>(editor))
        combo->setDataField(name);
    else
        editor->setProperty(kDataFieldProperty, name);
}

template <typename T> T* FieldPanelBase::element(const Array<T>& array, int index) const {
    const auto it = array.find(index);
    return it == array.end() ? nullptr : it->second.data();
}

QLineEdit* FieldPanelBase::txtField(int index) const {
    return element(m_textBoxes, index);
}

ComboCtl* FieldPanelBase::lstField(int index) const {
    return element(m_listBoxes, index);
}

QPlainTextEdit* FieldPanelBase::txtMultilineField(int index) const {
    return element(m_multiLines, index);
}

QLabel* FieldPanelBase::txtFieldlbl(int index) const {
    return element(m_labels, index);
}

// Creates a control on the surface, which owns it, and records it under the index. An index in use
// raises error 360, and that includes 0, the template's. The new control is neither placed nor
// shown here; that is left to the caller.
template <typename T> T* FieldPanelBase::load(Array<T>& array, int index, const char* arrayName) {
    if (array.count(index))
        throw AppError(360, QStringLiteral("Object already loaded"),
                       QString::fromLatin1(arrayName));
    T* model = array.at(0);
    auto* control = new T(m_surface);
    control->setObjectName(QStringLiteral("%1(%2)").arg(QLatin1String(arrayName)).arg(index));
    control->resize(model->size());
    control->setFont(model->font());
    array[index] = control;
    return control;
}

QLineEdit* FieldPanelBase::loadTextBox(int index) {
    QLineEdit* box = load(m_textBoxes, index, "txtField");
    connect(box, &QLineEdit::textChanged, this,
            [this, box] { handle([&] { textBoxChanged(box); }); });
    watch(box);
    return box;
}

ComboCtl* FieldPanelBase::loadListBox(int index) {
    ComboCtl* combo = load(m_listBoxes, index, "lstField");
    connect(combo, &ComboCtl::IdChanged, this,
            [this, combo] { handle([&] { listBoxChanged(combo); }); });
    // The filter sits on the inner combo box because that is the widget taking the focus, not the
    // ComboCtl around it.
    watch(combo->Ocb());
    return combo;
}

QPlainTextEdit* FieldPanelBase::loadMultiLine(int index) {
    QPlainTextEdit* box = load(m_multiLines, index, "txtMultilineField");
    // Otherwise the Tab key would type a tab into the box and the tab order would end there.
    box->setTabChangesFocus(true);
    connect(box, &QPlainTextEdit::textChanged, this,
            [this, box] { handle([&] { textBoxChanged(box); }); });
    watch(box);
    return box;
}

QLabel* FieldPanelBase::loadLabel(int index) {
    QLabel* label = load(m_labels, index, "txtFieldlbl");
    // Set again because load does not copy widget attributes from the template.
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

// Counts the handlers now running, nested ones included. The count drops in a destructor, so a
// handler that throws does not leave it raised and every later unload deferred.
template <typename F> void FieldPanelBase::handle(F&& handler) {
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth(m_handling);
    handler();
}

void FieldPanelBase::watch(QWidget* editor) {
    editor->installEventFilter(this);
}

// Removes the controls of one array except the template at index 0, which later loads still need.
// The entries are erased at once, even where deletion is put off, so the same indexes can be
// loaded again straight away.
template <typename T> void FieldPanelBase::unloadAll(Array<T>& array) {
    for (auto it = array.begin(); it != array.end();) {
        if (it->first == 0) {
            ++it;
            continue;
        }
        if (T* control = it->second.data()) {
            // Unhooked first, so that the focus leaving it is not handled;
            // gone from the surface at once, deleted once its events are.
            for (QWidget* w : control->template findChildren<QWidget*>())
                w->removeEventFilter(this);
            control->removeEventFilter(this);
            control->disconnect(this);
            control->hide();
            // An editor whose own signal is being handled goes once that is over.
            if (m_handling > 0) {
                // Taken off the surface first, so that searches of the surface's children no
                // longer find a control that is still waiting for its deletion.
                control->setParent(nullptr);
                control->deleteLater();
            } else {
                delete control;
            }
        }
        it = array.erase(it);
    }
}

void FieldPanelBase::UnloadInputFields() {
    unloadAll(m_textBoxes);
    unloadAll(m_listBoxes);
    unloadAll(m_multiLines);
    unloadAll(m_labels);
}

// Takes twips; a negative height keeps the height the control has now.
void FieldPanelBase::place(QWidget* control, int left, int top, int width, int height) {
    const int h = height < 0 ? control->height() : ui::PixelsFromTwips(height);
    control->setGeometry(ui::PixelsFromTwips(left), ui::PixelsFromTwips(top),
                         ui::PixelsFromTwips(width), h);
}

void FieldPanelBase::alignLabel(QLabel* label, int32_t align) {
    label->setAlignment(horizontalAlignment(align) | Qt::AlignVCenter);
}

void FieldPanelBase::alignTextBox(QWidget* editor, int32_t align) {
    if (auto* box = qobject_cast<QLineEdit*>(editor))
        box->setAlignment(horizontalAlignment(align) | Qt::AlignVCenter);
    else if (auto* multi = qobject_cast<QPlainTextEdit*>(editor)) {
        QTextOption option = multi->document()->defaultTextOption();
        option.setAlignment(horizontalAlignment(align));
        multi->document()->setDefaultTextOption(option);
    }
}

// Puts the loaded editors in tab order by where they lie, so it has to run after they have been
// placed.
void FieldPanelBase::orderTabs() {
    std::vector<QWidget*> editors;
    for (const auto& [index, box] : m_textBoxes)
        if (index && box)
            editors.push_back(box);
    for (const auto& [index, combo] : m_listBoxes)
        if (index && combo)
            editors.push_back(combo);
    for (const auto& [index, box] : m_multiLines)
        if (index && box)
            editors.push_back(box);
    // Top to bottom, then left to right. Editors at the very same spot keep the order of
    // collection: text boxes, list boxes, multi-line boxes.
    std::stable_sort(editors.begin(), editors.end(), [](QWidget* a, QWidget* b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    // The editors take the panel's own place in its window's tab order. The
    // order is only set between widgets that take the focus, so the panel
    // takes it for the while.
    const Qt::FocusPolicy policy = focusPolicy();
    setFocusPolicy(Qt::TabFocus);
    QWidget* previous = this;
    for (QWidget* editor : editors) {
        // The inner combo box takes the focus, so it has to stand in the chain in place of its
        // ComboCtl.
        if (auto* combo = qobject_cast<ComboCtl*>(editor))
            editor = combo->Ocb();
        QWidget::setTabOrder(previous, editor);
        previous = editor;
    }
    setFocusPolicy(policy);
}

// Fits surface and bar to the panel's present size. With a panel 6630 twips wide and a margin of
// 270, the surface gets 6360 and the bar starts at 6370. A negative growth counts as 0, so the
// surface is never shorter than the panel.
void FieldPanelBase::layoutSurface() {
    const int panelHeight = static_cast<int>(ui::TwipsFromPixels(height()));
    const int panelWidth = static_cast<int>(ui::TwipsFromPixels(width()));
    // A hidden scroll bar leaves the surface the whole width.
    const int margin = m_scroll->isHidden() ? 0 : m_widthMargin;
    const int surfaceWidth = std::max(0, panelWidth - margin);
    m_surface->resize(ui::PixelsFromTwips(surfaceWidth),
                      ui::PixelsFromTwips(panelHeight + std::max(0, m_surfaceGrowth)));
    m_scroll->setGeometry(ui::PixelsFromTwips(surfaceWidth + kScrollBarGap), 0,
                          ui::PixelsFromTwips(kScrollBarWidth), height());
}

void FieldPanelBase::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutSurface();
}

// Serves both the surface and the watched editors. The focus events are only observed and still
// reach the widget; the wheel over the surface is consumed.
bool FieldPanelBase::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Wheel:
        // The wheel over the surface scrolls the rows.
        if (watched == m_surface) {
            QApplication::sendEvent(m_scroll, event);
            return true;
        }
        break;
    case QEvent::FocusIn:
        if (auto* w = qobject_cast<QWidget*>(watched))
            bringIntoView(w);
        break;
    case QEvent::FocusOut:
        // Only line edits and multi-line boxes are checked on leaving; other watched widgets are
        // just scrolled into view.
        if (auto* w = qobject_cast<QWidget*>(watched);
            qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w))
            editorLeft(w, static_cast<QFocusEvent*>(event)->reason());
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Decides whether the user may leave a box whose content whyNotValid objects to. The focus has
// already moved by now, so refusing means bringing it back later through refuseLeave.
void FieldPanelBase::editorLeft(QWidget* editor, Qt::FocusReason reason) {
    // The focus that a refusal takes back is no leave of its own.
    if (m_refusing)
        return;
    std::optional<QString> why;
    try {
        why = whyNotValid(editor);
    } catch (const AppError&) {
        // A check that fails itself does not hold the user in the box; the error is noted and the
        // move stands.
        noteSwallowed(lcCards);
        return;
    }
    if (!why)
        return;
    // Only a move to another control of the same window that checks is
    // refused: a window change, a pop-up or a Cancel button lets the user go.
    QWidget* next = QApplication::focusWidget();
    if (!next || next == editor || reason == Qt::ActiveWindowFocusReason ||
        reason == Qt::PopupFocusReason || next->window() != editor->window())
        return;
    // The parents count as well: a button inside a frame that does not cause validation lets the
    // user go. The window itself is not asked.
    for (QWidget* w = next; w && w != next->window(); w = w->parentWidget())
        if (!CausesValidation(w))
            return;
    // The box is shown once the focus change is over.
    m_refusing = true;
    // The guard turns null if the editor is deleted before the queued call runs, and Qt drops the
    // call if the panel goes first.
    QMetaObject::invokeMethod(
        this, [this, guard = QPointer<QWidget>(editor), text = *why] { refuseLeave(guard, text); },
        Qt::QueuedConnection);
}

// The flag is cleared by a destructor, so each early return ends the refusal too. It stays set
// until after setFocus, so the focus loss this causes in the other box is not checked in turn.
void FieldPanelBase::refuseLeave(QPointer<QWidget> editor, const QString& why) {
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_refusing};
    if (!editor || !editor->isVisible())
        return;
    int flags = vbOKOnly | vbExclamation;
    if (layoutDirection() == Qt::RightToLeft)
        flags |= vbMsgBoxRtlReading | vbMsgBoxRight;
    MsgBox(why, flags);
    // Asked again because the editor may have been deleted or hidden while the message was up.
    if (!editor || !editor->isVisible())
        return;
    // The box's end hands the keyboard to whichever window the system
    // picks: the box was about this one.
    editor->window()->activateWindow();
    editor->setFocus(Qt::OtherFocusReason);
    if (auto* box = qobject_cast<QLineEdit*>(editor.data()))
        box->selectAll();
}

// Scrolls by the fewest whole rows that show the focused editor, and does nothing if the bar has
// no range.
void FieldPanelBase::bringIntoView(QWidget* editor) {
    QWidget* row = editor;
    // Climbs to the direct child of the surface, since only its position is in surface
    // coordinates; an inner combo box leads to its ComboCtl. A widget outside the surface ends in
    // null.
    while (row && row->parentWidget() != m_surface)
        row = row->parentWidget();
    if (!row || m_scroll->maximum() <= 0)
        return;
    const int pitch = std::max(1, ui::PixelsFromTwips(m_rowPitch));
    const int visibleTop = -m_surface->y();
    const int visibleBottom = visibleTop + height();
    int value = m_scroll->value();
    // A row above the view becomes the top one; for a row below it the division rounds up. With a
    // pitch of 20 pixels, a panel 200 high and a row ending at 269, (269 - 200 + 20) / 20 gives 4:
    // the view then covers 80 to 279 and the row fits.
    if (row->y() < visibleTop)
        value = row->y() / pitch;
    else if (row->geometry().bottom() >= visibleBottom)
        value = (row->geometry().bottom() - height() + pitch) / pitch;
    value = std::clamp(value, m_scroll->minimum(), m_scroll->maximum());
    m_scroll->setValue(value);
    // The host may have moved the surface without the bar.
    setScrollPosition(value);
}
