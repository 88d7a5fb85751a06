#pragma once

#include "platform/core/Variant.h"

#include <QString>
#include <QStringList>

// A list of texts kept in one text, joined by separator characters. Any of
// the three separators ends an item when the list is read.
class cSeparatedList {
public:
    QString SepStrLst;
    QString Separator1 = QStringLiteral(",");
    QString Separator2 = QStringLiteral(",");
    QString Separator3 = QStringLiteral(",");

    // An empty item is not added.
    void AddItem(const QString& Item);
    bool IsInList(const Variant& Value) const;
    // Item No (from 1); empty for 0, for an empty list and past the last item.
    QString GetItem(long No) const;
    // The separators plus one, except that one separator closing the text
    // after an ordinary character is not counted ("a,b," has 2, "a,," 3).
    int ItemCount() const;
    // Array(i - 1) holds item i, for i from 1 to ItemCount().
    void LoadToStringArray(QStringList& Array) const;

private:
    bool isSeparator(QChar c) const;
    QStringList items() const;
};
