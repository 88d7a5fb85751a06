#pragma once

#include <QString>

// Why a folder or link name cannot be used, or empty when it can: a name of
// only blanks and line breaks shows as nothing, a control character (a TAB,
// a line break, ESC) breaks the row it is shown in, and unseen format
// characters can make a name read as something else ("report\u202Efdp.exe").
QString InvalidItemNameReason(const QString& name);
// The same, less the format characters: a link name typed on the card loses
// those instead of being refused.
QString InvalidLinkNameReason(const QString& name);
