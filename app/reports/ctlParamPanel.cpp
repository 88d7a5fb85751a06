/*
 * Builds a label for each parameter and an editor for the text and list kinds, and writes what the
 * user enters back into Value. Editor and parameter are linked by name: the setUp methods store it
 * as the editor's data field, and the change handlers look the parameter up by it. LoadParamPanel
 * places editors at stored rectangles, LoadFieldPanel in scrolling rows; both unload the previous
 * editors first and fill list boxes through the list buffer. Separately, DrawWarpSurface computes
 * gradient colours, renderWarp draws them into a pixmap and eventFilter paints that pixmap on the
 * surface.
 */
#include "ctlParamPanel.h"

#include "app/cards/clsList1.h"
#include "app/foundation/ValueConversions.h"
#include "app/widgets/ComboCtl.h"
#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

Q_DECLARE_LOGGING_CATEGORY(lcReports)

namespace {

// The panel's design size and the room its scroll bar takes (twips).
constexpr int kDesignWidth = 6720;
constexpr int kDesignHeight = 5580;
constexpr int kScrollBarRoom = 350;
// Fewer parameters than this fit in the grid without scrolling.
constexpr int kRowsShown = 8;
// The gradient: bands of two lines, lines this far apart (twips).
constexpr int kWarpBands = 20;
// Twenty bands of two lines put the last line at 39 * 14 = 546 twips from the top.
constexpr int kWarpLineStep = 14;
// Band i is 4 * i below the base colour, so a channel of 200 runs from 196 in the first band to
// 120 in the twentieth.
constexpr int kWarpColourStep = 4;

// A parameter without a name reads as an empty text, so two of them count as duplicates in
// AddParameter.
QString nameOf(const clsSqlParam& p) {
    return p.param_name.isEmptyOrNull() ? QString() : p.param_name.toString();
}

QString valueText(const Variant& v) {
    return v.isEmptyOrNull() ? QString() : v.toString();
}

// Dark base colours would run below zero, and QColor takes 0 to 255 per channel: 30 less 4 * 10 is
// -10 and becomes 0.
int channel(int32_t value) {
    return std::clamp(value, 0, 255);
}

} // namespace

ctlParamPanel::ctlParamPanel(QWidget* parent)
    : FieldPanelBase(parent, kDesignWidth, kDesignHeight, kScrollBarRoom) {
    setObjectName(QStringLiteral("ctlParamPanel"));
}

// Creating the collection on first read lets the loops below dereference the result directly, even
// after setParameterCollection was given a null pointer.
std::shared_ptr<ctlParamPanel::ParamCollection> ctlParamPanel::ParameterCollection() {
    if (!m_params)
        m_params = std::make_shared<ParamCollection>();
    return m_params;
}

void ctlParamPanel::setParameterCollection(std::shared_ptr<ParamCollection> params) {
    m_params = std::move(params);
}

// Letter case counts here, unlike in the duplicate check of AddParameter: a parameter added as
// City is not found as city.
std::shared_ptr<clsSqlParam> ctlParamPanel::paramNamed(const QString& name) const {
    if (!m_params)
        return nullptr;
    for (const auto& p : *m_params)
        if (p && nameOf(*p) == name)
            return p;
    return nullptr;
}

std::shared_ptr<clsSqlParam> ctlParamPanel::sqlParamObject(const QString& name) {
    try {
        return paramNamed(name);
    } catch (const AppError& e) {
        MsgBox(e.Description());
        return nullptr;
    }
}

Variant ctlParamPanel::sqlParamValue(const QString& name) {
    try {
        const auto p = paramNamed(name);
        return p ? p->Value : Variant();
    } catch (const AppError& e) {
        MsgBox(e.Description());
        return Variant();
    }
}

void ctlParamPanel::showValue(clsSqlParam& p, const Variant& value) {
    if (p.ctl_type == 1)
        p.setText(valueText(value));
    else if (p.ctl_type == 2)
        p.setId(value);
}

void ctlParamPanel::setSqlParamValue(const QString& name, const Variant& value) {
    try {
        const auto p = paramNamed(name);
        if (!p)
            return;
        // Stored before the editor is touched, so an error while showing the value still leaves
        // the new value in the parameter.
        p->Value = value;
        if (p->ctl_type == 1) {
            p->setText(valueText(value));
        } else if (p->ctl_type == 2) {
            // The list's keys are texts; numeric kinds look them up by number.
            const double n = value.isNumeric() ? value.toDouble() : 0;
            // A whole number 7 looks up the key "7". For yes/no the sign is dropped, so a true
            // value held as -1 finds the key "1"; Value itself keeps -1. In both kinds a value
            // that is not numeric looks up "0".
            switch (p->FieldType) {
            case clsSqlParam::typeWhole:
                p->setId(Variant(QString::number(n, 'g', 15)));
                break;
            case clsSqlParam::typeYesNo:
                p->setId(Variant(QString::number(std::fabs(n), 'g', 15)));
                break;
            default:
                p->setId(Variant(valueText(value)));
                break;
            }
        }
    } catch (const AppError& e) {
        MsgBox(e.Description());
    }
}

void ctlParamPanel::ClearParamValues() {
    for (const auto& p : *ParameterCollection()) {
        if (!p)
            continue;
        p->Value = IsBlankString(p->Default) ? Variant::null() : p->Default;
        showValue(*p, p->Value);
    }
}

void ctlParamPanel::ClearParamCollection() {
    // A fresh collection instead of emptying the old one: whoever still holds the old pointer
    // keeps its parameters. Editors already on the panel stay until UnloadInputFields.
    m_params = std::make_shared<ParamCollection>();
}

void ctlParamPanel::AddParameter(const std::shared_ptr<clsSqlParam>& param) {
    if (!param)
        return;
    const QString name = nameOf(*param);
    for (const auto& p : *ParameterCollection())
        if (p && nameOf(*p).compare(name, Qt::CaseInsensitive) == 0)
            throw AppError(457,
                           QStringLiteral("This key is already associated with an element of "
                                          "this collection"),
                           QStringLiteral("ctlParamPanel"));
    // Reached only when no entry has the name, so a refused parameter leaves the collection as it
    // was.
    ParameterCollection()->push_back(param);
}

void ctlParamPanel::setUpTextBox(QLineEdit* box, clsSqlParam& p) {
    // The name goes on the box before its text, so that a change reported for the box can be
    // matched to its parameter.
    setDataField(box, nameOf(p));
    SetCausesValidation(box, true);
    box->setEnabled(true);
    box->setReadOnly(false);
    box->setVisible(true);
    // Ctl is a QPointer: it turns null by itself when the box is destroyed, so the parameter may
    // outlive its editor.
    p.Ctl = box;
    box->setText(valueText(p.Value));
}

void ctlParamPanel::setUpListBox(ComboCtl* combo, clsSqlParam& p) {
    combo->setDataField(nameOf(p));
    SetCausesValidation(combo, true);
    combo->setEnabled(true);
    combo->setLocked(QStringLiteral("False"));
    combo->setVisible(true);
    // The rows must be in the list before setId below can select one of them.
    FillListBox(p, *combo);
    p.Ctl = combo;
    // A value that is not numeric selects no key.
    combo->setId(p.Value.isNumeric() ? p.Value : Variant::null());
}

void ctlParamPanel::LoadParamPanel() {
    // Declared outside the try so that the message can name the parameter at which the building
    // stopped.
    QString current;
    try {
        UnloadInputFields();
        VScroll1()->hide();
        layoutSurface();
        for (const auto& p : *ParameterCollection()) {
            if (!p)
                continue;
            current = nameOf(*p);
            if (p->ctl_type == 1) {
                // The number of boxes so far is the index of the next one; text boxes, list boxes
                // and labels are counted separately.
                QLineEdit* box = loadTextBox(txtFieldCount());
                place(box, p->Left, p->Top, p->Width, p->height);
                box->setLayoutDirection(p->rtl ? Qt::RightToLeft : Qt::LeftToRight);
                alignTextBox(box, p->text_align);
                setUpTextBox(box, *p);
            } else if (p->ctl_type == 2) {
                ComboCtl* combo = loadListBox(lstFieldCount());
                place(combo, p->Left, p->Top, p->Width, p->height);
                setUpListBox(combo, *p);
            }
            QLabel* label = loadLabel(txtFieldlblCount());
            place(label, p->LabelLeft, p->LabelTop, p->LabelWidth, p->LabelHeight);
            label->setText(p->LabelText);
            alignLabel(label, LabelsTextAlign());
            label->setLayoutDirection(Qt::RightToLeft);
            label->setVisible(true);
        }
        orderTabs();
    } catch (const AppError& e) {
        MsgBox(QStringLiteral("Function.LoadParamPanel:  param: ") + current + QLatin1Char('\n') +
               e.Description());
    }
}

void ctlParamPanel::LoadFieldPanel() {
    UnloadInputFields();
    // The reference is kept alive by m_params alone, since the returned pointer is gone after this
    // line. The collection must not be replaced while the loop below runs.
    const auto& params = *ParameterCollection();
    const int count = static_cast<int>(params.size());
    setSurfaceGrowth(count * RowPitch());
    setMinScroll(0);
    // One scroll step per parameter beyond the eight that fit: 10 parameters give a maximum of 2,
    // while 8 or fewer give 0.
    setMaxScroll(static_cast<int16_t>(count < kRowsShown ? 0 : count - kRowsShown));
    for (int i = 1; i <= count; ++i) {
        const auto& p = params[static_cast<size_t>(i - 1)];
        if (!p)
            continue;
        // The place follows from the index, so a null entry leaves its row blank. With a gap of 60
        // and a height of 300, the first three rows start at 100, 460 and 820.
        const int top = (RowGap() + RowHeight()) * (i - 1) + 100;
        if (p->ctl_type == 1) {
            QLineEdit* box = loadTextBox(i);
            place(box, InputFieldsLeft(), top, InputFieldsWidth());
            setUpTextBox(box, *p);
        } else if (p->ctl_type == 2) {
            ComboCtl* combo = loadListBox(i);
            place(combo, InputFieldsLeft(), top, InputFieldsWidth());
            setUpListBox(combo, *p);
        }
        QLabel* label = loadLabel(i);
        place(label, LabelsLeft(), top, LabelsWidth());
        label->setText(p->LabelText);
        alignLabel(label, LabelsTextAlign());
        label->setVisible(true);
    }
    orderTabs();
}

void ctlParamPanel::FillListBox(clsSqlParam& p, ComboCtl& combo) {
    if (p.sqlselect.isEmpty())
        return;
    std::shared_ptr<clsList1> buffered;
    try {
        // The buffer is asked by parameter name. A hit replaces the parameter's own list; a miss
        // runs the query and buffers the result for the next editor of that name.
        buffered = bufferedList(nameOf(p));
        if (buffered) {
            p.objList = buffered;
        } else {
            p.LoadList(nameOf(p));
            bufferList(p.objList);
        }
        p.FillComboCtl(combo, false);
    } catch (const AppError& e) {
        // The error ends here, so a list that fails to load leaves its box without rows while the
        // other parameters are still built.
        QString text = e.Description() + QLatin1Char('\n');
        if (buffered)
            text += QStringLiteral("loading list ") + buffered->Name;
        MsgBox(text);
    }
}

void ctlParamPanel::textBoxChanged(QWidget* editor) {
    auto* box = qobject_cast<QLineEdit*>(editor);
    if (!box)
        return;
    const QString name = DataFieldOf(box);
    // Emptied text becomes Null, which counts as no value, and not an empty text.
    const Variant value = box->text().isEmpty() ? Variant::null() : Variant(box->text());
    for (const auto& p : *ParameterCollection())
        if (p && nameOf(*p) == name)
            p->Value = value;
    emit AfterChange();
}

void ctlParamPanel::listBoxChanged(ComboCtl* editor) {
    if (const auto p = paramNamed(editor->DataField()))
        p->Value = editor->Id();
    emit AfterChange();
}

std::optional<QString> ctlParamPanel::whyNotValid(QWidget* editor) {
    const auto p = paramNamed(DataFieldOf(editor));
    if (!p)
        return std::nullopt;
    // Cleared first so that a reason from an earlier check cannot be shown again. A passing check
    // then sets an empty tip, which removes the old one.
    p->MsgWhyNotValid.clear();
    // An empty editor is no value at all: nothing to explain.
    const bool ok = !HasValue(p->Value) || p->Validate();
    editor->setToolTip(ok ? QString() : p->MsgWhyNotValid);
    return std::nullopt;
}

void ctlParamPanel::DrawWarpSurface(int32_t red, int32_t green, int32_t blue) {
    m_warpBands.clear();
    for (int i = 1; i <= kWarpBands; ++i)
        m_warpBands.emplace_back(channel(red - kWarpColourStep * i),
                                 channel(green - kWarpColourStep * i),
                                 channel(blue - kWarpColourStep * i));
    renderWarp();
    frameFieldPanel()->update();
}

void ctlParamPanel::renderWarp() {
    QWidget* surface = frameFieldPanel();
    const int lines = kWarpBands * 2;
    // One pixel more than the offset of the last line, so that this line still falls inside the
    // picture.
    const int height = ui::PixelsFromTwips((lines - 1) * kWarpLineStep) + 1;
    // A surface without width still gets one pixel, because a painter cannot work on an empty
    // pixmap.
    m_warp = QPixmap(std::max(1, surface->width()), height);
    m_warp.fill(Qt::transparent);
    QPainter painter(&m_warp);
    for (int line = 0; line < lines; ++line) {
        const int y = ui::PixelsFromTwips(line * kWarpLineStep);
        painter.setPen(m_warpBands[static_cast<size_t>(line / 2)]);
        painter.drawLine(0, y, m_warp.width() - 1, y);
    }
}

bool ctlParamPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == frameFieldPanel() && event->type() == QEvent::Paint && !m_warpBands.empty()) {
        // A wider surface gets a wider picture; otherwise the one painted.
        if (m_warp.width() < frameFieldPanel()->width())
            renderWarp();
        // This painter ends with the block, before the event goes on: a widget takes one active
        // painter at a time, and what is painted later lies over the gradient.
        QPainter painter(frameFieldPanel());
        painter.drawPixmap(0, 0, m_warp);
    }
    return FieldPanelBase::eventFilter(watched, event);
}

void ctlParamPanel::PrintOutParams() const {
    if (!m_params)
        return;
    for (const auto& p : *m_params)
        if (p)
            qCDebug(lcReports) << "parameter" << nameOf(*p) << "type" << p->FieldType << "value"
                               << valueText(p->Value);
}
