#pragma once

#include <QLoggingCategory>

// The desktop layer's messages: "tallybook.desktop". Warnings by default; see the README for
// QT_LOGGING_RULES.
Q_DECLARE_LOGGING_CATEGORY(lcDesktop)
