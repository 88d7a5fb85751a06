/*
 * Registers a factory whose every call makes a fresh InputFieldList.
 */
#include "InputFieldList.h"

void InstallInputFieldLists() {
    xcInputField::SetListFactory([] { return std::make_unique<InputFieldList>(); });
}
