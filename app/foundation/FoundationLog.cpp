/*
 * Defines the foundation log category, which drops messages below warning by default.
 */
#include "FoundationLog.h"

Q_LOGGING_CATEGORY(lcFoundation, "tallybook.foundation", QtWarningMsg)
