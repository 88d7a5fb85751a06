/*
 * Fills the program-wide settings at start-up and puts them back to fixed values on a reset.
 * InitProgramConstants loads the texts and connection constants, then copies the registry settings
 * into globals that other code reads directly. ResetProgramConstants is registered with the
 * globals reset and reads no registry settings.
 */
#include "ProgramConstants.h"

#include "app/data/ConnectionGlobals.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/RegistrySettings.h"
#include "app/foundation/SystemHelpers.h"
#include "app/foundation/frmAbout_E.h"
#include "controls/shellwatch/Orriswatch.h"
#include "platform/core/GlobalsReset.h"
#include "platform/twain/Eztwain.h"

bool gOutlookToolbarOn = false;
bool gHasOutlook2000 = false;
bool gStopMultiScanAfterEachPage = true;
int32_t gLocaleId = 0;

QString ProgramVersionText() {
    return QStringLiteral("Version %1.%2.%3")
        .arg(TALLYBOOK_VERSION_MAJOR)
        .arg(TALLYBOOK_VERSION_MINOR)
        .arg(TALLYBOOK_VERSION_PATCH);
}

int32_t SystemDefaultLocaleId() {
    return Orriswatch::SystemDefaultLocaleId();
}

void InitProgramConstants() {
    LOAD_DEFALT();
    InitConnectionConstants();
    gVersionText = ProgramVersionText();
    gCheckBrokenLinks = RegGetCheckBrokenLinks();
    gDeleteFileWithLink = RegGetDeleteFileWithLink();
    gRestrictExplorer = RegGetRestrExplorer();
    gOutlookToolbarOn = RegGetMsOutlToolbar();
    gHasOutlook2000 = IsOutlook2000OrLater();
    gStopMultiScanAfterEachPage = RegGetStopMultiScanAfterEachPage();
    // The language is looked at once here, so a later change of gLanguage does not by itself
    // change gLocaleId.
    gLocaleId = gLanguage == 2 ? 1037 : SystemDefaultLocaleId();
    // Binds the scanning library: a missing one ends the start-up here.
    TWAIN_SetAppTitle(QStringLiteral("Tallybook"));
}

void ResetProgramConstants() {
    gCheckBrokenLinks = true;
    gDeleteFileWithLink = false;
    gRestrictExplorer = false;
    gOutlookToolbarOn = false;
    // Detected again, where the other globals here get constants.
    gHasOutlook2000 = IsOutlook2000OrLater();
    gStopMultiScanAfterEachPage = true;
    // No locale is chosen until InitProgramConstants runs again.
    gLocaleId = 0;
}
TALLYBOOK_REGISTER_GLOBALS_RESET(ResetProgramConstants);
