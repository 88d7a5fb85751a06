/*
 * Keeps id and text pairs in a vector that holds at least one pair from construction on, which
 * AddItem relies on when it reads the front. Look-ups scan from the start, so the earliest of
 * several duplicates answers.
 */
#include "clsList.h"

#include "app/foundation/ValueConversions.h"

void clsList::Clear() {
    m_pairs.assign(1, Pair{});
}

void clsList::AddItem(int32_t Id, const QString& Text) {
    if (m_pairs.front().text.isEmpty())
        m_pairs.front() = Pair{Text, Id};
    else
        m_pairs.push_back(Pair{Text, Id});
}

QString clsList::getText(const Variant& Id) const {
    if (!HasValue(Id) || !Id.isNumeric())
        return {};
    // Compared as a double, so 2.5 matches no id instead of being cut to 2.
    const double wanted = Id.toDouble();
    for (const auto& pair : m_pairs)
        if (pair.id == wanted)
            return pair.text;
    return {};
}

Variant clsList::getId(const Variant& Text) const {
    if (!HasValue(Text))
        return {};
    const QString wanted = Text.toString();
    for (const auto& pair : m_pairs)
        if (pair.text == wanted)
            return Variant(pair.id);
    return {};
}

void clsList::LoadToStringArray(QStringList& Array) const {
    Array.clear();
    for (const auto& pair : m_pairs)
        Array << pair.text;
}
