/*
 * Keeps a FileTable across runs in two files: a snapshot of the records and a journal of the moves
 * since. Load reads the snapshot, applies the journal entries numbered after it and opens the
 * journal for more, which Journal appends. BeginSave and repeated SaveStep calls write a new
 * snapshot in slices, after which rewriteJournal leaves only the entries made meanwhile. A
 * sequence number joins the two files: the snapshot records the last move it contains. Both start
 * with a magic and the key, and checksums cover the snapshot as a whole and each journal entry.
 */
#include "IdentityStore.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>

#include <QHash>
#include <algorithm>
#include <cstring>

Q_DECLARE_LOGGING_CATEGORY(lcInotify)

namespace fswatch {

namespace {

constexpr char kSnapshotMagic[8] = {'T', 'B', 'I', 'D', 'S', 'N', 'P', '1'};
constexpr char kJournalMagic[8] = {'T', 'B', 'I', 'D', 'J', 'R', 'N', '1'};
// Records written between two reads of the clock.
constexpr size_t kRecordsPerSlice = 2048;
// No path or handle comes near this; a larger length is damage.
constexpr uint32_t kMaxField = 1 << 20;

// Passing an earlier result as h goes on from it, so data summed in pieces gives the same value as
// in one go; FileReader and Save rely on this and start from the same number.
uint64_t checksum(const char* data, qsizetype size, uint64_t h = 0xcbf29ce484222325ULL) {
    for (qsizetype i = 0; i < size; ++i) {
        h ^= static_cast<unsigned char>(data[i]);
        h *= 0x100000001b3ULL;
    }
    return h;
}

template <typename T> void put(QByteArray& out, T value) {
    // Low byte first whatever the machine: a uint32_t of 258 is written 02 01 00 00.
    for (size_t i = 0; i < sizeof(T); ++i)
        out.append(static_cast<char>((static_cast<uint64_t>(value) >> (8 * i)) & 0xff));
}

void putBytes(QByteArray& out, const QByteArray& bytes) {
    put<uint32_t>(out, static_cast<uint32_t>(bytes.size()));
    out.append(bytes);
}

// Reads what put wrote; any read past the end or oversized field fails it.
class Reader {
public:
    Reader(const char* data, qsizetype size) : m_data(data), m_size(size) {}
    template <typename T> bool get(T& value) {
        if (m_size - m_pos < qsizetype(sizeof(T)))
            return false;
        uint64_t v = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            v |= uint64_t(static_cast<unsigned char>(m_data[m_pos + qsizetype(i)])) << (8 * i);
        m_pos += qsizetype(sizeof(T));
        value = static_cast<T>(v);
        return true;
    }
    bool getBytes(QByteArray& bytes) {
        uint32_t n = 0;
        // The length is checked before anything is copied, so a damaged one cannot ask for more
        // than the data holds.
        if (!get(n) || n > kMaxField || m_size - m_pos < qsizetype(n))
            return false;
        bytes = QByteArray(m_data + m_pos, n);
        m_pos += n;
        return true;
    }
    bool skipMagic(const char (&magic)[8]) {
        if (m_size - m_pos < 8 || std::memcmp(m_data + m_pos, magic, 8) != 0)
            return false;
        m_pos += 8;
        return true;
    }
    qsizetype pos() const { return m_pos; }
    bool atEnd() const { return m_pos == m_size; }

private:
    const char* m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
};

// Reads what put wrote from a file a block at a time, keeping the checksum
// of what it read: a snapshot of many records is never held whole.
class FileReader {
public:
    explicit FileReader(QFile& file) : m_file(file) {}
    template <typename T> bool get(T& value) {
        if (!fill(qsizetype(sizeof(T))))
            return false;
        Reader(m_buffer.constData() + m_pos, qsizetype(sizeof(T))).get(value);
        consume(qsizetype(sizeof(T)));
        return true;
    }
    bool getBytes(QByteArray& bytes) {
        uint32_t n = 0;
        if (!get(n) || n > kMaxField || !fill(qsizetype(n)))
            return false;
        bytes = QByteArray(m_buffer.constData() + m_pos, qsizetype(n));
        consume(qsizetype(n));
        return true;
    }
    bool skipMagic(const char (&magic)[8]) {
        if (!fill(8) || std::memcmp(m_buffer.constData() + m_pos, magic, 8) != 0)
            return false;
        consume(8);
        return true;
    }
    bool atEnd() { return !fill(1); }
    // The checksum of all read so far.
    uint64_t sum() const { return m_sum; }

private:
    // Makes n unread bytes available at m_pos: moves the unread rest to the front and asks for at
    // least a 1 MiB block behind it. False when the file ends first.
    bool fill(qsizetype n) {
        constexpr qsizetype kBlock = 1 << 20;
        if (m_buffer.size() - m_pos >= n)
            return true;
        m_buffer.remove(0, m_pos);
        m_pos = 0;
        while (m_buffer.size() < n) {
            const QByteArray more = m_file.read(std::max(kBlock, n - m_buffer.size()));
            if (more.isEmpty())
                return false;
            m_buffer += more;
        }
        return true;
    }
    void consume(qsizetype n) {
        // Only bytes handed out are summed, not those merely buffered, so sum() stops exactly
        // where the caller has read to.
        m_sum = checksum(m_buffer.constData() + m_pos, n, m_sum);
        m_pos += n;
    }

    QFile& m_file;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    uint64_t m_sum = 0xcbf29ce484222325ULL;
};

QByteArray header(const char (&magic)[8], const QByteArray& key) {
    QByteArray out(magic, 8);
    putBytes(out, key);
    return out;
}

// What a journal entry holds: a file renamed, a folder renamed, or another
// file at a path.
enum EntryKind : uint8_t { kFileMove = 0, kFolderMove = 1, kTook = 2 };

// Layout: body length, body, checksum of the body, so that Load can check each entry by itself.
// The identity at the body's end is optional, and Load tells its absence by the body ending there.
QByteArray journalEntry(uint64_t seq, const StoredMove& move) {
    QByteArray body;
    put<uint64_t>(body, seq);
    put<uint8_t>(body, move.folder ? kFolderMove : move.to.isEmpty() ? kTook : kFileMove);
    putBytes(body, move.from.toUtf8());
    putBytes(body, move.to.toUtf8());
    // Entries of earlier versions end here.
    if (move.id.valid()) {
        put<uint64_t>(body, move.id.dev);
        put<uint64_t>(body, move.id.ino);
        putBytes(body, move.handle);
    }
    QByteArray entry;
    putBytes(entry, body);
    put<uint64_t>(entry, checksum(body.constData(), body.size()));
    return entry;
}

void ignored(const QString& path, const char* why) {
    qCWarning(lcInotify).noquote() << "the followed files' identities in" << path << why;
}

bool openToRead(QFile& f) {
    if (!f.exists())
        return false;
    if (!f.open(QIODevice::ReadOnly)) {
        qCWarning(lcInotify).noquote() << "cannot read" << f.fileName() << ":" << f.errorString();
        return false;
    }
    return true;
}

bool readAll(const QString& path, QByteArray& bytes) {
    QFile f(path);
    if (!openToRead(f))
        return false;
    bytes = f.readAll();
    return true;
}

// Moves of a path keep the old one: a link may still name it. The identity
// an entry carries is the watcher's latest word on the file.
void applyMove(FileTable& files, const StoredMove& m) {
    FileTable::Entry entry;
    const bool known = m.id.valid();
    if (known)
        entry = {m.id, m.handle};
    if (m.to.isEmpty()) {
        if (known)
            files.Put(m.from, entry);
        return;
    }
    if (!m.folder) {
        // Asked before anything is put: an entry already at from is left as it is, and only the
        // target gets the identity the move carries. Without one, the entry at from is copied;
        // when that is missing too, there is nothing to apply.
        const bool before = files.Contains(m.from);
        if (!known && !files.Find(m.from, entry))
            return;
        if (!before)
            files.Put(m.from, entry);
        files.Put(m.to, entry);
        return;
    }
    // Inside returns a list of its own, so the table may change in the loop. From "/a/b" to
    // "/a/c", the file "/a/b/x/f" is also put at "/a/c/x/f". Each file keeps its own identity; one
    // carried by the folder's move is not used.
    for (const QString& path : files.Inside(m.from))
        if (files.Find(path, entry))
            files.Put(m.to + path.mid(m.from.size()), entry);
}

// The name comes from the key's hash, so that different keys use different files in one folder;
// the full key inside them is still compared in Load.
QString storeName(const QString& folder, const QByteArray& key) {
    return folder + QStringLiteral("/followed-") +
           QString::fromLatin1(
               QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16));
}

} // namespace

// The state of one snapshot being written, kept between SaveStep calls. Destroying it without a
// commit makes QSaveFile discard the new file and leave the old snapshot.
struct IdentityStore::Save {
    explicit Save(const QString& path) : file(path) {}
    QSaveFile file;
    IdentitySnapshot records;
    size_t count = 0;
    // The next slot of the table, then of the records beside it.
    size_t slot = 0;
    size_t more = 0;
    uint64_t seq = 0;
    uint64_t sum = 0xcbf29ce484222325ULL;

    // Callers may leave the result unread: QSaveFile remembers a failed write, and commit then
    // returns false.
    bool write(const QByteArray& bytes) {
        sum = checksum(bytes.constData(), bytes.size(), sum);
        return file.write(bytes) == bytes.size();
    }
};

IdentityStore::IdentityStore(const QString& folder, const QByteArray& key)
    : m_snapshot(storeName(folder, key) + QStringLiteral(".ids")),
      m_journal(storeName(folder, key) + QStringLiteral(".journal")), m_key(key) {}

// Stands here because the pointer to Save needs the complete type to delete it.
IdentityStore::~IdentityStore() = default;

void IdentityStore::Load(FileTable& files) {
    if (QFile file(m_snapshot); openToRead(file)) {
        FileReader in(file);
        QByteArray key;
        uint64_t seq = 0;
        uint64_t count = 0;
        bool ok = in.skipMagic(kSnapshotMagic) && in.getBytes(key);
        if (ok && key != m_key) {
            ignored(m_snapshot, "belong to another database or computer and are ignored");
            ok = false;
        } else if (ok && in.get(seq) && in.get(count)) {
            for (uint64_t i = 0; ok && i < count; ++i) {
                FileTable::Entry r;
                QByteArray path;
                ok = in.get(r.id.dev) && in.get(r.id.ino) && in.getBytes(r.handle) &&
                     in.getBytes(path);
                if (ok && r.id.valid())
                    files.Put(QString::fromUtf8(path), r);
            }
            // Taken before the stored checksum is read, because reading it would add its own bytes
            // to the running sum.
            const uint64_t body = in.sum();
            uint64_t sum = 0;
            ok = ok && in.get(sum) && in.atEnd() && sum == body;
            if (!ok)
                ignored(m_snapshot, "are truncated or damaged and are ignored");
        } else if (ok) {
            ignored(m_snapshot, "are truncated or damaged and are ignored");
            ok = false;
        } else {
            ignored(m_snapshot, "are in no format of this program and are ignored");
        }
        // The records went into the table before the checksum at the end could be checked, so a
        // bad snapshot empties it again. With m_savedSeq at 0 no journal entry counts as saved,
        // since Journal raises the number before using it.
        if (ok) {
            m_savedSeq = seq;
        } else {
            files.Clear();
            m_savedSeq = 0;
        }
    }
    m_seq = m_savedSeq;
    m_sinceSave.clear();
    bool journalSound = !QFile::exists(m_journal);
    if (QByteArray bytes; readAll(m_journal, bytes)) {
        Reader in(bytes.constData(), bytes.size());
        QByteArray key;
        if (!in.skipMagic(kJournalMagic) || !in.getBytes(key)) {
            ignored(m_journal, "are in no format of this program and are ignored");
        } else if (key != m_key) {
            ignored(m_journal, "belong to another database or computer and are ignored");
        } else {
            journalSound = true;
            while (!in.atEnd()) {
                QByteArray body;
                uint64_t sum = 0;
                // An entry cut short, as when the program was killed while writing, fails here.
                // Those after it cannot be found, since each is reached through the length of the
                // one before.
                if (!in.getBytes(body) || !in.get(sum) ||
                    sum != checksum(body.constData(), body.size())) {
                    ignored(m_journal, "end in a damaged entry, ignored with the rest; the "
                                       "entries before it are kept");
                    journalSound = false;
                    break;
                }
                Reader entry(body.constData(), body.size());
                uint64_t seq = 0;
                uint8_t kind = 0;
                QByteArray from;
                QByteArray to;
                StoredMove move;
                bool ok = entry.get(seq) && entry.get(kind) && kind <= kTook &&
                          entry.getBytes(from) && entry.getBytes(to);
                if (ok && !entry.atEnd())
                    ok = entry.get(move.id.dev) && entry.get(move.id.ino) &&
                         entry.getBytes(move.handle) && entry.atEnd();
                if (!ok || (kind == kTook && !move.id.valid())) {
                    ignored(m_journal, "hold a damaged entry, ignored with the rest; the "
                                       "entries before it are kept");
                    journalSound = false;
                    break;
                }
                // The snapshot already holds these: with m_savedSeq 40, entry 40 is passed over
                // and 41 applied.
                if (seq <= m_savedSeq)
                    continue;
                m_seq = std::max(m_seq, seq);
                move.from = QString::fromUtf8(from);
                move.to = kind == kTook ? QString() : QString::fromUtf8(to);
                move.folder = kind == kFolderMove;
                applyMove(files, move);
            }
        }
    }
    if (!files.Empty())
        qCInfo(lcInotify).noquote()
            << "read the identities of" << files.Size() << "followed files from" << m_snapshot;
    if (journalSound && QFile::exists(m_journal)) {
        openJournal();
    } else {
        // What could be read goes to a new snapshot, and the journal starts
        // again behind it: nothing is appended to a damaged one.
        BeginSave({std::make_shared<FileTable>(files), {}});
        // With a deadline that never comes, SaveStep returns only once the save is over, so Load
        // ends with the new files written or the failure logged.
        while (SaveStep(std::chrono::steady_clock::time_point::max())) {
        }
    }
}

bool IdentityStore::openJournal() {
    m_journalFile = std::make_unique<QFile>(m_journal);
    if (!m_journalFile->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        qCWarning(lcInotify).noquote()
            << "cannot write" << m_journal << ":" << m_journalFile->errorString()
            << "; renames followed now are not kept across runs";
        m_journalFile.reset();
        return false;
    }
    m_journalFile->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Only a new file lacks the header; one from rewriteJournal or an earlier run has it already.
    if (m_journalFile->size() == 0)
        m_journalFile->write(header(kJournalMagic, m_key));
    return true;
}

void IdentityStore::Journal(const std::vector<StoredMove>& moves) {
    if (moves.empty())
        return;
    QByteArray bytes;
    for (const StoredMove& m : moves) {
        const QByteArray entry = journalEntry(++m_seq, m);
        // The running snapshot was numbered in BeginSave and does not hold this move, so the entry
        // is kept for rewriteJournal to carry over.
        if (m_save)
            m_sinceSave.push_back(entry);
        bytes += entry;
    }
    // One write: the kernel holds it even when the program is killed next.
    if (m_journalFile && m_journalFile->write(bytes) != bytes.size()) {
        qCWarning(lcInotify).noquote()
            << "cannot write" << m_journal << ":" << m_journalFile->errorString();
        // With the file closed, moves are still numbered but not written until a later save opens
        // the journal again.
        m_journalFile.reset();
    }
}

// The records must contain every move journaled so far: the snapshot takes the current m_seq, and
// Load skips entries up to it. The table is shared and read over many steps, so it must not change
// until the save ends. After one failed save, later calls do nothing.
void IdentityStore::BeginSave(IdentitySnapshot records) {
    if (m_failed)
        return;
    m_save = std::make_unique<Save>(m_snapshot);
    m_sinceSave.clear();
    if (!m_save->file.open(QIODevice::WriteOnly)) {
        qCWarning(lcInotify).noquote()
            << "cannot write" << m_snapshot << ":" << m_save->file.errorString()
            << "; the followed files' identities are not kept in this run";
        m_save.reset();
        m_failed = true;
        return;
    }
    m_save->file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_save->records = std::move(records);
    if (!m_save->records.files)
        m_save->records.files = std::make_shared<FileTable>();
    // The count goes into the header before the records; Load reads exactly that many and then
    // expects the checksum.
    m_save->count = m_save->records.files->Size() + m_save->records.more.size();
    m_save->seq = m_seq;
    QByteArray head = header(kSnapshotMagic, m_key);
    put<uint64_t>(head, m_save->seq);
    put<uint64_t>(head, m_save->count);
    m_save->write(head);
}

// Writes slices of up to kRecordsPerSlice records and looks at the clock after each, so a call
// makes progress even when the deadline has passed. True means call again; false means the save is
// over, done or failed, or none was running.
bool IdentityStore::SaveStep(std::chrono::steady_clock::time_point deadline) {
    if (!m_save)
        return false;
    Save& s = *m_save;
    const FileTable& files = *s.records.files;
    const std::vector<StoredIdentity>& more = s.records.more;
    const auto putRecord = [](QByteArray& out, const QString& path, const FileId& id,
                              const QByteArray& handle) {
        put<uint64_t>(out, id.dev);
        put<uint64_t>(out, id.ino);
        putBytes(out, handle);
        putBytes(out, path.toUtf8());
    };
    QByteArray chunk;
    QString path;
    FileTable::Entry entry;
    for (;;) {
        chunk.clear();
        size_t n = 0;
        for (; n < kRecordsPerSlice && s.slot < files.SlotCount(); ++s.slot)
            if (files.Slot(s.slot, path, entry)) {
                putRecord(chunk, path, entry.id, entry.handle);
                ++n;
            }
        // Begins only once the table is through, filling up the same slice. These records come
        // last, so for a path in both places the later Put wins in Load.
        for (; n < kRecordsPerSlice && s.slot == files.SlotCount() && s.more < more.size();
             ++s.more, ++n)
            putRecord(chunk, more[s.more].path, more[s.more].id, more[s.more].handle);
        s.write(chunk);
        if (s.slot == files.SlotCount() && s.more == more.size())
            break;
        if (std::chrono::steady_clock::now() >= deadline)
            return true;
    }
    QByteArray tail;
    put<uint64_t>(tail, s.sum);
    s.file.write(tail);
    const std::unique_ptr<Save> done = std::move(m_save);
    if (!done->file.commit()) {
        qCWarning(lcInotify).noquote()
            << "cannot write" << m_snapshot << ":" << done->file.errorString()
            << "; the followed files' identities are not kept in this run";
        m_failed = true;
        return false;
    }
    m_savedSeq = done->seq;
    // The journal is cut only after the new snapshot is in place. If the run ends between the two,
    // the old journal is still there and its numbers tell Load which entries to skip.
    rewriteJournal();
    qCInfo(lcInotify).noquote() << "kept the identities of" << done->count << "followed files in"
                                << m_snapshot;
    return false;
}

void IdentityStore::rewriteJournal() {
    // Closed first, because the commit puts a new file in the old one's place and an open
    // descriptor would go on writing to the replaced one.
    m_journalFile.reset();
    QSaveFile file(m_journal);
    if (file.open(QIODevice::WriteOnly)) {
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write(header(kJournalMagic, m_key));
        for (const QByteArray& entry : m_sinceSave)
            file.write(entry);
        if (!file.commit())
            qCWarning(lcInotify).noquote()
                << "cannot write" << m_journal << ":" << file.errorString();
    }
    m_sinceSave.clear();
    openJournal();
}

} // namespace fswatch
