/*
 * Turns a report parameter's Value into the forms a statement needs and moves text and ids to and
 * from the parameter's control. FieldType decides how Value is checked, bound or written as a
 * literal, with textOf, dateOf, numberOf and readYesNo doing the reading for each of these.
 * ctl_type decides which control is expected: 1 a QLineEdit, 2 a ComboCtl. The two sides are
 * separate: setText and setId leave Value alone, so a caller has to carry the control's content
 * over itself.
 */
#include "clsSqlParam.h"

#include "ParamText.h"

#include "app/cards/FormatPattern.h"
#include "app/cards/clsList1.h"
#include "app/foundation/ValueConversions.h"
#include "app/widgets/ComboCtl.h"
#include "platform/ui/OleColor.h"

#include <QLineEdit>
#include <QLocale>

#include <cmath>

namespace {

QString textOf(const Variant& v) {
    return v.isEmptyOrNull() ? QString() : v.toString();
}

// A date value, or the date a text reads as.
bool dateOf(const Variant& v, QDateTime* out) {
    if (v.isDateValue()) {
        *out = v.toDateTime();
        return out->isValid();
    }
    return ParamText::readDate(textOf(v), out);
}

// A typed number is taken as it is; anything else is read from its text, where Null counts as
// empty text.
bool numberOf(const Variant& v, double* out) {
    if (v.isNumber()) {
        *out = v.toDouble();
        return true;
    }
    return ParamText::readNumber(textOf(v), out);
}

} // namespace

// Numbers are tried before words: 0 is no and any other number, such as 2, is yes. Failing that,
// "true" and "false" count in any letter case, with outer spaces ignored. Null leaves out
// untouched.
bool clsSqlParam::readYesNo(const Variant& value, bool* out) {
    if (value.isEmptyOrNull())
        return false;
    double d = 0;
    if (numberOf(value, &d)) {
        *out = d != 0;
        return true;
    }
    const QString t = textOf(value).trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("false")) {
        *out = t == QLatin1String("true");
        return true;
    }
    return false;
}

// MsgWhyNotValid is written on failure and not cleared on success, so it has meaning just after a
// false result. An unknown FieldType fails without setting it.
bool clsSqlParam::Validate() {
    auto fail = [this](const QString& why) {
        MsgWhyNotValid = why;
        return false;
    };
    const bool empty = Value.isEmptyOrNull();
    double d = 0;
    QDateTime dt;
    bool yes = false;
    switch (FieldType) {
    case typeText:
        // A max_length of 0 or less sets no limit. Null has length 0 and passes, whereas the other
        // types refuse it.
        if (max_length > 0 && textOf(Value).size() > max_length)
            return fail(QStringLiteral("The maximum length for this field is %1 characters")
                            .arg(max_length));
        return true;
    case typeWhole:
    case typeDecimal:
        if (empty || !numberOf(Value, &d))
            return fail(QStringLiteral("The value is not valid number"));
        return true;
    case typeDate:
        if (empty || !dateOf(Value, &dt))
            return fail(QStringLiteral("The value is not valid date"));
        return true;
    case typeYesNo:
        if (!readYesNo(Value, &yes))
            return fail(QStringLiteral("The value is not valid yes/no"));
        return true;
    default:
        return false;
    }
}

// Replaces each comma, so "3,5" becomes "3.5".
QString clsSqlParam::CommaToDot(const Variant& value) {
    if (value.isEmptyOrNull())
        return QString();
    return value.toString().replace(QLatin1Char(','), QLatin1Char('.'));
}

// The result is SQL text: a missing or unreadable value gives the word Null, not a Null variant.
// An Empty variant means that the type, or for a date the syntax, is not handled.
Variant clsSqlParam::SqlInsertValue() const {
    const QString null = QStringLiteral("Null");
    const bool has = HasValue(Value);
    double d = 0;
    QDateTime dt;
    bool yes = false;
    switch (FieldType) {
    case typeText:
        return has ? Variant(QLatin1Char('\'') + SqlEscapeText(textOf(Value)) + QLatin1Char('\''))
                   : Variant(null);
    case typeWhole:
        // The number is read as a check; the literal is the value's own text.
        return has && numberOf(Value, &d) ? Variant(textOf(Value)) : Variant(null);
    case typeDate: {
        if (syntax != syntaxFile && syntax != syntaxServer)
            return Variant();
        if (!has || !dateOf(Value, &dt))
            return Variant(null);
        // For syntaxFile, 5 March 2024 14:30:20 becomes #03/05/2024 14:30#; the seconds are
        // dropped, while BindValue passes the date on whole.
        const QString quote = syntax == syntaxFile ? QStringLiteral("#") : QStringLiteral("'");
        return Variant(quote + dt.toString(QStringLiteral("MM/dd/yyyy HH:mm")) + quote);
    }
    case typeYesNo:
        if (!readYesNo(Value, &yes))
            return Variant(null);
        return Variant(yes ? QStringLiteral("True") : QStringLiteral("False"));
    case typeDecimal: {
        if (!has || !numberOf(Value, &d))
            return Variant(null);
        // The literal keeps single precision: seven significant digits.
        double n = 0;
        // Read again with dots for commas, as numberOf accepted the original text; a form that no
        // longer reads becomes 0.
        if (!ParamText::readNumber(CommaToDot(Value), &n))
            n = 0;
        // For example, 1234567.89 becomes 1234567.875 as a float and is written as 1234568.
        const float f = static_cast<float>(n);
        return Variant(QString::number(static_cast<double>(f), 'g', 7));
    }
    default:
        return Variant();
    }
}

// Supplies the value for a '?' marker in SqlTemplate::Apply. A value that does not read as its
// type is bound as Null without an error, so Validate has to run first if the user should hear of
// it.
Variant clsSqlParam::BindValue() const {
    if (!HasValue(Value))
        return Variant::null();
    double d = 0;
    QDateTime dt;
    bool yes = false;
    switch (FieldType) {
    case typeText:
        return Variant(textOf(Value));
    case typeWhole:
        if (!numberOf(Value, &d))
            return Variant::null();
        // Below this limit a double holds whole numbers exactly, so the cast loses nothing and
        // cannot overflow: 3.0 binds as the integer 3, while 2.5 stays a double.
        if (d == std::floor(d) && std::fabs(d) < 9.0e15)
            return Variant(static_cast<int64_t>(d));
        return Variant(d);
    case typeDecimal:
        return numberOf(Value, &d) ? Variant(d) : Variant::null();
    case typeDate:
        return dateOf(Value, &dt) ? Variant(dt) : Variant::null();
    case typeYesNo:
        return readYesNo(Value, &yes) ? Variant(yes) : Variant::null();
    default:
        // An unknown type is bound as text here, whereas SqlInsertValue gives Empty for it.
        return Variant(textOf(Value));
    }
}

// Not escaped: SqlTemplate doubles the quotes to suit the text the value goes into.
QString clsSqlParam::LiteralText() const {
    return textOf(Value);
}

void clsSqlParam::LoadList(const QString& listName) {
    // The list object is made on first use and then reused, so a reload fills the same object.
    if (!objList)
        objList = std::make_shared<clsList1>();
    objList->LoadList(sqlselect, key_field, val_field);
    objList->Name = listName;
}

void clsSqlParam::FillComboCtl(ComboCtl& cbCtl, bool WithNew) {
    if (!objList)
        objList = std::make_shared<clsList1>();
    objList->FillComboCtl(cbCtl, WithNew);
}

QString clsSqlParam::Text() const {
    if (!Ctl)
        return QString();
    // ctl_type and the control's actual class must agree; a mismatch reads as empty text.
    if (ctl_type == 1)
        if (auto* box = qobject_cast<QLineEdit*>(Ctl.data()))
            return box->text();
    if (ctl_type == 2)
        if (auto* combo = qobject_cast<ComboCtl*>(Ctl.data()))
            return textOf(combo->ListValue());
    return QString();
}

void clsSqlParam::setText(const QString& text) {
    if (!Ctl)
        return;
    // With a format_str the control receives the formatted text, so a text box read back through
    // Text() gives that form and not the one passed in.
    QString shown = text;
    if (!textOf(format_str).isEmpty())
        shown = FormatPattern(Variant(text), textOf(format_str));
    if (ctl_type == 1) {
        if (auto* box = qobject_cast<QLineEdit*>(Ctl.data()))
            box->setText(shown);
    } else if (ctl_type == 2) {
        if (auto* combo = qobject_cast<ComboCtl*>(Ctl.data()))
            combo->setListValue(Variant(shown));
    }
}

// Empty for a text box, a missing control or one that is not a ComboCtl.
Variant clsSqlParam::Id() const {
    if (ctl_type != 2 || !Ctl)
        return Variant();
    auto* combo = qobject_cast<ComboCtl*>(Ctl.data());
    return combo ? combo->Id() : Variant();
}

void clsSqlParam::setId(const Variant& id) {
    if (ctl_type != 2 || !Ctl)
        return;
    if (auto* combo = qobject_cast<ComboCtl*>(Ctl.data()))
        combo->setId(id);
}

namespace {

// Null for a combo or a missing control, which makes the colour and tooltip setters below do
// nothing there.
QLineEdit* textBoxOf(const clsSqlParam& p) {
    return p.ctl_type == 1 && p.Ctl ? qobject_cast<QLineEdit*>(p.Ctl.data()) : nullptr;
}

void setColor(QLineEdit* box, QPalette::ColorRole role, uint32_t color) {
    if (!box)
        return;
    // Changes one role in a copy of the box's palette, so its other colours survive.
    QPalette pal = box->palette();
    pal.setColor(role, ui::TranslateColor(color));
    box->setPalette(pal);
}

} // namespace

void clsSqlParam::setTextColor(uint32_t color) {
    setColor(textBoxOf(*this), QPalette::Text, color);
}

void clsSqlParam::setBkgColor(uint32_t color) {
    setColor(textBoxOf(*this), QPalette::Base, color);
}

void clsSqlParam::setToolTipText(const QString& text) {
    if (QLineEdit* box = textBoxOf(*this))
        box->setToolTip(text);
}
