/*
 * Defines the logging category for the document model's messages.
 */
#include "DocModelLog.h"

Q_LOGGING_CATEGORY(lcDocModel, "tallybook.docmodel", QtWarningMsg)
