/*
 * Reads the paths of links in ranges of LINK_ID, one range per Step, and adds the paths that
 * waiting renames will give them. The constructor fixes which database and links are read; the
 * first Step opens the connection and fixes the last key. Each Step then moves m_next towards
 * m_last, and the connection is dropped at the end or on an error.
 */
#include "FollowedPathsRead.h"

#include "DocModelLog.h"

#include "app/data/cDbConnect.h"
#include "platform/core/AppError.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

namespace {

// Keys read at a time: a few milliseconds between two reads of the events.
constexpr int64_t kSliceKeys = 5000;

} // namespace

FollowedPathsRead::FollowedPathsRead(std::shared_ptr<const RenameChain> waiting)
    : m_waiting(std::move(waiting)), m_open(cDbConnect::MainOpener()),
      m_which(LinkListStore::FollowedLinksOfNow()) {}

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
            // With a last key of 12000 and 5000 keys a slice, the slices end at 5000, 10000 and
            // 12000.
            const int64_t upTo = from > m_last - keys ? m_last : from + keys;
            const size_t read = paths.size();
            LinkListStore::ReadFollowedLinkPaths(m_connection, m_which, m_next, upTo, paths);
            m_next = upTo;
            if (m_waiting)
                for (size_t i = read, end = paths.size(); i < end; ++i)
                    if (QString later = m_waiting->Follow(paths[i]); later != paths[i])
                        paths.push_back(std::move(later));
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

fswatch::FollowedPathsReads FollowedPathsRead::Reads(const std::vector<PathRename>& waiting) {
    std::shared_ptr<const RenameChain> chain;
    if (!waiting.empty())
        chain = std::make_shared<const RenameChain>(waiting);
    return [chain] {
        // Each call makes a new reader, while all of them share one chain. The shared pointer lets
        // copies of the returned function go on with the same reader.
        auto read = std::make_shared<FollowedPathsRead>(chain);
        return [read](std::vector<QString>& paths) { return read->Step(kSliceKeys, paths); };
    };
}
