#pragma once

#include <QLoggingCategory>

// The basis lists' messages: "tallybook.basis". Warnings by default.
Q_DECLARE_LOGGING_CATEGORY(lcBasis)
