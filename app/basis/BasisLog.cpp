/*
 * Defines the shared category object behind the header's declaration.
 */
#include "BasisLog.h"

Q_LOGGING_CATEGORY(lcBasis, "tallybook.basis", QtWarningMsg)
