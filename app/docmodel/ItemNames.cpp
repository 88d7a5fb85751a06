#include "ItemNames.h"

namespace {

// Embeddings, overrides and isolates: they change how the rest of the name reads.
bool turnsDirection(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

} // namespace

QString InvalidItemNameReason(const QString& name) {
    if (!name.isEmpty() && name.trimmed().isEmpty())
        return QStringLiteral("The name is not valid: it holds only blanks or line breaks.");
    for (const QChar c : name)
        if (turnsDirection(c))
            return QStringLiteral("The name is not valid: it holds a character (U+%1) that "
                                  "changes the direction it reads in.")
                .arg(QString::number(c.unicode(), 16).toUpper());
    return {};
}
