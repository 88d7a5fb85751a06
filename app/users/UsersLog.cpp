/*
 * Defines the category; messages below warning level are off by default.
 */
#include "UsersLog.h"

Q_LOGGING_CATEGORY(lcUsers, "tallybook.users", QtWarningMsg)
