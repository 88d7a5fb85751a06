/*
 * Reads and extends a text of items joined by separator characters. The joined text is the one
 * store and nothing split is kept between calls, so a change to the text or a separator counts
 * from the next call. Adding joins with the first separator, while reading splits at any of the
 * three.
 */
#include "cSeparatedList.h"

#include "app/foundation/ValueConversions.h"

bool cSeparatedList::isSeparator(QChar c) const {
    // A separator text of any other length than one never matches.
    for (const QString* sep : {&Separator1, &Separator2, &Separator3})
        if (sep->size() == 1 && sep->at(0) == c)
            return true;
    return false;
}

QStringList cSeparatedList::items() const {
    QStringList out;
    QString current;
    for (const QChar c : SepStrLst) {
        if (isSeparator(c)) {
            out << current;
            current.clear();
        } else {
            current += c;
        }
    }
    out << current;
    return out;
}

void cSeparatedList::AddItem(const QString& Item) {
    if (Item.isEmpty())
        return;
    if (SepStrLst.isEmpty())
        SepStrLst = Item;
    else
        SepStrLst += Separator1 + Item;
}

bool cSeparatedList::IsInList(const Variant& Value) const {
    if (!HasValue(Value) || SepStrLst.isEmpty())
        return false;
    const QString text = Value.toString();
    // An item cannot be longer than the list, and one of equal length must be the whole text, so
    // these cases need no split. The list "a,b" therefore contains "a", "b" and also "a,b".
    if (text.size() > SepStrLst.size())
        return false;
    if (text.size() == SepStrLst.size())
        return text == SepStrLst;
    return items().contains(text);
}

QString cSeparatedList::GetItem(long No) const {
    if (No < 1 || SepStrLst.isEmpty())
        return {};
    const QStringList all = items();
    return No <= all.size() ? all.at(static_cast<int>(No - 1)) : QString();
}

int cSeparatedList::ItemCount() const {
    if (SepStrLst.isEmpty())
        return 0;
    int separators = 0;
    for (const QChar c : SepStrLst)
        if (isSeparator(c))
            ++separators;
    const int n = static_cast<int>(SepStrLst.size());
    const bool endsAfterOrdinary =
        n >= 2 && isSeparator(SepStrLst.at(n - 1)) && !isSeparator(SepStrLst.at(n - 2));
    // "a,b," has two separators, so 2 + 1 - 1 = 2, although items() yields a third, empty entry.
    return separators + 1 - (endsAfterOrdinary ? 1 : 0);
}

void cSeparatedList::LoadToStringArray(QStringList& Array) const {
    Array.clear();
    const int count = ItemCount();
    for (int i = 1; i <= count; ++i)
        Array << GetItem(i);
}
