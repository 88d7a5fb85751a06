/*
 * Defines the viewer's logging category; by default messages below warning level are dropped.
 */
#include "ViewerPaneLog.h"

Q_LOGGING_CATEGORY(lcViewerPane, "tallybook.viewerpane", QtWarningMsg)
