#pragma once

#include "SubsystemPorts.h"

#include "app/cards/FieldDefs.h"
#include "app/cards/InputFieldList.h"

// The custom-field lists, loaded into the list cache by the card subsystem.
// From its creation on, input binders keep their values in that subsystem's
// lists.
class CardsCustomFieldPreload : public ICustomFieldPreload {
public:
    CardsCustomFieldPreload() { InstallInputFieldLists(); }
    void PreloadCustomFieldDefs() override { ::PreloadCustomFieldDefs(); }
};
