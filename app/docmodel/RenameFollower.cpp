#include "RenameFollower.h"

#include "DocModelLog.h"
#include "LinkListStore.h"

#include "app/data/cDbConnect.h"
#include "app/foundation/NetworkPaths.h"
#include "app/foundation/ShellRoutines.h"
#include "app/foundation/SystemHelpers.h"
#include "app/users/CurrentUser.h"
#include "platform/ado/LockWaitLimit.h"
#include "platform/core/AppError.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>
#include <utility>

namespace {

// The first try again comes after this long, each next one after twice as
// long, up to the cap: a lock is soon let go, a path too long stays so.
constexpr int kFirstRetryMs = 30 * 1000;
constexpr int kLongestRetryMs = 60 * 60 * 1000;

bool sameRename(const PathRename& a, const PathRename& b) {
    return a.from == b.from && a.to == b.to && a.folder == b.folder;
}

std::vector<PathRename> readKept(const QString& file) {
    std::vector<PathRename> out;
    QFile in(file);
    if (!in.exists())
        return out;
    if (!in.open(QIODevice::ReadOnly)) {
        qCWarning(lcDocModel).noquote()
            << "the renames waiting in" << file << "could not be read:" << in.errorString();
        return out;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(in.readAll(), &error);
    if (!document.isArray()) {
        qCWarning(lcDocModel).noquote()
            << "the renames waiting in" << file << "are damaged and left:" << error.errorString();
        return out;
    }
    for (const QJsonValue& value : document.array()) {
        const QJsonObject o = value.toObject();
        PathRename r{o.value(QLatin1String("from")).toString(),
                     o.value(QLatin1String("to")).toString(),
                     o.value(QLatin1String("folder")).toBool()};
        if (!r.from.isEmpty() && !r.to.isEmpty())
            out.push_back(std::move(r));
    }
    return out;
}

} // namespace

RenameFollower::RenameFollower(QObject* parent)
    : QObject(parent), m_retryMs(kFirstRetryMs),
      m_thread([this](std::stop_token stop) { run(stop); }) {
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, [this] {
        std::vector<PathRename> again;
        again.swap(m_waiting);
        m_retryMs = std::min(m_retryMs * 2, kLongestRetryMs);
        enqueue(again, true);
    });
}

RenameFollower::~RenameFollower() {
    m_thread.request_stop();
    m_changed.notify_all();
    m_thread.join();
}

void RenameFollower::Follow(const std::vector<PathRename>& renames) {
    enqueue(renames, false);
}

void RenameFollower::enqueue(const std::vector<PathRename>& renames, bool retried) {
    if (renames.empty())
        return;
    Job job;
    job.renames = renames;
    job.retried = retried;
    // Read here: settings and names belong to the window's thread. The share
    // root once for the batch: a burst of thousands reads no setting each.
    const NetworkPaths share(ShareRoot(), {});
    for (const PathRename& r : renames)
        job.network.push_back(share.IsUnderShareRoot(r.from));
    job.context = {GetMachineName(), Variant(gUserName), gWindowsUserName, gComputerName};
    // For each batch, so it is always the window's database of now.
    job.open = cDbConnect::MainOpener();
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_changed.notify_all();
}

void RenameFollower::run(std::stop_token stop) {
    std::unique_lock lock(m_mutex);
    while (m_changed.wait(lock, stop, [this] { return !m_jobs.empty(); })) {
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_busy = true;
        lock.unlock();
        ado::Connection connection;
        QString failure;
        try {
            connection = job.open();
        } catch (const AppError& e) {
            failure = e.Description();
        }
        std::vector<RenameResult> results = follow(connection, job, failure);
        connection = ado::Connection();
        QMetaObject::invokeMethod(
            this,
            [this, results = std::move(results), retried = job.retried]() mutable {
                finished(std::move(results), retried);
            },
            Qt::QueuedConnection);
        lock.lock();
        m_busy = false;
        m_changed.notify_all();
    }
}

std::vector<RenameResult> RenameFollower::follow(ado::Connection& connection, const Job& job,
                                                 const QString& failure) {
    std::vector<RenameResult> results;
    // Stored as the links name them: a folder with its final "/".
    std::vector<PathRename> stored;
    for (const PathRename& seen : job.renames) {
        results.push_back({seen, 0, failure});
        stored.push_back(seen);
        if (seen.folder) {
            stored.back().from = AddBackslash(Variant(seen.from));
            stored.back().to = AddBackslash(Variant(seen.to));
        }
    }
    if (!failure.isEmpty())
        return results;
    // Together first: one commit for the whole burst.
    if (stored.size() > 1) {
        try {
            const std::vector<int> moved =
                LinkListStore::FollowRenames(connection, stored, job.network, job.context);
            for (size_t i = 0; i < results.size(); ++i)
                results[i].moved = moved[i];
            return results;
        } catch (const AppError& e) {
            // Another writer holding the links would hold each alone too:
            // all wait for the next try.
            if (e.Number() == ado::errLocked) {
                for (RenameResult& r : results)
                    r.error = e.Description();
                return results;
            }
        }
    }
    // One by one, so that one that cannot be written keeps none of the
    // others from it.
    for (size_t i = 0; i < stored.size(); ++i) {
        try {
            results[i].moved =
                LinkListStore::FollowRename(connection, stored[i], job.network[i], job.context);
        } catch (const AppError& e) {
            results[i].error = e.Description();
        }
    }
    return results;
}

void RenameFollower::KeepWaitingIn(const QString& file) {
    if (file == m_keptIn)
        return;
    std::vector<PathRename> kept = readKept(file);
    if (m_keptIn.isEmpty()) {
        // Failed before the file was known: kept with those of earlier runs.
        for (const PathRename& r : m_kept)
            if (std::none_of(kept.begin(), kept.end(),
                             [&](const PathRename& k) { return sameRename(k, r); }))
                kept.push_back(r);
    } else {
        // The old database's wait in its own file, for a run that uses it.
        m_waiting.clear();
        m_retry.stop();
        m_retryMs = kFirstRetryMs;
    }
    m_keptIn = file;
    m_kept = kept;
    writeKept();
    // Each waits in the file until it is followed; told before, not again.
    std::vector<PathRename> again;
    for (const PathRename& r : kept)
        if (std::none_of(m_waiting.begin(), m_waiting.end(),
                         [&](const PathRename& w) { return sameRename(w, r); }))
            again.push_back(r);
    enqueue(again, true);
}

void RenameFollower::writeKept() const {
    if (m_keptIn.isEmpty())
        return;
    if (m_kept.empty()) {
        QFile::remove(m_keptIn);
        return;
    }
    QJsonArray list;
    for (const PathRename& r : m_kept)
        list.append(QJsonObject{{QLatin1String("from"), r.from},
                                {QLatin1String("to"), r.to},
                                {QLatin1String("folder"), r.folder}});
    QSaveFile out(m_keptIn);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(QJsonDocument(list).toJson(QJsonDocument::Compact)) < 0 || !out.commit())
        qCWarning(lcDocModel).noquote()
            << "the renames waiting could not be kept in" << m_keptIn << ":" << out.errorString();
}

void RenameFollower::finished(std::vector<RenameResult> results, bool retried) {
    const size_t keptBefore = m_kept.size();
    bool followed = false;
    for (const RenameResult& r : results) {
        const auto kept = std::find_if(m_kept.begin(), m_kept.end(), [&](const PathRename& k) {
            return sameRename(k, r.rename);
        });
        if (r.error.isEmpty()) {
            if (kept != m_kept.end()) {
                m_kept.erase(kept);
                followed = true;
            }
            continue;
        }
        if (kept == m_kept.end())
            m_kept.push_back(r.rename);
        m_waiting.push_back(r.rename);
        qCWarning(lcDocModel).noquote()
            << "the links of" << r.rename.from << "did not follow its rename to" << r.rename.to
            << ":" << r.error << "; tried again later";
    }
    if (followed || m_kept.size() != keptBefore)
        writeKept();
    if (m_waiting.empty())
        m_retryMs = kFirstRetryMs;
    else if (!m_retry.isActive())
        m_retry.start(m_retryMs);
    emit Done(results, retried);
}

void RenameFollower::Finish() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
}
