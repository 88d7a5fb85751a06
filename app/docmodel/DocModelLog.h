#pragma once

#include <QLoggingCategory>

// The document model's messages: "tallybook.docmodel". Warnings by default; see the README for
// QT_LOGGING_RULES.
Q_DECLARE_LOGGING_CATEGORY(lcDocModel)
