/*
 * Holds font properties whose setters all pass through change, which stores a new value and then
 * reports it by name.
 */
#include "StdFont.h"

StdFont::StdFont(QObject* parent) : QObject(parent) {}

template <typename T> void StdFont::change(T& field, const T& value, const char* name) {
    if (field == value)
        return;
    // Stored before the signal, so a slot that reads the font back sees the new value.
    field = value;
    emit FontChanged(QString::fromLatin1(name));
}

void StdFont::SetName(const QString& v) {
    change(m_name, v, "Name");
}
void StdFont::SetSize(double v) {
    change(m_size, v, "Size");
}
void StdFont::SetBold(bool v) {
    // A weight of 900 drops to 700 here and is reported as Bold, not as Weight.
    change(m_weight, v ? kBoldWeight : kNormalWeight, "Bold");
}
void StdFont::SetItalic(bool v) {
    change(m_italic, v, "Italic");
}
void StdFont::SetUnderline(bool v) {
    change(m_underline, v, "Underline");
}
void StdFont::SetStrikethrough(bool v) {
    change(m_strikethrough, v, "Strikethrough");
}
void StdFont::SetWeight(int v) {
    change(m_weight, v, "Weight");
}
void StdFont::SetCharset(int v) {
    change(m_charset, v, "Charset");
}
