#include "ItemNames.h"

#include "platform/core/FileNames.h"

QString InvalidItemNameReason(const QString& name) {
    if (!name.isEmpty() && name.trimmed().isEmpty())
        return QStringLiteral("The name is not valid: it holds only blanks or line breaks.");
    if (const char32_t c = filenames::FirstFormatCharacter(name))
        return QStringLiteral("The name is not valid: it holds an unseen character (U+%1) that "
                              "can change how it reads.")
            .arg(QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0')));
    return {};
}
