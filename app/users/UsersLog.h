#pragma once

#include <QLoggingCategory>

// The users' and logins' messages: "tallybook.users".
Q_DECLARE_LOGGING_CATEGORY(lcUsers)
