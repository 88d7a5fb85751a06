#pragma once

#include "platform/core/Variant.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// Pairs of a 32-bit id and a text. A new or cleared list holds one free pair
// (empty text, id 0) that the first AddItem fills; look-ups find the first
// match from the start.
class clsList {
public:
    clsList() { Clear(); }

    void Clear();
    void AddItem(int32_t Id, const QString& Text);
    QString getText(const Variant& Id) const;
    // Empty when Text has no value or no pair has that text.
    Variant getId(const Variant& Text) const;
    // Array(i - 1) holds the text of pair i.
    void LoadToStringArray(QStringList& Array) const;

private:
    struct Pair {
        QString text;
        int32_t id = 0;
    };
    std::vector<Pair> m_pairs;
};
