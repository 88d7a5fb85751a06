#pragma once

#include <QString>

// Why a folder or link name cannot be used, or empty when it can: a name of
// only blanks and line breaks shows as nothing, and unseen format characters
// can make a name read as something else ("report\u202Efdp.exe").
QString InvalidItemNameReason(const QString& name);
