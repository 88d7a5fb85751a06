/*
 * Defines the document card's logging category, silent below warnings by default.
 */
#include "DocCardLog.h"

Q_LOGGING_CATEGORY(lcDocCard, "tallybook.doccard", QtWarningMsg)
