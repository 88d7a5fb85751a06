#pragma once

#include "FileIdentity.h"
#include "FileTable.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace fswatch {

// A followed file as last known: its path and what tells it apart.
struct StoredIdentity {
    QString path;
    FileId id;
    QByteArray handle;
};

// What a save writes: the files of a table that no longer changes, and a
// few records beside them.
struct IdentitySnapshot {
    std::shared_ptr<const FileTable> files;
    std::vector<StoredIdentity> more;
};

// A change the watcher followed, kept in the journal until a snapshot holds
// it: a rename, or (to empty) another file that took the path from. A file's
// identity goes with it where known, so that a journal without a snapshot
// still knows the file.
struct StoredMove {
    QString from;
    QString to;
    bool folder = false;
    FileId id;
    QByteArray handle;
};

// The followed files' identities kept across runs in one folder (the
// program's home) for one key (a database on this computer): a snapshot
// replaced atomically, and a journal of the renames followed since, appended
// as they are seen, so that a program killed at any moment leaves every path
// a link may still name. A file that is truncated, damaged or made for
// another key is ignored with a line in the log.
class IdentityStore {
public:
    IdentityStore(const QString& folder, const QByteArray& key);
    ~IdentityStore();
    IdentityStore(const IdentityStore&) = delete;
    IdentityStore& operator=(const IdentityStore&) = delete;

    // Puts the snapshot's records into files, with the journal's changes
    // applied; a renamed path keeps its record under the old path too, since
    // a link may still name it.
    void Load(FileTable& files);

    // Appends changes to the journal (written at once: a killed program
    // loses nothing the kernel was handed).
    void Journal(const std::vector<StoredMove>& moves);

    // Starts replacing the snapshot with records; a write under way is
    // dropped. SaveStep writes a slice until the deadline and is true while
    // more remains; the journal then keeps only what came after the start.
    void BeginSave(IdentitySnapshot records);
    bool SaveStep(std::chrono::steady_clock::time_point deadline);
    bool Saving() const { return m_save != nullptr; }

    QString SnapshotPath() const { return m_snapshot; }
    QString JournalPath() const { return m_journal; }

private:
    struct Save;
    bool openJournal();
    void rewriteJournal();

    QString m_snapshot;
    QString m_journal;
    QByteArray m_key;
    uint64_t m_seq = 0;
    // Journal entries at or below this are in the snapshot.
    uint64_t m_savedSeq = 0;
    // Entries since the snapshot under way began, kept for the new journal.
    std::vector<QByteArray> m_sinceSave;
    std::unique_ptr<QFile> m_journalFile;
    std::unique_ptr<Save> m_save;
    // A write failed (a full disk, a read-only home): no more tries.
    bool m_failed = false;
};

} // namespace fswatch
