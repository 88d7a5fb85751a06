/*
 * Gives the declared category its single definition, which logging statements link against.
 */
#include "SearchLog.h"

Q_LOGGING_CATEGORY(lcSearch, "tallybook.search", QtWarningMsg)
