#include "ValueListStore.h"

#include "app/data/ConnectionErrors.h"
#include "app/data/ConnectionGlobals.h"
#include "app/data/clsConnect.h"
#include "platform/ado/AdoConstants.h"
#include "platform/ado/RowReader.h"
#include "platform/core/AppError.h"

#include <QScopeGuard>

#include <algorithm>
#include <optional>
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

namespace {

Batch::Shared* gBatch = nullptr;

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

} // namespace

Batch::Batch() : m_shared(std::make_unique<Shared>()), m_outer(gBatch) {
    gBatch = m_shared.get();
}

Batch::~Batch() {
    gBatch = m_outer;
}

void ReadPairs(const QString& sql, const QString& keyField, const QString& textField,
               const std::function<void(const QString& key, const QString& text)>& add) {
    std::optional<clsConnect> own;
    clsConnect& cn = connectionFor(own);
    std::optional<ado::RowReader> rows;
    try {
        rows.emplace(cn.Conn, sql, ado::Params{}, ado::RowReader::Source::User);
    } catch (const AppError& e) {
        // Shown as a recordset's failed open shows it; the caller then
        // learns that nothing was read.
        ShowDescriptionBox(e);
        AppError closed(ado::errObjectClosed,
                        QStringLiteral("Operation is not allowed when the object is closed."));
        if (e.FollowsFailure())
            closed.MarkFollowsFailure();
        throw closed;
    }
    const int key = rows->FieldIndex(keyField);
    const int text = rows->FieldIndex(textField);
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
    std::vector<char>& texts = kept.chars;
    std::vector<size_t>& ends = kept.ends;
    const auto keep = [&texts, &ends](QByteArrayView bytes) {
        texts.insert(texts.end(), bytes.begin(), bytes.end());
        ends.push_back(texts.size());
    };
    const auto handOver = [&] {
        // The two texts are made again in place for each row.
        QString k, t;
        size_t at = 0;
        for (size_t i = 0; i + 1 < ends.size(); i += 2) {
            assignUtf8(k, QByteArrayView(texts.data() + at, qsizetype(ends[i] - at)));
            assignUtf8(t, QByteArrayView(texts.data() + ends[i], qsizetype(ends[i + 1] - ends[i])));
            at = ends[i + 1];
            add(k, t);
        }
    };
    try {
        while (rows->Next()) {
            keep(rows->Utf8(key));
            keep(rows->Utf8(text));
        }
    } catch (const AppError&) {
        handOver();
        throw;
    }
    rows.reset();
    handOver();
}

} // namespace ValueListStore
