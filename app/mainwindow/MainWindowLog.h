#pragma once

#include <QLoggingCategory>

// The main window subsystem's messages: "tallybook.mainwindow". Warnings by default; see the README
// for QT_LOGGING_RULES.
Q_DECLARE_LOGGING_CATEGORY(lcMainWindow)
