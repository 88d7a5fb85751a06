/*
 * Keeps one dialog factory in a function-local static, built on first use and empty until one is
 * set.
 */
#include "DataObjectDialogs.h"

namespace {

DataObjectDialogFactory& factorySlot() {
    static DataObjectDialogFactory factory;
    return factory;
}

} // namespace

DataObjectDialogFactory SetDataObjectDialogFactory(DataObjectDialogFactory factory) {
    // Moved out first, because the next line overwrites the slot.
    DataObjectDialogFactory previous = std::move(factorySlot());
    factorySlot() = std::move(factory);
    return previous;
}

const DataObjectDialogFactory& dataObjectDialogFactory() {
    return factorySlot();
}
