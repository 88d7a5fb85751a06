#pragma once

#include <QLoggingCategory>

// The foundation subsystem's messages: "tallybook.foundation". Warnings by default; see the README
// for QT_LOGGING_RULES.
Q_DECLARE_LOGGING_CATEGORY(lcFoundation)
