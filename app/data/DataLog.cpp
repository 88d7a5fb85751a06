/*
 * Defines lcData; info lines stay hidden unless logging rules enable them.
 */
#include "DataLog.h"

Q_LOGGING_CATEGORY(lcData, "tallybook.data", QtWarningMsg)
