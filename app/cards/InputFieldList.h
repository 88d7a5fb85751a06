#pragma once

#include "clsList1.h"

#include "app/widgets/xcInputField.h"

#include <memory>

// The value list of an input binder: a clsList1 behind the binder's
// interface.
class InputFieldList : public xcInputField::ListObject {
public:
    InputFieldList() : m_list(std::make_shared<clsList1>()) {}

    void LoadList(const QString& sql, const QString& keyField, const QString& textField) override {
        m_list->LoadList(sql, keyField, textField);
    }
    void setName(const QString& name) override { m_list->Name = name; }
    void FillComboCtl(ComboCtl& combo, bool WithNew) override {
        m_list->FillComboCtl(combo, WithNew);
    }
    const std::shared_ptr<clsList1>& list() const { return m_list; }

private:
    std::shared_ptr<clsList1> m_list;
};

// From now on every input binder keeps its values in a clsList1.
void InstallInputFieldLists();
