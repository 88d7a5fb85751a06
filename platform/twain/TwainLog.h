#pragma once

#include <QLoggingCategory>

// The scanning layer's messages: "tallybook.twain".
Q_DECLARE_LOGGING_CATEGORY(lcTwain)
