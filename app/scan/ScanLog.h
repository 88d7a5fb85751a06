#pragma once

#include <QLoggingCategory>

// The scanning forms' messages: "tallybook.scan". Warnings by default; see the README for
// QT_LOGGING_RULES.
Q_DECLARE_LOGGING_CATEGORY(lcScan)
