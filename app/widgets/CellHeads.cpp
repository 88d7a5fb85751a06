#include "CellHeads.h"

#include "RowArena.h"

#include <cstdint>
#include <cstring>

namespace {

// Each head is its size in four bytes, then its bytes.
using HeadSize = uint32_t;

// A list whose starts are seldom shared stops making heads: each costs a
// copy and a slot beside the pointer, more than the start it replaces. Past
// a first set, a new head needs a few cells found sharing an older one.
constexpr size_t kFirstHeads = 256;
constexpr size_t kSharedPerHead = 4;

} // namespace

const char* CellHeads::headOf(QByteArrayView text, RowArena& arena) {
    if (text.size() > qsizetype(UINT32_MAX))
        return nullptr;
    // From the end, no further than a head worth keeping could end: most
    // cells of a list (names, numbers, dates) are short or hold no '/'.
    qsizetype end = text.size();
    while (end >= kLeast && text[end - 1] != '/')
        --end;
    if (end < kLeast)
        return nullptr;
    const QByteArrayView head = text.first(end);
    if (const auto found = m_heads.constFind(head); found != m_heads.cend()) {
        ++m_shared;
        return found.value();
    }
    if (size_t(m_heads.size()) >= kFirstHeads + m_shared / kSharedPerHead)
        return nullptr;
    auto* at = static_cast<char*>(arena.allocate(sizeof(HeadSize) + size_t(head.size())));
    const auto size = HeadSize(head.size());
    std::memcpy(at, &size, sizeof size);
    std::memcpy(at + sizeof size, head.data(), size_t(head.size()));
    m_heads.insert(QByteArrayView(at + sizeof size, head.size()), at);
    return at;
}

QByteArrayView CellHeads::bytes(const char* head) {
    HeadSize size = 0;
    std::memcpy(&size, head, sizeof size);
    return QByteArrayView(head + sizeof size, qsizetype(size));
}

void CellHeads::clear() {
    m_heads = {};
    m_shared = 0;
}
