/*
 * Fills a combo with printer names, taken from a replaceable source function or, while that is
 * empty, from Qt's list of the system's printers. The source sits in one static that the setter
 * swaps and the registered reset empties.
 */
#include "mPrinters.h"

#include "ComboCtl.h"
#include "platform/core/AppError.h"
#include "platform/core/GlobalsReset.h"
#include "platform/ui/MsgBox.h"

#include <QPrinterInfo>

#include <utility>

namespace {
PrinterNamesSource& source() {
    static PrinterNamesSource current;
    return current;
}
} // namespace

PrinterNamesSource SetPrinterNamesSource(PrinterNamesSource s) {
    return std::exchange(source(), std::move(s));
}

void ResetPrinterNamesSource() {
    source() = nullptr;
}
TALLYBOOK_REGISTER_GLOBALS_RESET(ResetPrinterNamesSource);

void FillPrintersCombo(ComboCtl& combo) {
    try {
        combo.Clear();
        // The combo is already cleared here, so an AppError from the source leaves it empty.
        const QStringList names = source() ? source()() : QPrinterInfo::availablePrinterNames();
        int32_t n = 0;
        for (const QString& name : names)
            combo.AddItem(Variant(++n), name);
    } catch (const AppError& e) {
        MsgBox(e.Description(), vbOKOnly);
    }
}
