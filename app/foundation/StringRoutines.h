#pragma once

#include "platform/core/Variant.h"

#include <QString>
#include <QStringList>

// Every double quote and "*" becomes "%".
QString MakeLikePattern(const QString& text);
QString RemoveNulChars(const QString& text);
// The text up to its first NUL (all of it when there is none).
QString CopyUntilNul(const QString& text);
QString TruncateAtNul(const QString& text);
// Every occurrence replaced; a replacement is never searched again.
Variant ReplaceAllText(const QString& text, const QString& find, const QString& replacement);
// The parts outside and inside each opening/closing pair, in order.
QStringList SplitByDelimiterPair(const QString& text, QChar open, QChar close);
// The items that do not contain the text.
QStringList FilterCollectionByText(const QStringList& items, const QString& text);
QString JoinCollection(const QStringList& items);
