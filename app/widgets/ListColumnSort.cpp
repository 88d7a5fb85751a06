#include "ListColumnSort.h"

#include "ListItem.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <numeric>
#include <string_view>

namespace {

bool isAsciiBytes(QByteArrayView bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) & 0x80)
            return false;
    return true;
}

// An ASCII byte as ListItem::compareCellUtf8 compares it: letters in lower case.
unsigned char foldAscii(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c;
}

// The first eight bytes of an ASCII text, folded, as a number that orders
// as ListItem::compareCellUtf8 does, or ties.
uint64_t foldedHead(QByteArrayView text) {
    uint64_t head = 0;
    for (qsizetype i = 0; i < 8; ++i)
        head = head << 8 | (i < text.size() ? foldAscii(static_cast<unsigned char>(text[i])) : 0u);
    return head;
}

// Puts the pairs in the order of their heads, those of one head in the
// order they had: a byte at a time from the last (a radix sort), passing
// over the bytes no two heads differ in. A big list sorts in a few passes
// over its rows rather than in a comparison per row and level; the counts of
// every byte are taken in one of them.
void sortByHead(pages::LargePageVector<std::pair<uint64_t, int>>& heads) {
    if (heads.size() < 2)
        return;
    std::array<std::array<size_t, 256>, 8> counts{};
    uint64_t differ = 0;
    const uint64_t first = heads.front().first;
    for (const auto& head : heads) {
        differ |= head.first ^ first;
        for (size_t byte = 0; byte < 8; ++byte)
            ++counts[byte][(head.first >> (8 * byte)) & 0xFF];
    }
    pages::LargePageVector<std::pair<uint64_t, int>> spare(heads.size());
    for (size_t byte = 0; byte < 8; ++byte) {
        const unsigned shift = 8 * unsigned(byte);
        if (((differ >> shift) & 0xFF) == 0)
            continue;
        std::array<size_t, 256> starts;
        size_t start = 0;
        for (size_t value = 0; value < 256; ++value) {
            starts[value] = start;
            start += counts[byte][value];
        }
        for (const auto& head : heads)
            spare[starts[(head.first >> shift) & 0xFF]++] = head;
        heads.swap(spare);
    }
}

// How many first bytes of the text match the first text's, up to `shared`,
// letter case ignored.
qsizetype foldedSharedStart(QByteArrayView first, QByteArrayView text, qsizetype shared) {
    const auto fold = [](char c) { return foldAscii(static_cast<unsigned char>(c)); };
    qsizetype i = 0;
    const qsizetype n = std::min(shared, text.size());
    while (i < n && fold(text[i]) == fold(first[i]))
        ++i;
    return i;
}

// The positions of the keys in their order; equal keys keep theirs.
template <typename Keys, typename Less> std::vector<int> stableOrder(const Keys& keys, Less less) {
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return less(keys[size_t(a)], keys[size_t(b)]); });
    return order;
}

template <typename Keys, typename Less> bool inOrder(const Keys& keys, Less less) {
    for (size_t i = 1; i < keys.size(); ++i)
        if (less(keys[i], keys[i - 1]))
            return false;
    return true;
}

bool asked(const std::function<bool()>& stopped) {
    return stopped && stopped();
}

} // namespace

ListColumnSort::ListColumnSort(bool descending, Ranking ranking)
    : m_descending(descending), m_ranking(std::move(ranking)),
      // A ranked column is ordered by its ranks: no heads are kept for it.
      m_ascii(!m_ranking) {}

void ListColumnSort::reserve(size_t rows) {
    m_ends.reserve(rows);
    if (m_ascii)
        m_heads.reserve(rows);
}

void ListColumnSort::add(QByteArrayView head, QByteArrayView rest) {
    m_bytes.insert(m_bytes.end(), head.begin(), head.end());
    m_bytes.insert(m_bytes.end(), rest.begin(), rest.end());
    m_ends.push_back(m_bytes.size());
    if (!m_ascii)
        return;
    // The text whole, as it now stands in the column's bytes.
    const QByteArrayView utf8 = cell(m_ends.size() - 1);
    if (!isAsciiBytes(utf8)) {
        m_ascii = false;
        m_heads = {};
        return;
    }
    m_shared = m_ends.size() == 1 ? utf8.size() : foldedSharedStart(cell(0), utf8, m_shared);
    m_heads.emplace_back(foldedHead(utf8), int(m_ends.size() - 1));
}

QByteArrayView ListColumnSort::cell(size_t row) const {
    const size_t begin = row == 0 ? 0 : m_ends[row - 1];
    return QByteArrayView(m_bytes.data() + begin, qsizetype(m_ends[row] - begin));
}

std::optional<std::vector<int>> ListColumnSort::order(const std::function<bool()>& stopped) {
    m_newTexts.clear();
    if (asked(stopped))
        return std::nullopt;
    return m_ranking ? rankOrder(stopped) : textOrder(stopped);
}

std::optional<std::vector<int>> ListColumnSort::rankOrder(const std::function<bool()>& stopped) {
    // A list holds many cells of each text (a day): each is ranked once.
    QHash<QByteArrayView, std::pair<int64_t, int>> seen;
    std::vector<QString> texts;
    std::vector<int64_t> ranks;
    ranks.reserve(size());
    for (size_t row = 0; row < size(); ++row) {
        const QByteArrayView text = cell(row);
        auto at = seen.find(text);
        if (at == seen.end()) {
            Rank rank = m_ranking(text);
            int retext = -1;
            if (!rank.text.isEmpty() && rank.text != QString::fromUtf8(text)) {
                retext = int(texts.size());
                texts.push_back(std::move(rank.text));
            }
            at = seen.insert(text, {rank.rank, retext});
        }
        ranks.push_back(at->first);
        if (at->second >= 0)
            m_newTexts.emplace_back(int(row), texts[size_t(at->second)]);
    }
    if (asked(stopped))
        return std::nullopt;
    const bool descending = m_descending;
    const auto less = [descending](int64_t a, int64_t b) { return descending ? b < a : a < b; };
    if (inOrder(ranks, less))
        return std::nullopt;
    return stableOrder(ranks, less);
}

std::optional<std::vector<int>> ListColumnSort::textOrder(const std::function<bool()>& stopped) {
    const size_t count = size();
    const bool descending = m_descending;
    auto less = [descending](QByteArrayView a, QByteArrayView b) {
        return descending ? ListItem::compareCellUtf8(b, a) < 0
                          : ListItem::compareCellUtf8(a, b) < 0;
    };
    // ASCII keys are compared as they are, most by eight bytes alone, held
    // beside each row's position: the sort seldom reads a text. The bytes
    // are those after the start all keys share ("invoice 1", "invoice 2"),
    // which would leave every head alike.
    pages::LargePageVector<QByteArrayView> keys;
    keys.reserve(count);
    for (size_t row = 0; row < count; ++row)
        keys.push_back(cell(row));
    if (m_ascii) {
        if (inOrder(keys, less))
            return std::nullopt;
        const qsizetype shared = m_shared;
        auto heads = std::move(m_heads);
        m_ascii = false;
        for (auto& [head, row] : heads) {
            if (shared > 0)
                head = foldedHead(keys[size_t(row)].sliced(shared));
            if (descending)
                head = ~head;
        }
        if (asked(stopped))
            return std::nullopt;
        sortByHead(heads);
        // Keys of one head are alike up to its end, or to the shorter's end:
        // such a run is ordered by the next eight bytes, held as its heads
        // (words repeated at the start of names make long runs), and by the
        // rest of the texts where those tie.
        const qsizetype known = shared + 8;
        const qsizetype nextKnown = known + 8;
        const auto rest = [nextKnown](QByteArrayView a, QByteArrayView b) {
            const qsizetype from = std::min({nextKnown, a.size(), b.size()});
            return ListItem::compareCellUtf8(a.sliced(from), b.sliced(from));
        };
        for (auto run = heads.begin(); run != heads.end();) {
            const auto end = std::find_if(run, heads.end(),
                                          [&](const auto& h) { return h.first != run->first; });
            if (end - run > 1) {
                for (auto at = run; at != end; ++at) {
                    const QByteArrayView key = keys[size_t(at->second)];
                    const uint64_t next = foldedHead(key.sliced(std::min(known, key.size())));
                    at->first = descending ? ~next : next;
                }
                std::sort(run, end, [&](const auto& a, const auto& b) {
                    if (a.first != b.first)
                        return a.first < b.first;
                    const int c = rest(keys[size_t(a.second)], keys[size_t(b.second)]);
                    // Equal texts keep their order, either way.
                    return c != 0 ? (descending ? c > 0 : c < 0) : a.second < b.second;
                });
            }
            run = end;
        }
        std::vector<int> order;
        order.reserve(heads.size());
        for (const auto& head : heads)
            order.push_back(head.second);
        return order;
    }
    // Other texts are folded once each, not at every comparison: the sort
    // then compares their units, in the texts' order.
    keys = {};
    std::vector<char16_t> folded;
    std::vector<size_t> ends;
    ends.reserve(count);
    for (size_t row = 0; row < count; ++row) {
        ListItem::appendFoldedText(QString::fromUtf8(cell(row)), folded);
        ends.push_back(folded.size());
    }
    std::vector<std::u16string_view> foldedKeys;
    foldedKeys.reserve(count);
    for (size_t row = 0, begin = 0; row < ends.size(); begin = ends[row++])
        foldedKeys.emplace_back(folded.data() + begin, ends[row] - begin);
    const auto foldedLess = [descending](std::u16string_view a, std::u16string_view b) {
        return descending ? b < a : a < b;
    };
    if (inOrder(foldedKeys, foldedLess) || asked(stopped))
        return std::nullopt;
    return stableOrder(foldedKeys, foldedLess);
}
