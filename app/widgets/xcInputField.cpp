/*
 * Passes list loading and combo filling on to a value list that an installed factory makes on
 * first use. The field owns that list and keeps it, so later calls work on the same object.
 */
#include "xcInputField.h"

#include "platform/core/AppError.h"

#include <utility>

namespace {
xcInputField::ListFactory& factory_xcInputField() {
    static xcInputField::ListFactory current;
    return current;
}
} // namespace

xcInputField::ListFactory xcInputField::SetListFactory(ListFactory f) {
    return std::exchange(factory_xcInputField(), std::move(f));
}

xcInputField::ListObject& xcInputField::list() {
    if (!m_objList) {
        // Calling an empty std::function would throw bad_function_call, so a missing factory is
        // reported as an AppError first.
        if (!factory_xcInputField())
            throw AppError(429, QStringLiteral("ActiveX component can't create object"),
                           "xcInputField");
        m_objList = factory_xcInputField()();
    }
    return *m_objList;
}

void xcInputField::LoadList(const QString& listName) {
    ListObject& values = list();
    values.LoadList(m_sqlselect, KeyField, txtField);
    values.setName(listName);
}

void xcInputField::FillComboCtl(ComboCtl& combo, bool WithNew) {
    list().FillComboCtl(combo, WithNew);
}
