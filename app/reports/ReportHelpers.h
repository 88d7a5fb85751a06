#pragma once

#include "app/data/clsConnect.h"
#include "platform/ado/Recordset.h"

#include <QString>

#include <cstdint>

class QWidget;

// What the report classes and windows share.

// A connection of its own on the active connection descriptor, which is made
// with the default settings when there is none yet.
clsConnect ConnectActivePlug();

// A definition row's text (Null reads as empty text) and whole number (Null
// or a non-number reads as 0; halves go to the even neighbour).
QString ReportText(const ado::Recordset& rs, const char* name);
int32_t ReportWhole(const ado::Recordset& rs, const char* name);

// Places a control at a rectangle given in twips.
void PlaceTwips(QWidget* control, int left, int top, int width, int height);
