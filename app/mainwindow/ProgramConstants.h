#pragma once

// The document model owns and reads gCheckBrokenLinks, gDeleteFileWithLink
// and gRestrictExplorer; InitProgramConstants sets them.
#include "app/docmodel/F_Folder.h"
#include "app/docmodel/cLinkList.h"

#include <QString>

#include <cstdint>

// Settings read once at start-up by InitProgramConstants.
extern bool gOutlookToolbarOn;
extern bool gHasOutlook2000;
extern bool gStopMultiScanAfterEachPage;
// 1037 for Hebrew texts, else the locale of the session (as a Windows locale
// number: 1033 English, 1037 Hebrew, 1049 Russian).
extern int32_t gLocaleId;

// "Version " and the program's major, minor and revision numbers.
QString ProgramVersionText();
// The locale number of the session's own language.
int32_t SystemDefaultLocaleId();

// Texts to their defaults, the version text, the connection descriptors and
// the settings above.
void InitProgramConstants();

void ResetProgramConstants();
