/*
 * Orders folder names by their parts, so that numbers inside names sort by value. Each name
 * becomes a FolderOrderKey, a list of items that compare walks in step with another key's. The
 * order is defined by taking the smallest remaining key again and again. FolderOrderSequence first
 * checks whether the comparison is a true ordering for these keys: if so it sorts, otherwise it
 * really repeats the minimum, which takes quadratic time or more. Results are positions into the
 * caller's keys, which are not changed.
 */
#include "FolderOrder.h"

#include "platform/core/Variant.h"

#include <algorithm>
#include <cmath>

namespace {

bool isSeparator(QChar c, const QString* const (&separators)[3]) {
    for (const QString* s : separators)
        if (s->size() == 1 && s->at(0) == c)
            return true;
    return false;
}

FolderOrderKey::Item makeItem(const QString& text) {
    FolderOrderKey::Item item;
    // The text is kept for numbers too, because a number meets a text by its text.
    item.text = text;
    if (text.isEmpty()) {
        item.kind = FolderOrderKey::Empty;
        return item;
    }
    double value = 0;
    // A number too large for any integer, or not finite, stays a text.
    if (Variant::parseNumber(text, &value) && std::isfinite(value)) {
        item.kind = FolderOrderKey::Number;
        // Parsed values 2.5 and 2 both become 2 and then count as equal, while 3.5 becomes 4.
        item.number = std::nearbyint(value);
    } else {
        item.kind = FolderOrderKey::Text;
    }
    return item;
}

// Reading past the end gives an Empty item, so a shorter name acts as if it ended in one and sorts
// before a longer name with the same beginning.
const FolderOrderKey::Item& itemAt(const std::vector<FolderOrderKey::Item>& items, size_t n) {
    static const FolderOrderKey::Item empty;
    return n < items.size() ? items[n] : empty;
}

} // namespace

FolderOrderKey::FolderOrderKey(const QString& name, const QString& separator1,
                               const QString& separator2, const QString& separator3)
    : m_emptyName(name.isEmpty()) {
    const QString* const separators[3] = {&separator1, &separator2, &separator3};
    QString current;
    for (const QChar c : name) {
        if (isSeparator(c, separators)) {
            m_items.push_back(makeItem(current));
            current.clear();
        } else {
            current += c;
        }
    }
    // The rest after the last separator is stored even when it is empty. Every key therefore has
    // at least one item: an empty name has a single Empty one, and "10-" split at "-" has the
    // number 10 and an Empty one.
    m_items.push_back(makeItem(current));
}

int FolderOrderKey::compare(const FolderOrderKey& targ) const {
    const size_t count = std::max(m_items.size(), targ.m_items.size());
    // Running one position past the longer list lets two names without a difference meet there as
    // Empty and Empty, which returns 0.
    for (size_t n = 0; n <= count; ++n) {
        const Item& a = itemAt(m_items, n);
        const Item& b = itemAt(targ.m_items, n);
        if (a.kind == Number && b.kind == Number) {
            // Equal values go on to the next item even when their texts differ, as with "07" and
            // "7".
            if (a.number != b.number)
                return a.number < b.number ? -1 : 1;
            continue;
        }
        // An empty item ends the comparison, also in the middle of a name: with "-" as separator,
        // "A--B" and "A--C" compare as 0.
        if (a.kind == Empty || b.kind == Empty) {
            if (a.kind == b.kind)
                return 0;
            return a.kind == Empty ? -1 : 1;
        }
        // At least one side is a text here, so a number takes part with its text: "10" comes
        // before "1A", and "1A" before "9".
        const int c = a.text.compare(b.text, Qt::CaseSensitive);
        if (c != 0)
            return c < 0 ? -1 : 1;
    }
    return 0;
}

int FolderOrderMinimum(const std::vector<FolderOrderKey>& keys, const std::vector<int>& among) {
    if (among.empty())
        return -1;
    int best = among.front();
    for (size_t i = 1; i < among.size(); ++i) {
        const FolderOrderKey& k = keys[size_t(among[i])];
        // Only a strictly smaller key displaces the best, so the first of equal keys wins. An
        // empty name standing first stays the best, because no key compares below it.
        if (!k.isEmptyName() && k.compare(keys[size_t(best)]) == -1)
            best = among[i];
    }
    return best;
}

namespace {

// Two names compare item by item up to the first item empty in either, so
// the comparison is a proper ordering when it is one at every item position.
// Numbers compare by value with each other and by text with texts: that is
// an ordering unless a text falls between two numbers whose texts are in the
// other order than their values (or between two equal values), as "1A"
// between 10 and 9. Then only the repeated minimum gives the defined order.
bool levelIsConsistent(const std::vector<const FolderOrderKey::Item*>& items) {
    std::vector<const QString*> texts;
    std::vector<const FolderOrderKey::Item*> numbers;
    for (const FolderOrderKey::Item* item : items) {
        if (item->kind == FolderOrderKey::Number)
            numbers.push_back(item);
        else
            texts.push_back(&item->text);
    }
    // Texts alone compare by text, numbers alone by value, and a single number meets texts only by
    // its text, so none of these cases can contradict itself.
    if (texts.empty() || numbers.size() < 2)
        return true;
    const auto textLess = [](const QString* a, const QString* b) {
        return a->compare(*b, Qt::CaseSensitive) < 0;
    };
    std::sort(texts.begin(), texts.end(), textLess);
    // How many texts sort before each number's text.
    std::vector<std::pair<double, size_t>> ranks;
    ranks.reserve(numbers.size());
    for (const FolderOrderKey::Item* n : numbers)
        ranks.emplace_back(n->number,
                           size_t(std::lower_bound(texts.begin(), texts.end(), &n->text, textLess) -
                                  texts.begin()));
    std::sort(ranks.begin(), ranks.end());
    // In value order the ranks may not fall, and equal values need equal ranks. With the text
    // "1A", 9 has rank 1 and 10 has rank 0, so the rank falls and the level is refused: 9 < 10 <
    // "1A" < "9" would be a circle.
    for (size_t i = 1; i < ranks.size(); ++i) {
        const bool sameValue = ranks[i].first == ranks[i - 1].first;
        if (sameValue ? ranks[i].second != ranks[i - 1].second
                      : ranks[i].second < ranks[i - 1].second)
            return false;
    }
    return true;
}

// Groups the items by position, stopping at a name's first Empty item because compare goes no
// further. Items are checked together even when their names differ earlier, so this can refuse
// keys that would sort; that costs only the slower way. The levels point into keys.
bool orderIsConsistent(const std::vector<FolderOrderKey>& keys) {
    std::vector<std::vector<const FolderOrderKey::Item*>> levels;
    for (const FolderOrderKey& k : keys) {
        for (size_t n = 0; n < k.items().size(); ++n) {
            const FolderOrderKey::Item& item = k.items()[n];
            if (item.kind == FolderOrderKey::Empty)
                break;
            if (levels.size() <= n)
                levels.resize(n + 1);
            levels[n].push_back(&item);
        }
    }
    for (const auto& level : levels)
        if (!levelIsConsistent(level))
            return false;
    return true;
}

std::vector<int> repeatedMinimum(const std::vector<FolderOrderKey>& keys) {
    std::vector<int> remaining(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        remaining[i] = int(i);
    std::vector<int> out;
    out.reserve(keys.size());
    while (!remaining.empty()) {
        const int best = FolderOrderMinimum(keys, remaining);
        out.push_back(best);
        // Erasing keeps the others in their original order, on which ties and empty names depend.
        remaining.erase(std::find(remaining.begin(), remaining.end(), best));
    }
    return out;
}

// Call only when orderIsConsistent holds: std::stable_sort needs a strict weak ordering and is
// undefined without one. Stability keeps equal keys in their original order, as the repeated
// minimum does.
std::vector<int> sortedMinimum(const std::vector<FolderOrderKey>& keys) {
    std::vector<int> named;
    for (size_t i = 0; i < keys.size(); ++i)
        if (!keys[i].isEmptyName())
            named.push_back(int(i));
    std::stable_sort(named.begin(), named.end(),
                     [&](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
    // An empty name is taken as soon as it is the first remaining key.
    std::vector<char> taken(keys.size(), 0);
    std::vector<int> out;
    out.reserve(keys.size());
    size_t head = 0;
    size_t next = 0;
    while (out.size() < keys.size()) {
        while (head < keys.size() && taken[head])
            ++head;
        // Keys "B", "", "A" give 2, 0, 1: "A" and "B" go before the empty name comes to the front.
        // A named key at head is not taken yet, so it still waits in named and next stays in
        // range.
        const int pick = keys[head].isEmptyName() ? int(head) : named[next++];
        taken[size_t(pick)] = 1;
        out.push_back(pick);
    }
    return out;
}

} // namespace

std::vector<int> FolderOrderSequence(const std::vector<FolderOrderKey>& keys) {
    return orderIsConsistent(keys) ? sortedMinimum(keys) : repeatedMinimum(keys);
}
