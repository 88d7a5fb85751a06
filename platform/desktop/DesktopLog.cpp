/*
 * Defines the desktop layer's logging category, with warnings as its default threshold.
 */
#include "DesktopLog.h"

Q_LOGGING_CATEGORY(lcDesktop, "tallybook.desktop", QtWarningMsg)
