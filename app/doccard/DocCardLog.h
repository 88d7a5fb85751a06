#pragma once

#include <QLoggingCategory>

// The document card's messages: "tallybook.doccard". Warnings by default; see the README for
// QT_LOGGING_RULES.
Q_DECLARE_LOGGING_CATEGORY(lcDocCard)
