/*
 * Works on a combo box set through SetObject, treating each entry's item data as a whole-number id
 * and its text as the name. Access to the box goes through box(), which throws error 91 while none
 * is set. The selection is left alone when an id or text finds no entry.
 */
#include "C_ComboBox.h"

#include "app/foundation/ValueConversions.h"
#include "platform/core/AppError.h"

void C_ComboBox::SetObject(QComboBox* Ocb) {
    m_box = Ocb;
}

QComboBox& C_ComboBox::box() const {
    if (!m_box)
        throw AppError(91, QStringLiteral("Object variable or With block variable not set"),
                       QStringLiteral("C_ComboBox"));
    return *m_box;
}

bool C_ComboBox::hasId(int index, const Variant& id) const {
    // Ids are whole numbers; a text that reads as none matches no entry.
    if (!id.isNumeric())
        return false;
    // Compared as doubles, so 5.5 does not match entry 5; an entry without data reads as 0 and
    // matches id 0.
    return static_cast<double>(box().itemData(index).toLongLong()) == id.toDouble();
}

Variant C_ComboBox::Id() const {
    const int index = box().currentIndex();
    if (index < 0)
        return Variant();
    return Variant(static_cast<int32_t>(box().itemData(index).toLongLong()));
}

void C_ComboBox::setId(const Variant& IDToSet) {
    if (!HasValue(IDToSet))
        return;
    // With duplicate ids the last entry is selected, whereas GetNameByID answers with the first.
    int last = -1;
    for (int i = 0; i < box().count(); ++i)
        if (hasId(i, IDToSet))
            last = i;
    if (last >= 0)
        box().setCurrentIndex(last);
}

Variant C_ComboBox::Value() const {
    const int index = box().currentIndex();
    return index < 0 ? Variant() : Variant(box().itemText(index));
}

int C_ComboBox::GetIndex() const {
    const QString text = box().currentText();
    for (int i = box().count() - 1; i >= 0; --i)
        if (box().itemText(i) == text)
            return i;
    return -1;
}

void C_ComboBox::SetIndex() {
    const int index = GetIndex();
    if (index >= 0)
        box().setCurrentIndex(index);
}

Variant C_ComboBox::GetNameByID(const Variant& id) const {
    for (int i = 0; i < box().count(); ++i)
        if (hasId(i, id))
            return Variant(box().itemText(i));
    return Variant();
}
