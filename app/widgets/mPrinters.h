#pragma once

#include <QStringList>

#include <functional>

class ComboCtl;

// The printers the system offers, in its order.
using PrinterNamesSource = std::function<QStringList()>;

// Replaces the list of printers (tests) and returns the one it replaces;
// reset brings back the system's list.
PrinterNamesSource SetPrinterNamesSource(PrinterNamesSource source);
void ResetPrinterNamesSource();

// Empties the combo and adds every printer: key 1 for the first, 2 for the
// second ..., the printer's name as text. Errors are shown in a box.
void FillPrintersCombo(ComboCtl& combo);
