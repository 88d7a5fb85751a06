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

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>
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
};

struct ReadAhead::Shared {
    // The reads that succeeded, each with its query; taken once.
    std::vector<std::pair<Query, ReadTexts>> read;
    // The reads that ran out of time or were cancelled, with why: run again
    // they would only keep the user waiting as long once more.
    std::vector<std::pair<Query, AppError>> givenUp;
};

namespace {

Batch::Shared* gBatch = nullptr;
ReadAhead::Shared* gReadAhead = nullptr;

// What a read made ahead for these names left (its rows, or why it was
// given up), taken from it.
template <typename Kept>
std::optional<Kept> takeAhead(std::vector<std::pair<ReadAhead::Query, Kept>>& kept,
                              const QString& sql, const QString& keyField,
                              const QString& textField) {
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        const ReadAhead::Query& q = it->first;
        if (q.sql == sql && q.keyField == keyField && q.textField == textField) {
            Kept found = std::move(it->second);
            kept.erase(it);
            return found;
        }
    }
    return std::nullopt;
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
// is then made again where its failure can be told, unless it ran out of
// time (timedOut says so).
std::optional<ReadTexts> readAhead(clsConnect& cn, const ReadAhead::Query& query,
                                   std::optional<AppError>* timedOut) {
    try {
        ado::RowReader rows(cn.Conn, query.sql, ado::Params{}, ado::RowReader::Source::User);
        ReadTexts kept;
        stepPairs(rows, rows.FieldIndex(query.keyField), rows.FieldIndex(query.textField), kept);
        return kept;
    } catch (const AppError& e) {
        if (e.Number() == ado::errTimeout)
            timedOut->emplace(e);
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
    std::vector<Query> queries;
    for (const Query& q : asked)
        if (!q.sql.isEmpty() && !q.keyField.isEmpty() && !q.textField.isEmpty() &&
            SqlGuards::IsSingleReadOnlySelect(q.sql))
            queries.push_back(q);
    if (queries.size() < 2)
        return;
    // This thread reads one half on the reads' usual connection, a thread of
    // its own the other half on a second one, opened here.
    std::optional<clsConnect> own;
    clsConnect& mine = connectionFor(own);
    if (mine.Conn.State() != ado::adStateOpen)
        return;
    clsConnect other;
    ConnectActive(other);
    if (other.Conn.State() != ado::adStateOpen)
        return;
    std::vector<std::optional<ReadTexts>> read(queries.size());
    std::vector<std::optional<AppError>> timedOut(queries.size());
    std::atomic<bool> cancelled{false};
    const auto readEvery = [&](clsConnect& cn, size_t first) {
        for (size_t i = first; i < queries.size() && !cancelled; i += 2)
            read[i] = readAhead(cn, queries[i], &timedOut[i]);
    };
    // A list whose statement became slow must not hold the start: the user
    // can give the reads up, and the lists they were for are not loaded.
    try {
        WaitForTypedStatement(
            [&] {
                cancelled = true;
                mine.Conn.Cancel();
                other.Conn.Cancel();
            },
            [&] {
                std::jthread helper([&] { readEvery(other, 1); });
                readEvery(mine, 0);
            });
    } catch (const AppError&) {
        noteSwallowed(lcCards);
    }
    const AppError gaveUp(ado::errTimeout, QStringLiteral("The statement was cancelled."));
    for (size_t i = 0; i < queries.size(); ++i) {
        if (read[i])
            m_shared->read.emplace_back(queries[i], std::move(*read[i]));
        else if (timedOut[i])
            m_shared->givenUp.emplace_back(queries[i], cancelled ? gaveUp : *timedOut[i]);
    }
}

ReadAhead::~ReadAhead() {
    gReadAhead = m_outer;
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
        if (const auto ahead = takeAhead(gReadAhead->read, sql, keyField, textField)) {
            handOverPairs(*ahead, add);
            return;
        }
        if (const auto why = takeAhead(gReadAhead->givenUp, sql, keyField, textField))
            throw AppError(why->Number(),
                           why->Description() +
                               QStringLiteral(" The list was not loaded; its statement can be "
                                              "changed in the list's design."));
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
        if (!opened) {
            // Shown as a recordset's failed open shows it; the caller then
            // learns that nothing was read.
            ShowDescriptionBox(e);
            AppError closed(ado::errObjectClosed,
                            QStringLiteral("Operation is not allowed when the object is closed."));
            if (e.FollowsFailure())
                closed.MarkFollowsFailure();
            throw closed;
        }
        handOver();
        throw;
    }
    handOver();
}

} // namespace ValueListStore
