#pragma once

#include <QLoggingCategory>

// The data subsystem's messages: "tallybook.data". Warnings by default; see the README for
// QT_LOGGING_RULES.
Q_DECLARE_LOGGING_CATEGORY(lcData)
