#include "FollowedPathsRead.h"

#include "DocModelLog.h"

#include "app/data/cDbConnect.h"
#include "platform/core/AppError.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace {

// Keys read at a time: a few milliseconds between two reads of the events.
constexpr int64_t kSliceKeys = 5000;

} // namespace

FollowedPathsRead::FollowedPathsRead()
    : m_open(cDbConnect::MainOpener()), m_which(LinkListStore::FollowedLinksOfNow()) {}

fswatch::SliceRead FollowedPathsRead::Step(int64_t keys, std::vector<QString>& paths) {
    try {
        if (!m_started) {
            m_connection = m_open();
            // Links added after this read are followed from the next one.
            // Keys are whole numbers of 32 bits on both engines.
            m_last = LinkListStore::LastLinkKey(m_connection);
            m_next = std::numeric_limits<int32_t>::min();
            m_started = true;
        }
        if (m_next < m_last) {
            // The first slice also takes every key below 1.
            const int64_t from = std::max<int64_t>(m_next, 0);
            const int64_t upTo = from > m_last - keys ? m_last : from + keys;
            LinkListStore::ReadFollowedLinkPaths(m_connection, m_which, m_next, upTo, paths);
            m_next = upTo;
        }
    } catch (const AppError& e) {
        m_connection = ado::Connection();
        qCWarning(lcDocModel).noquote()
            << "the links' files could not be read for the watcher:" << e.Description();
        return fswatch::SliceRead::Failed;
    }
    if (m_next < m_last)
        return fswatch::SliceRead::More;
    m_connection = ado::Connection();
    return fswatch::SliceRead::Done;
}

fswatch::FollowedPathsReads FollowedPathsRead::Reads() {
    return [] {
        auto read = std::make_shared<FollowedPathsRead>();
        return [read](std::vector<QString>& paths) { return read->Step(kSliceKeys, paths); };
    };
}
