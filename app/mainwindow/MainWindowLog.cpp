/*
 * Defines the main window's logging category; debug and info messages start disabled.
 */
#include "MainWindowLog.h"

Q_LOGGING_CATEGORY(lcMainWindow, "tallybook.mainwindow", QtWarningMsg)
