#include "ValueListStore.h"

#include "CardsLog.h"

#include "app/data/ConnectionErrors.h"
#include "app/data/ConnectionGlobals.h"
#include "app/data/SqlGuards.h"
#include "app/data/TypedStatementWait.h"
#include "app/data/clsConnect.h"
#include "platform/ado/AdoConstants.h"
#include "platform/ado/RowReader.h"
#include "platform/core/AppError.h"
#include "platform/core/SwallowedError.h"

#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace ValueListStore {

// The texts of one read's rows side by side, and where each key and each
// text ends in them.
struct ReadTexts {
    std::vector<char> chars;
    std::vector<size_t> ends;
};

struct Batch::Shared {
    clsConnect cn;
    // Kept from read to read: the next list's texts go into memory already
    // in use, not into buffers that grow and fault in their pages again.
    ReadTexts texts;
    bool textsInUse = false;
    // Why reads failed, each told once: many lists of a start refused for
    // one reason (no reader login on the server) make one box.
    QSet<QString> told;
};

struct ReadAhead::Shared {
    // One query read ahead: its rows, or why its read was given up, once its
    // reader is done with it. A read that failed otherwise has neither: it
    // is made again where its failure can be told.
    struct Slot {
        Query query;
        std::optional<ReadTexts> texts;
        std::optional<AppError> givenUp;
        bool done = false;
        bool taken = false;
    };
    std::vector<Slot> reads;
    std::mutex lock;
    std::condition_variable changed;
    std::atomic<bool> cancelled{false};
    // The reads' own: the batch's connection stays free for this thread.
    clsConnect cn[2];
    std::jthread readers[2]; // last: they use the rest

    // Ends the statements being read; the readers then stop.
    void cancel() {
        cancelled = true;
        for (clsConnect& c : cn)
            c.Conn.Cancel();
    }
};

namespace {

Batch::Shared* gBatch = nullptr;
ReadAhead::Shared* gReadAhead = nullptr;

// How long a list waits for its read made ahead before the box's wait.
constexpr std::chrono::milliseconds kReadAheadQuietWait{50};

const QString kNotLoaded =
    QStringLiteral(" The list was not loaded; its statement can be changed in the list's design.");

// A read that ran out of time, or whose result passed a bound of a typed
// statement's: read again it would end the same way.
bool givesUp(const AppError& e) {
    return e.Number() == ado::errTimeout || e.Number() == ado::errMultipleStep;
}

// The read made ahead for these names, not yet taken, if any.
ReadAhead::Shared::Slot* slotFor(ReadAhead::Shared& ahead, const QString& sql,
                                 const QString& keyField, const QString& textField) {
    for (ReadAhead::Shared::Slot& slot : ahead.reads) {
        const ReadAhead::Query& q = slot.query;
        if (!slot.taken && q.sql == sql && q.keyField == keyField && q.textField == textField)
            return &slot;
    }
    return nullptr;
}

// Waits for a read made ahead to end. Most are in by the time their list
// asks; one still running after a moment gets the box with Cancel, which
// gives up this read and the ones after it.
void awaitRead(ReadAhead::Shared& ahead, const ReadAhead::Shared::Slot& slot) {
    const auto done = [&slot] { return slot.done; };
    {
        std::unique_lock lock(ahead.lock);
        if (ahead.changed.wait_for(lock, kReadAheadQuietWait, done))
            return;
    }
    WaitForTypedStatement([&ahead] { ahead.cancel(); },
                          [&] {
                              std::unique_lock lock(ahead.lock);
                              ahead.changed.wait(lock, done);
                          });
}

// The connection of the batch that lives, opened at its first read (again
// after a failed one); otherwise a connection of the read's own.
clsConnect& connectionFor(std::optional<clsConnect>& own) {
    if (!gBatch) {
        ConnectActive(own.emplace());
        return *own;
    }
    if (gBatch->cn.Conn.State() != ado::adStateOpen)
        ConnectActive(gBatch->cn);
    return gBatch->cn;
}

// Sets text to UTF-8 bytes in the memory text already holds where the bytes
// are ASCII, as most entries of a list are.
void assignUtf8(QString& text, QByteArrayView bytes) {
    const qsizetype n = bytes.size();
    const char* p = bytes.data();
    if (!std::all_of(p, p + n, [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        text = QString::fromUtf8(bytes);
        return;
    }
    text.resize(n);
    QChar* out = text.data();
    for (qsizetype i = 0; i < n; ++i)
        out[i] = QLatin1Char(p[i]);
}

// Hands each key and text a read kept over to add, in the read's order.
void handOverPairs(const ReadTexts& kept,
                   const std::function<void(const QString& key, const QString& text)>& add) {
    const std::vector<char>& texts = kept.chars;
    const std::vector<size_t>& ends = kept.ends;
    // The two texts are made again in place for each row.
    QString k, t;
    size_t at = 0;
    for (size_t i = 0; i + 1 < ends.size(); i += 2) {
        assignUtf8(k, QByteArrayView(texts.data() + at, qsizetype(ends[i] - at)));
        assignUtf8(t, QByteArrayView(texts.data() + ends[i], qsizetype(ends[i + 1] - ends[i])));
        at = ends[i + 1];
        add(k, t);
    }
}

// Steps through the rows, keeping each one's key and text side by side.
void stepPairs(ado::RowReader& rows, int key, int text, ReadTexts& kept) {
    while (rows.Next()) {
        for (const int column : {key, text}) {
            const QByteArrayView bytes = rows.Utf8(column);
            kept.chars.insert(kept.chars.end(), bytes.begin(), bytes.end());
            kept.ends.push_back(kept.chars.size());
        }
    }
}

// A query's rows read on a connection; none when anything fails: the read
// is then made again where its failure can be told, unless it would end the
// same way again (givenUp says why).
std::optional<ReadTexts> readAhead(clsConnect& cn, const ReadAhead::Query& query,
                                   std::optional<AppError>* givenUp) {
    try {
        ado::RowReader rows(cn.Conn, query.sql, ado::Params{}, ado::RowReader::Source::User);
        ReadTexts kept;
        stepPairs(rows, rows.FieldIndex(query.keyField), rows.FieldIndex(query.textField), kept);
        return kept;
    } catch (const AppError& e) {
        if (givesUp(e))
            givenUp->emplace(e);
        noteSwallowed(lcCards);
    } catch (const std::exception&) {
        noteSwallowed(lcCards);
    }
    return std::nullopt;
}

} // namespace

ReadAhead::ReadAhead(const std::vector<Query>& asked)
    : m_shared(std::make_unique<Shared>()), m_outer(gReadAhead) {
    gReadAhead = m_shared.get();
    // Users' statements are run ahead only where a list's load would run
    // them: whole, and a single SELECT that only reads.
    for (const Query& q : asked)
        if (!q.sql.isEmpty() && !q.keyField.isEmpty() && !q.textField.isEmpty() &&
            SqlGuards::IsSingleReadOnlySelect(q.sql))
            m_shared->reads.push_back({q, {}, {}});
    if (m_shared->reads.size() < 2) {
        m_shared->reads.clear();
        return;
    }
    for (clsConnect& cn : m_shared->cn) {
        ConnectActive(cn);
        if (cn.Conn.State() != ado::adStateOpen) {
            m_shared->reads.clear();
            return;
        }
    }
    // Two threads read every other query each, while this one fills the
    // lists read so far.
    Shared& shared = *m_shared;
    for (size_t first = 0; first < 2; ++first)
        shared.readers[first] = std::jthread([&shared, first] {
            for (size_t i = first; i < shared.reads.size(); i += 2) {
                Shared::Slot& slot = shared.reads[i];
                std::optional<ReadTexts> texts;
                std::optional<AppError> givenUp;
                if (!shared.cancelled)
                    texts = readAhead(shared.cn[first], slot.query, &givenUp);
                {
                    const std::lock_guard lock(shared.lock);
                    slot.texts = std::move(texts);
                    slot.givenUp = std::move(givenUp);
                    slot.done = true;
                }
                shared.changed.notify_all();
            }
        });
}

ReadAhead::~ReadAhead() {
    gReadAhead = m_outer;
    // Reads no list took are not waited for.
    bool running = false;
    {
        const std::lock_guard lock(m_shared->lock);
        running = std::any_of(m_shared->reads.begin(), m_shared->reads.end(),
                              [](const Shared::Slot& slot) { return !slot.done; });
    }
    if (running)
        m_shared->cancel();
    for (std::jthread& reader : m_shared->readers)
        if (reader.joinable())
            reader.join();
}

Batch::Batch() : m_shared(std::make_unique<Shared>()), m_outer(gBatch) {
    gBatch = m_shared.get();
}

Batch::~Batch() {
    gBatch = m_outer;
}

void ReadPairs(const QString& sql, const QString& keyField, const QString& textField,
               const std::function<void(const QString& key, const QString& text)>& add) {
    if (gReadAhead) {
        if (ReadAhead::Shared* const ahead = gReadAhead;
            auto* slot = slotFor(*ahead, sql, keyField, textField)) {
            // Taken before the wait: a load from the box's event loop reads its own.
            slot->taken = true;
            try {
                awaitRead(*ahead, *slot);
            } catch (const AppError& e) {
                throw AppError(e.Number(), e.Description() + kNotLoaded);
            }
            if (const auto texts = std::exchange(slot->texts, std::nullopt)) {
                handOverPairs(*texts, add);
                return;
            }
            if (slot->givenUp) {
                const AppError why = ahead->cancelled ? TypedStatementCancelled() : *slot->givenUp;
                throw AppError(why.Number(), why.Description() + kNotLoaded);
            }
        }
    }
    std::optional<clsConnect> own;
    clsConnect& cn = connectionFor(own);
    // The rows are stepped through first, their texts kept side by side,
    // and handed over after: stepping without the list's work in between
    // keeps the engine's sorted rows in the processor's caches. A read
    // begun while the batch's texts are handed over (from a box's event
    // loop) keeps its own.
    ReadTexts ownTexts;
    Batch::Shared* const batch = gBatch && !gBatch->textsInUse ? gBatch : nullptr;
    ReadTexts& kept = batch ? batch->texts : ownTexts;
    kept.chars.clear();
    kept.ends.clear();
    if (batch)
        batch->textsInUse = true;
    const auto release = qScopeGuard([batch] {
        if (batch)
            batch->textsInUse = false;
    });
    const auto handOver = [&] { handOverPairs(kept, add); };
    bool opened = false;
    try {
        // Read on a thread of its own: the statement is a user's, and may be slow.
        WaitForTypedStatement([&cn] { cn.Conn.Cancel(); },
                              [&] {
                                  ado::RowReader rows(cn.Conn, sql, ado::Params{},
                                                      ado::RowReader::Source::User);
                                  opened = true;
                                  const int key = rows.FieldIndex(keyField);
                                  const int text = rows.FieldIndex(textField);
                                  stepPairs(rows, key, text, kept);
                              });
    } catch (const AppError& e) {
        // A result past a bound is not held, in part either, nor the room
        // it took.
        if (e.Number() == ado::errMultipleStep) {
            kept = ReadTexts();
            throw AppError(e.Number(), e.Description() + kNotLoaded);
        }
        if (!opened) {
            // Shown as a recordset's failed open shows it, once in a batch;
            // the caller then learns that nothing was read, without another
            // box.
            bool tell = true;
            if (gBatch) {
                tell = !gBatch->told.contains(e.Description());
                gBatch->told.insert(e.Description());
            }
            if (tell)
                ShowDescriptionBox(e);
            AppError closed(ado::errObjectClosed,
                            QStringLiteral("Operation is not allowed when the object is closed."));
            closed.MarkFollowsFailure();
            throw closed;
        }
        handOver();
        throw;
    }
    handOver();
}

} // namespace ValueListStore
