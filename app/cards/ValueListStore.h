#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

// The rows of a value list's query on the active database.
namespace ValueListStore {

// Runs a query that may only read and hands each row's key and text to add,
// in the query's order (Null reads as empty text). The active descriptor is
// made with the default settings when there is none yet. Errors reach the
// caller; the rows handed over before one stay handed over.
void ReadPairs(const QString& sql, const QString& keyField, const QString& textField,
               const std::function<void(const QString& key, const QString& text)>& add);

// While one lives, the reads of ReadPairs share one connection: many lists
// read at once open the database once. Each read is still its own read-only
// statement.
class Batch {
public:
    Batch();
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    struct Shared;

private:
    std::unique_ptr<Shared> m_shared;
    Shared* m_outer; // a batch begun while another one lived
};

// While one lives, the queries it was given are read ahead, two at a time on
// threads and connections of their own, and ReadPairs takes each one's rows
// from there, once, as soon as they are in (after a moment with the box whose
// Cancel gives up the reads still running), instead of reading it again. A
// query with an empty part or that is not a single SELECT that only reads is
// not read ahead; one whose read ahead failed is read again by ReadPairs,
// which tells why as it always does.
class ReadAhead {
public:
    struct Query {
        QString sql;
        QString keyField;
        QString textField;
    };
    explicit ReadAhead(const std::vector<Query>& queries);
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    struct Shared;

private:
    std::unique_ptr<Shared> m_shared;
    Shared* m_outer; // a read ahead begun while another one lived
};

} // namespace ValueListStore
