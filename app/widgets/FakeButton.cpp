/*
 * Wraps a check box in a widget that paints and reacts as a push button. A click on the box
 * reaches pressed(), which turns a checked state into the grayed one and then raises Click; an
 * access key raises Click directly and leaves the state alone. Caption, picture and font live in
 * the inner box, while the two colours are also kept here and pushed into its palette. Loading and
 * saving share one table of font values and take the same defaults, from the object's name and the
 * parent widget, so the two must change together.
 */
#include "FakeButton.h"

#include "platform/core/PropertyBag.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QSignalBlocker>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <cmath>

// The inner check box: drawn as a push button (pressed only while the mouse
// button is held), clicked anywhere on its face, and its access key raises
// Click without a change of state.
class FakeButton::Check : public QCheckBox {
public:
    explicit Check(FakeButton* owner) : QCheckBox(owner), m_owner(owner) {
        setObjectName(QStringLiteral("chk"));
        setTristate(true);
        setAutoFillBackground(true);
    }

protected:
    // Unchecked becomes checked; checked and grayed become unchecked.
    void nextCheckState() override {
        // With pressed() this makes clicks alternate: unchecked goes to checked and is then made
        // grayed, so Value() gives 2; the next click goes from grayed to unchecked, and Value()
        // gives 0.
        setCheckState(checkState() == Qt::Unchecked ? Qt::Checked : Qt::Unchecked);
    }

    // A check box's own hit test leaves out the parts of its area beside the indicator and label,
    // which here are painted as button face.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

    // The base class would answer its shortcut with a click, which changes the state. Taking the
    // event here and returning true keeps it from getting that far.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::Shortcut) {
            m_owner->AccessKeyPress();
            return true;
        }
        return QCheckBox::event(e);
    }

    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionButton option;
        option.initFrom(this);
        option.text = text();
        option.icon = icon();
        option.iconSize = iconSize();
        // The check state is left out of the option, so a grayed box is painted just like an
        // unchecked one.
        option.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
        painter.drawControl(QStyle::CE_PushButton, option);
    }

private:
    FakeButton* m_owner;
};

FakeButton::FakeButton(QWidget* parent)
    : QWidget(parent), m_chk(new Check(this)), m_backColor(ui::kSysButtonFace),
      m_foreColor(ui::kSysButtonText) {
    m_chk->setText(QStringLiteral("Caption goes here..."));
    setFocusProxy(m_chk);
    connect(m_chk, &QCheckBox::clicked, this, &FakeButton::pressed);
    applyColours();
}

void FakeButton::pressed() {
    // The box reported its click; it must not stay checked. The control's
    // own change is no event of its own.
    if (m_chk->checkState() == Qt::Checked) {
        const QSignalBlocker quiet(m_chk);
        m_chk->setCheckState(Qt::PartiallyChecked);
    }
    // Raised after the state has settled, so a handler that reads Value() finds 0 or 2 here, not a
    // passing 1.
    emit Click();
}

void FakeButton::AccessKeyPress() {
    emit Click();
}

int FakeButton::Value() const {
    switch (m_chk->checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

QString FakeButton::Caption() const {
    return m_chk->text();
}

void FakeButton::SetCaption(const QString& caption) {
    m_chk->setText(caption);
}

void FakeButton::SetBackColor(ui::OleColor color) {
    m_backColor = color;
    applyColours();
}

void FakeButton::SetForeColor(ui::OleColor color) {
    m_foreColor = color;
    applyColours();
}

void FakeButton::applyColours() {
    // Starts from the box's present palette so that the other roles stay. Each colour goes to two
    // roles: the Window ones for the filled background and plain text, the Button ones for the
    // face and label.
    QPalette p = m_chk->palette();
    const QColor back = ui::TranslateColor(m_backColor);
    const QColor fore = ui::TranslateColor(m_foreColor);
    p.setColor(QPalette::Button, back);
    p.setColor(QPalette::Window, back);
    p.setColor(QPalette::ButtonText, fore);
    p.setColor(QPalette::WindowText, fore);
    m_chk->setPalette(p);
}

QIcon FakeButton::Picture() const {
    return m_chk->icon();
}

void FakeButton::SetPicture(const QIcon& picture) {
    m_chk->setIcon(picture);
}

QFont FakeButton::Font() const {
    return m_chk->font();
}

void FakeButton::SetFont(const QFont& font) {
    // Only the copied attributes change; the rest of the box's font stays. The weight has to
    // follow bold: a font of weight 600 counts as bold, setBold makes that 700, and setWeight
    // brings back 600.
    QFont f = m_chk->font();
    f.setBold(font.bold());
    f.setItalic(font.italic());
    f.setFamily(font.family());
    f.setPointSizeF(font.pointSizeF());
    f.setStrikeOut(font.strikeOut());
    f.setUnderline(font.underline());
    f.setWeight(font.weight());
    m_chk->setFont(f);
}

void FakeButton::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No layout manages the box, so it has to be placed again at each resize.
    m_chk->setGeometry(contentsRect());
}

// A control without a parent takes the application's palette instead.
ui::OleColor FakeButton::hostForeColor() const {
    const QWidget* host = parentWidget();
    const QPalette p = host ? host->palette() : QApplication::palette();
    return ui::OleColorFromQColor(p.color(QPalette::WindowText));
}

ui::OleColor FakeButton::hostBackColor() const {
    const QWidget* host = parentWidget();
    const QPalette p = host ? host->palette() : QApplication::palette();
    return ui::OleColorFromQColor(p.color(QPalette::Window));
}

QFont FakeButton::hostFont() const {
    const QWidget* host = parentWidget();
    return host ? host->font() : QApplication::font();
}

void FakeButton::InitProperties() {
    SetCaption(objectName());
}

namespace {

// The font's stored values, applied one by one in this order.
struct FontKey {
    // The charset travels beside the font because QFont has no field for it; the other entries
    // ignore it.
    const char* key;
    QVariant (*read)(const QFont&, int16_t charset);
    void (*write)(QFont&, int16_t& charset, const QVariant&);
};

// Rounds to four decimals, so that 9.00004 and 9 become the same stored size.
double fixedSize(double points) {
    return std::round(points * 10000.0) / 10000.0;
}

// Font.Weight must stay after Font.bold, since setBold sets a weight of its own and would replace
// the stored one.
const FontKey kFontKeys[] = {
    {"Font.bold", [](const QFont& f, int16_t) { return QVariant(f.bold()); },
     [](QFont& f, int16_t&, const QVariant& v) { f.setBold(v.toBool()); }},
    {"Font.Charset", [](const QFont&, int16_t c) { return QVariant(c); },
     [](QFont&, int16_t& c, const QVariant& v) { c = static_cast<int16_t>(v.toInt()); }},
    {"Font.Italic", [](const QFont& f, int16_t) { return QVariant(f.italic()); },
     [](QFont& f, int16_t&, const QVariant& v) { f.setItalic(v.toBool()); }},
    {"Font.Name", [](const QFont& f, int16_t) { return QVariant(f.family()); },
     [](QFont& f, int16_t&, const QVariant& v) { f.setFamily(v.toString()); }},
    {"Font.size", [](const QFont& f, int16_t) { return QVariant(fixedSize(f.pointSizeF())); },
     [](QFont& f, int16_t&, const QVariant& v) {
         const double size = fixedSize(v.toDouble());
         // Text that is no number reads as 0, and a host font sized in pixels reports -1 points;
         // either way the font keeps the size it had.
         if (size > 0)
             f.setPointSizeF(size);
     }},
    {"Font.Strikethrough", [](const QFont& f, int16_t) { return QVariant(f.strikeOut()); },
     [](QFont& f, int16_t&, const QVariant& v) { f.setStrikeOut(v.toBool()); }},
    {"Font.Underline", [](const QFont& f, int16_t) { return QVariant(f.underline()); },
     [](QFont& f, int16_t&, const QVariant& v) { f.setUnderline(v.toBool()); }},
    {"Font.Weight",
     [](const QFont& f, int16_t) { return QVariant(static_cast<int16_t>(f.weight())); },
     [](QFont& f, int16_t&, const QVariant& v) {
         // A value that is no number reads as 0 and is passed over, which leaves the weight that
         // Font.bold gave.
         const int weight = v.toInt();
         if (weight >= 1 && weight <= 1000)
             f.setWeight(static_cast<QFont::Weight>(weight));
     }},
};

} // namespace

void FakeButton::ReadProperties(const PropertyBag& bag) {
    SetCaption(bag.ReadProperty(QStringLiteral("Caption"), objectName()).toString());
    SetForeColor(static_cast<ui::OleColor>(
        bag.ReadProperty(QStringLiteral("ForeColor"), qint64(hostForeColor())).toLongLong()));
    SetBackColor(static_cast<ui::OleColor>(
        bag.ReadProperty(QStringLiteral("BackColor"), qint64(hostBackColor())).toLongLong()));
    const QFont host = hostFont();
    QFont font = m_chk->font();
    int16_t charset = 0;
    for (const auto& k : kFontKeys) {
        const QString key = QString::fromLatin1(k.key);
        // The default comes from the same table entry, read from the host's font with charset 0,
        // so a missing key puts the host's value over the box's own.
        k.write(font, charset, bag.ReadProperty(key, k.read(host, 0)));
    }
    m_chk->setFont(font);
    m_charset = charset;
    SetPicture(bag.ReadProperty(QStringLiteral("Picture")).value<QIcon>());
}

void FakeButton::WriteProperties(PropertyBag& bag) const {
    bag.WriteProperty(QStringLiteral("Caption"), Caption(), objectName());
    bag.WriteProperty(QStringLiteral("ForeColor"), qint64(m_foreColor), qint64(hostForeColor()));
    bag.WriteProperty(QStringLiteral("BackColor"), qint64(m_backColor), qint64(hostBackColor()));
    const QFont host = hostFont();
    const QFont font = m_chk->font();
    // Values and defaults go through the same read functions as in ReadProperties(), so both sides
    // are rounded and typed alike.
    for (const auto& k : kFontKeys)
        bag.WriteProperty(QString::fromLatin1(k.key), k.read(font, m_charset), k.read(host, 0));
    // A null icon is handed over as an invalid QVariant, which value<QIcon>() turns back into a
    // null icon on loading.
    const QIcon picture = Picture();
    bag.WriteProperty(QStringLiteral("Picture"),
                      picture.isNull() ? QVariant() : QVariant::fromValue(picture));
}
