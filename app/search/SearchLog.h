#pragma once

#include <QLoggingCategory>

// The link search's messages: "tallybook.search". Warnings by default; see the README for
// QT_LOGGING_RULES.
Q_DECLARE_LOGGING_CATEGORY(lcSearch)
