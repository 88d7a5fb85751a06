#pragma once

#include "platform/core/Variant.h"

#include <QComboBox>
#include <QPointer>

// Reads and sets the selection of a plain combo box whose entries carry
// numeric ids in their item data (an entry without item data counts as 0).
// Every member raises error 91 before a combo box is bound.
class C_ComboBox {
public:
    void SetObject(QComboBox* Ocb);

    // The id of the selected entry; empty when none is selected.
    Variant Id() const;
    // Selects the last entry with that id; a value without a value, or an id
    // no entry has, leaves the selection alone.
    void setId(const Variant& IDToSet);
    // The text of the selected entry; empty when none is selected.
    Variant Value() const;
    // The last entry whose text is the box's text; -1 when none is.
    int GetIndex() const;
    // Selects that entry; nothing changes when there is none.
    void SetIndex();
    // The text of the first entry with that id; empty when none has it.
    Variant GetNameByID(const Variant& id) const;

private:
    QComboBox& box() const;
    bool hasId(int index, const Variant& id) const;

    QPointer<QComboBox> m_box;
};
