#pragma once

#include <QString>

#include <functional>
#include <memory>

class ComboCtl;

// Binds an input to a value list loaded from an SQL text.
class xcInputField {
public:
    // What the binder asks of its value list.
    class ListObject {
    public:
        virtual ~ListObject() = default;
        virtual void LoadList(const QString& sql, const QString& keyField,
                              const QString& textField) = 0;
        virtual void setName(const QString& name) = 0;
        virtual void FillComboCtl(ComboCtl& combo, bool WithNew) = 0;
    };
    using ListFactory = std::function<std::unique_ptr<ListObject>()>;

    // The value-list subsystem installs its maker; returns the one replaced.
    static ListFactory SetListFactory(ListFactory factory);

    QString sqlselect() const { return m_sqlselect; }
    void setsqlselect(const QString& sql) { m_sqlselect = sql; }
    QString KeyField;
    QString txtField;

    // Loads the list from sqlselect and names it.
    void LoadList(const QString& listName);
    void FillComboCtl(ComboCtl& combo, bool WithNew);
    ListObject* objList() const { return m_objList.get(); }

private:
    ListObject& list();

    QString m_sqlselect;
    std::unique_ptr<ListObject> m_objList;
};
