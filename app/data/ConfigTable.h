#pragma once

#include "platform/core/Variant.h"

#include <QString>

// Written immediately before the opening quote of text literals in the SQL of
// the link, author and file-type lists. Empty unless T_CONFIG holds a row
// "CharPrefix" with at most two letters (such as the server's N).
extern QString gCharPrefix;

// The Val of the first T_CONFIG row of that name: Null when Val is Null,
// empty when there is no such row or an error occurred (shown in a box).
Variant GetConfigValue(const QString& configName);
void LoadCharPrefix();
// True for a prefix that may stand before a quote: at most two ASCII letters.
bool IsSafeCharPrefix(const QString& prefix);

void ResetConfigTableGlobals();
