#pragma once

#include <QLoggingCategory>

// The cards' messages: "tallybook.cards". Warnings by default; see the README for
// QT_LOGGING_RULES.
Q_DECLARE_LOGGING_CATEGORY(lcCards)
