/*
 * Defines the logging category for the scanning code's messages.
 */
#include "ScanLog.h"

Q_LOGGING_CATEGORY(lcScan, "tallybook.scan", QtWarningMsg)
