#pragma once

#include "PathRename.h"

#include "platform/ado/Connection.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// What became of one rename: the links it moved, or why it was not written.
struct RenameResult {
    PathRename rename;
    int moved = 0;
    QString error;
    // Under the share root: the rename is every computer's, not only this one's.
    bool network = false;
    // The database refuses it whenever it is tried (a path too long for the
    // column): it is not tried again and holds no later rename behind it.
    // The links that fit moved; refused names those that stay.
    bool givenUp = false;
    std::vector<RefusedMove> refused;
    // Each of those was told before, in this run or an earlier one.
    bool toldBefore = false;
};

// Follows the watcher's renames into the links on a thread of its own, in
// their order, a burst in one transaction (one by one when that fails for
// another reason than a held lock): the window only hands them
// over, so a lookup among a million links or a database another writer holds
// never stops it. A rename that could not be written is tried again later;
// its links stay where they are meanwhile, and so do those of later renames
// that touch its paths: they wait behind it, so renames are written in the
// order seen (a->b waiting, b->c after it: the link ends on c). One the
// database refuses for good is given up, and those behind it go on.
class RenameFollower : public QObject {
    Q_OBJECT
public:
    explicit RenameFollower(QObject* parent = nullptr);
    ~RenameFollower() override;
    RenameFollower(const RenameFollower&) = delete;
    RenameFollower& operator=(const RenameFollower&) = delete;

    // Hands renames over as the watcher saw them (a folder without its final
    // separator), with this computer's and the user's names of now, and the
    // followed paths another file took since: their links take its
    // identity, after the renames. An identity that cannot be written is
    // tried again with the next batch (the watcher's own store and the next
    // start keep it meanwhile).
    void Follow(const std::vector<PathRename>& renames, const std::vector<QString>& replaced = {});
    // Waits until every rename handed over was tried (the program's end).
    void Finish();
    // Renames that failed and wait to be tried again.
    const std::vector<PathRename>& Waiting() const { return m_waiting; }
    // Renames not followed yet, in their order, also those an earlier run
    // left in the file: a link may still name their old paths.
    const std::vector<PathRename>& NotFollowed() const { return m_kept; }
    // Keeps every rename that failed, until it is followed, in this file
    // (one for each database of this computer), and tries those an earlier
    // run left there now. Another file (the database was switched) leaves
    // the renames waiting for the old one in its file. The file also keeps
    // the links told to stay because their new path cannot be stored, so
    // that they are told once, until their file moves again.
    void KeepWaitingIn(const QString& file);

signals:
    // A batch handed over, tried; retried is true for renames tried again.
    void Done(const std::vector<RenameResult>& results, bool retried);

private:
    struct Job {
        std::vector<PathRename> renames;
        std::vector<QString> replaced;
        std::vector<bool> network;
        RenameContext context;
        // Opened on the follower's thread: a new server session may take a while.
        std::function<ado::Connection()> open;
        bool retried = false;
    };
    void enqueue(const std::vector<PathRename>& renames, bool retried,
                 const std::vector<QString>& replaced = {});
    // Writes the identities of the paths other files took (those of the
    // batch after the ones that failed before). On the follower's thread.
    void writeIdentities(ado::Connection& connection, const Job& job, const QString& failure);
    // Marks a refusal told before, and keeps the new ones as told.
    void noteTold(RenameResult& result);
    void run(std::stop_token stop);
    // Tries a batch's renames on connection (failure: why it could not be
    // opened), what became of each. On the follower's thread.
    std::vector<RenameResult> follow(ado::Connection& connection, const Job& job,
                                     const QString& failure);
    // Whether the rename must wait behind one that waits already; if so,
    // it waits too and the result says behind which.
    bool holdBehindWaiting(RenameResult& result);
    void finished(std::vector<RenameResult> results, bool retried);
    void writeKept() const;

    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::deque<Job> m_jobs;
    bool m_busy = false;
    // The database was switched: what waited for the old one holds nothing.
    bool m_forgetHeld = false;
    // The follower thread's own: the renames not written yet, in their order.
    std::vector<PathRename> m_held;
    std::vector<PathRename> m_waiting;
    // Identities not written yet; the follower thread's own.
    std::vector<QString> m_replaced;
    // Failed and not followed since: what the file keeps.
    std::vector<PathRename> m_kept;
    // Links told to stay (their file's rename that could not be stored).
    std::vector<PathRename> m_told;
    QString m_keptIn;
    QTimer m_retry;
    int m_retryMs;
    // Last: it stops and joins first, while the rest is still there.
    std::jthread m_thread;
};
