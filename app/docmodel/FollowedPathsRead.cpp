#include "FollowedPathsRead.h"

#include "LinkListStore.h"

#include <algorithm>
#include <limits>

bool FollowedPathsRead::Step(int64_t keys) {
    if (!m_started) {
        // Links added after this read are followed from the next one. Keys
        // are whole numbers of 32 bits on both engines.
        m_last = LinkListStore::LastLinkKey();
        m_next = std::numeric_limits<int32_t>::min();
        m_started = true;
    }
    if (m_next >= m_last)
        return true;
    // The first slice also takes every key below 1.
    const int64_t from = std::max<int64_t>(m_next, 0);
    const int64_t upTo = from > m_last - keys ? m_last : from + keys;
    m_paths += LinkListStore::FollowedLinkPaths(m_next, upTo);
    m_next = upTo;
    return m_next >= m_last;
}
