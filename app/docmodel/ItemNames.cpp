/*
 * Checks a name against one rule after another and returns the reason for the first it breaks; the
 * item check runs the link check first and then looks for format characters.
 */
#include "ItemNames.h"

#include "platform/core/FileNames.h"

QString InvalidItemNameReason(const QString& name) {
    if (const QString why = InvalidLinkNameReason(name); !why.isEmpty())
        return why;
    if (const char32_t c = filenames::FirstFormatCharacter(name))
        return QStringLiteral("The name is not valid: it holds an unseen character (%1) that "
                              "can change how it reads.")
            .arg(filenames::CodePointName(c));
    return {};
}

QString InvalidLinkNameReason(const QString& name) {
    // An empty name passes. A name of only TABs is caught here, before the control character test.
    if (!name.isEmpty() && name.trimmed().isEmpty())
        return QStringLiteral("The name is not valid: it holds only blanks or line breaks.");
    if (const auto c = filenames::FirstControlCharacter(name))
        return QStringLiteral("The name is not valid: it holds a control character (%1).")
            .arg(filenames::CodePointName(*c));
    return {};
}
