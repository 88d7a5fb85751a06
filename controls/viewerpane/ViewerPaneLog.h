#pragma once

#include <QLoggingCategory>

// The thumbnail viewer's messages: "tallybook.viewerpane".
Q_DECLARE_LOGGING_CATEGORY(lcViewerPane)
