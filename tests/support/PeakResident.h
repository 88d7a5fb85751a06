#pragma once

#include <QtGlobal>

// The process's resident memory at its peak, in bytes (VmHWM); -1 where the
// system does not say.
qint64 peakResident();
// Starts the peak again from the resident memory of now.
void resetPeakResident();

// What a statement of a user's may take the program to, or add to it: 512
// MB. Under the address sanitizer freed blocks wait in its quarantine
// (256 MB) and every block carries red zones, so the same work peaks higher
// there.
#ifdef __SANITIZE_ADDRESS__
constexpr qint64 kTypedStatementPeak = qint64(1024) * 1024 * 1024;
#else
constexpr qint64 kTypedStatementPeak = qint64(512) * 1024 * 1024;
#endif
