#include "RenameFollower.h"

#include "DocModelLog.h"
#include "LinkListStore.h"

#include "app/data/cDbConnect.h"
#include "app/foundation/NetworkPaths.h"
#include "app/foundation/ShellRoutines.h"
#include "app/foundation/SystemHelpers.h"
#include "app/users/CurrentUser.h"
#include "platform/ado/AdoConstants.h"
#include "platform/ado/LockWaitLimit.h"
#include "platform/core/AppError.h"

#include <QFile>
#include <QFileInfo>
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

// A failure that trying again cannot mend: the rows refuse the value
// itself. A lock, a time-out or a lost connection passes.
bool refusedForGood(const AppError& e) {
    const long number = e.Number();
    return number == ado::errMultipleStep || number == ado::errIntegrity ||
           number == ado::errCannotConvert;
}

bool sameRename(const PathRename& a, const PathRename& b) {
    return a.from == b.from && a.to == b.to && a.folder == b.folder;
}

// Whether one path is the other or lies inside it.
bool samePlace(QString a, QString b) {
    while (a.size() > 1 && a.endsWith(QLatin1Char('/')))
        a.chop(1);
    while (b.size() > 1 && b.endsWith(QLatin1Char('/')))
        b.chop(1);
    const auto inside = [](const QString& inner, const QString& outer) {
        return inner.size() > outer.size() && inner.startsWith(outer) &&
               (outer.endsWith(QLatin1Char('/')) || inner.at(outer.size()) == QLatin1Char('/'));
    };
    return a == b || inside(a, b) || inside(b, a);
}

// Whether a later rename must be written after an earlier one: it moves
// links the earlier one moves or puts there, or puts links where the
// earlier one takes them from. Two that only end in one place move
// different links, in either order.
bool mustFollow(const PathRename& earlier, const PathRename& later) {
    return samePlace(later.from, earlier.from) || samePlace(later.from, earlier.to) ||
           samePlace(later.to, earlier.from);
}

// What the file keeps: renames waiting, and links told to stay.
struct KeptRenames {
    std::vector<PathRename> waiting;
    std::vector<PathRename> told;
};

const QLatin1String kTold("told");

KeptRenames readKept(const QString& file) {
    KeptRenames out;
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
        if (r.from.isEmpty() || r.to.isEmpty())
            continue;
        // A told link matters while its file is where it could not follow.
        if (!o.value(kTold).toBool())
            out.waiting.push_back(std::move(r));
        else if (QFileInfo::exists(r.to))
            out.told.push_back(std::move(r));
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

void RenameFollower::Follow(const std::vector<PathRename>& renames,
                            const std::vector<QString>& replaced) {
    enqueue(renames, false, replaced);
}

void RenameFollower::enqueue(const std::vector<PathRename>& renames, bool retried,
                             const std::vector<QString>& replaced) {
    if (renames.empty() && replaced.empty())
        return;
    Job job;
    job.renames = renames;
    job.retried = retried;
    // Read here: settings and names belong to the window's thread. The share
    // root once for the batch: a burst of thousands reads no setting each.
    const NetworkPaths share(ShareRoot(), {});
    const auto own = [&share](const QString& path) {
        return !path.isEmpty() && !share.IsUnderShareRoot(path);
    };
    for (const PathRename& r : renames) {
        job.network.push_back(share.IsUnderShareRoot(r.from));
        // Links already where a file went name that file now, as where one
        // was made: the identities are written once, after the renames.
        if (!r.folder && !job.network.back() && own(r.to))
            job.replaced.push_back(r.to);
    }
    for (const QString& path : replaced)
        if (own(path))
            job.replaced.push_back(path);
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
        if (m_forgetHeld) {
            m_held.clear();
            m_replaced.clear();
            m_forgetHeld = false;
        }
        lock.unlock();
        ado::Connection connection;
        QString failure;
        try {
            connection = job.open();
        } catch (const AppError& e) {
            failure = e.Description();
        }
        std::vector<RenameResult> results = follow(connection, job, failure);
        writeIdentities(connection, job, failure);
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

void RenameFollower::writeIdentities(ado::Connection& connection, const Job& job,
                                     const QString& failure) {
    m_replaced.insert(m_replaced.end(), job.replaced.begin(), job.replaced.end());
    if (m_replaced.empty() || !failure.isEmpty())
        return;
    // Each path's file is read as it is written: the order they came in
    // does not matter.
    std::sort(m_replaced.begin(), m_replaced.end());
    m_replaced.erase(std::unique(m_replaced.begin(), m_replaced.end()), m_replaced.end());
    try {
        const long written =
            LinkListStore::WriteFileIdentities(connection, m_replaced, job.context.machine);
        if (written > 0)
            qCInfo(lcDocModel).noquote()
                << written << "links name the file that took their path now, of"
                << m_replaced.size() << "paths";
        m_replaced.clear();
    } catch (const AppError& e) {
        qCWarning(lcDocModel).noquote()
            << "the identities of" << m_replaced.size()
            << "linked files that took the place of others were not written:" << e.Description()
            << "; tried again with the next renames";
    }
}

bool RenameFollower::holdBehindWaiting(RenameResult& result) {
    const auto ahead = std::find_if(m_held.begin(), m_held.end(), [&](const PathRename& held) {
        return mustFollow(held, result.rename);
    });
    if (ahead == m_held.end())
        return false;
    result.error =
        QStringLiteral("waits for the rename of %1 to %2 before it").arg(ahead->from, ahead->to);
    m_held.push_back(result.rename);
    return true;
}

std::vector<RenameResult> RenameFollower::follow(ado::Connection& connection, const Job& job,
                                                 const QString& failure) {
    std::vector<RenameResult> results;
    // Tried now: none of these waits behind itself.
    for (const PathRename& seen : job.renames)
        std::erase_if(m_held, [&](const PathRename& held) { return sameRename(held, seen); });
    // Stored as the links name them: a folder with its final "/". Those that
    // touch a rename still waiting wait behind it, the others are tried.
    std::vector<PathRename> stored;
    std::vector<bool> network;
    std::vector<size_t> tried;
    for (size_t i = 0; i < job.renames.size(); ++i) {
        const PathRename& seen = job.renames[i];
        results.push_back({seen, 0, failure, job.network[i], false, {}, false});
        if (!failure.isEmpty()) {
            m_held.push_back(seen);
            continue;
        }
        if (holdBehindWaiting(results.back()))
            continue;
        tried.push_back(i);
        network.push_back(job.network[i]);
        stored.push_back(seen);
        if (seen.folder) {
            stored.back().from = AddBackslash(Variant(seen.from));
            stored.back().to = AddBackslash(Variant(seen.to));
        }
    }
    if (stored.empty())
        return results;
    // Links whose new path cannot be stored stay: the rename is over for them.
    const auto take = [](RenameResult& result, const FollowedRename& followed) {
        result.moved = followed.moved;
        if (followed.refused.empty())
            return;
        result.refused = followed.refused;
        result.error = followed.refused.front().why;
        result.givenUp = true;
    };
    // Together first: one commit for the whole burst.
    if (stored.size() > 1) {
        try {
            const std::vector<FollowedRename> followed =
                LinkListStore::FollowRenames(connection, stored, network, job.context);
            for (size_t k = 0; k < tried.size(); ++k)
                take(results[tried[k]], followed[k]);
            return results;
        } catch (const AppError& e) {
            // Another writer holding the links would hold each alone too:
            // all wait for the next try.
            if (e.Number() == ado::errLocked) {
                for (const size_t i : tried) {
                    results[i].error = e.Description();
                    m_held.push_back(results[i].rename);
                }
                return results;
            }
        }
    }
    // One by one, so that one that cannot be written keeps none of the
    // others from it, but those that touch its paths.
    for (size_t k = 0; k < tried.size(); ++k) {
        RenameResult& result = results[tried[k]];
        if (holdBehindWaiting(result))
            continue;
        try {
            take(result,
                 LinkListStore::FollowRename(connection, stored[k], network[k], job.context));
        } catch (const AppError& e) {
            result.error = e.Description();
            result.givenUp = refusedForGood(e);
            if (!result.givenUp)
                m_held.push_back(result.rename);
        }
    }
    return results;
}

void RenameFollower::KeepWaitingIn(const QString& file) {
    if (file == m_keptIn)
        return;
    KeptRenames read = readKept(file);
    std::vector<PathRename>& kept = read.waiting;
    if (m_keptIn.isEmpty()) {
        // Failed or told before the file was known: kept with those of
        // earlier runs.
        const auto add = [](std::vector<PathRename>& to, const std::vector<PathRename>& more) {
            for (const PathRename& r : more)
                if (std::none_of(to.begin(), to.end(),
                                 [&](const PathRename& k) { return sameRename(k, r); }))
                    to.push_back(r);
        };
        add(kept, m_kept);
        add(read.told, m_told);
    } else {
        // The old database's wait in its own file, for a run that uses it.
        m_waiting.clear();
        m_retry.stop();
        m_retryMs = kFirstRetryMs;
        const std::lock_guard lock(m_mutex);
        m_forgetHeld = true;
    }
    m_keptIn = file;
    m_kept = kept;
    m_told = std::move(read.told);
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
    if (m_kept.empty() && m_told.empty()) {
        QFile::remove(m_keptIn);
        return;
    }
    QJsonArray list;
    for (const PathRename& r : m_kept)
        list.append(QJsonObject{{QLatin1String("from"), r.from},
                                {QLatin1String("to"), r.to},
                                {QLatin1String("folder"), r.folder}});
    for (const PathRename& r : m_told)
        list.append(QJsonObject{{QLatin1String("from"), r.from},
                                {QLatin1String("to"), r.to},
                                {QLatin1String("folder"), false},
                                {kTold, true}});
    QSaveFile out(m_keptIn);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(QJsonDocument(list).toJson(QJsonDocument::Compact)) < 0 || !out.commit())
        qCWarning(lcDocModel).noquote()
            << "the renames waiting could not be kept in" << m_keptIn << ":" << out.errorString();
}

void RenameFollower::noteTold(RenameResult& result) {
    if (result.refused.empty())
        return;
    bool told = true;
    for (const RefusedMove& r : result.refused) {
        const PathRename file{r.from, r.to, false};
        if (std::any_of(m_told.begin(), m_told.end(),
                        [&](const PathRename& t) { return sameRename(t, file); }))
            continue;
        m_told.push_back(file);
        told = false;
    }
    result.toldBefore = told;
}

void RenameFollower::finished(std::vector<RenameResult> results, bool retried) {
    const size_t keptBefore = m_kept.size();
    const size_t toldBefore = m_told.size();
    bool followed = false;
    for (RenameResult& r : results) {
        const auto kept = std::find_if(m_kept.begin(), m_kept.end(), [&](const PathRename& k) {
            return sameRename(k, r.rename);
        });
        if (r.error.isEmpty() || r.givenUp) {
            if (kept != m_kept.end()) {
                m_kept.erase(kept);
                followed = true;
            }
            // Nothing stays on that path: what was told of it is over.
            if (r.error.isEmpty() && !r.rename.folder &&
                std::erase_if(m_told, [&](const PathRename& t) { return t.from == r.rename.from; }))
                followed = true;
            noteTold(r);
            if (!r.givenUp)
                continue;
            if (r.refused.empty())
                qCWarning(lcDocModel).noquote()
                    << "the links of" << r.rename.from << "cannot follow its rename to"
                    << r.rename.to << ":" << r.error << "; given up";
            for (const RefusedMove& m : r.refused) {
                const QString line = QStringLiteral("the links of %1 cannot follow their file to "
                                                    "%2: %3; they stay")
                                         .arg(m.from, m.to, m.why);
                if (r.toldBefore)
                    qCInfo(lcDocModel).noquote() << line << "(told before)";
                else
                    qCWarning(lcDocModel).noquote() << line;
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
    if (followed || m_kept.size() != keptBefore || m_told.size() != toldBefore)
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
