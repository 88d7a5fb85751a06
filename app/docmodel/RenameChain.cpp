/*
 * Sorts the renames into file and folder lists of ascending places, so that following a path looks
 * files up by hash, scans only the folders and takes whichever match comes first.
 */
#include "RenameChain.h"

#include <limits>
#include <utility>

RenameChain::RenameChain(std::vector<PathRename> renames) : m_renames(std::move(renames)) {
    for (size_t i = 0; i < m_renames.size(); ++i) {
        if (m_renames[i].folder)
            m_folders.push_back(i);
        else
            m_files[m_renames[i].from].push_back(i);
    }
}

QString RenameChain::Follow(const QString& start, const Applies& applies) const {
    constexpr size_t kNone = std::numeric_limits<size_t>::max();
    QString path = start;
    // The first rename after the one taken last that meets the path.
    for (size_t after = 0;;) {
        size_t next = kNone;
        QString to;
        if (const auto it = m_files.constFind(path); it != m_files.constEnd())
            for (const size_t r : *it)
                if (r >= after && (!applies || applies(r, path))) {
                    next = r;
                    to = m_renames[r].to;
                    break;
                }
        for (const size_t r : m_folders) {
            // Places ascend, so no later folder can beat the match already held, be it a file's or
            // a folder's.
            if (r >= next)
                break;
            const QString& from = m_renames[r].from;
            // With from "/a/b", "/a/b/x" matches and keeps its "/x", while "/a/bc" and "/a/b"
            // itself do not.
            if (r < after || path.size() <= from.size() || !path.startsWith(from) ||
                path[from.size()] != QLatin1Char('/') || (applies && !applies(r, path)))
                continue;
            next = r;
            to = m_renames[r].to + path.mid(from.size());
        }
        if (next == kNone)
            return path;
        path = to;
        // Moving past the one taken ends the loop even when a to b is followed by b to a.
        after = next + 1;
    }
}
