/*
 * Holds the single definition of the logging category that CardsLog.h declares.
 */
#include "CardsLog.h"

Q_LOGGING_CATEGORY(lcCards, "tallybook.cards", QtWarningMsg)
