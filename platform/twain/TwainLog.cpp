/*
 * Defines the scanning log category; debug and info stay off by default.
 */
#include "TwainLog.h"

Q_LOGGING_CATEGORY(lcTwain, "tallybook.twain", QtWarningMsg)
