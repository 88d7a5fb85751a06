#pragma once

#include <QString>

#include <cstdint>

// What the caller of the OK and OK/Cancel boxes sets before showing one, and
// the answer the OK/Cancel box leaves behind.
extern QString gDialogText;
// -1 (true): the message reads right to left and is right-aligned.
extern int16_t gDialogRightToLeft;
// -1 no answer (set when the box loads), 1 "Ok", 0 "Cancel".
extern int32_t gDialogResult;

void ResetDialogGlobals();
