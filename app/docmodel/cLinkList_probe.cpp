// Probes of link targets. A probe of a path on an unreachable network mount
// can block for minutes, so probes run on a worker thread while the user
// interface keeps pumping its events; a probe that takes longer than the
// timeout counts as a missing target, and its worker is left to finish on its
// own while a fresh worker takes the probes that follow.

#include "cLinkList.h"

#include "DocModelLog.h"
#include "app/foundation/EventWait.h"
#include "app/foundation/NetworkPaths.h"
#include "app/foundation/ShellRoutines.h"
#include "platform/core/GlobalsReset.h"
#include "platform/core/SwallowedError.h"

#include <QAbstractEventDispatcher>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// Set by the main window's start-up from the settings.
bool gCheckBrokenLinks = true;

struct LinkProbeJob {
    std::function<TargetProbeResult()> run;
    TargetProbeResult result;
    std::atomic<bool> done{false};
    std::atomic<bool> abandoned{false};
    std::atomic<bool> dropped{false};
    std::mutex wakeLock;
    QAbstractEventDispatcher* waker = nullptr; // guarded by wakeLock

    void wake() {
        std::lock_guard<std::mutex> lock(wakeLock);
        if (waker)
            waker->wakeUp();
    }
    void forgetWaker() {
        std::lock_guard<std::mutex> lock(wakeLock);
        waker = nullptr;
    }
};

namespace {

constexpr std::chrono::milliseconds kDefaultProbeTimeout{2000};

TargetProbeResult probeFileSystem(const QString& path) {
    TargetProbeResult found;
    found.isFile = FileExists(path);
    found.isFolder = !found.isFile && DirectoryExists(path);
    return found;
}

TargetProbe g_probe;
std::chrono::milliseconds g_timeout = kDefaultProbeTimeout;

using JobPtr = std::shared_ptr<LinkProbeJob>;

// One thread that runs probes in turn. The thread owns a reference to its
// worker, so a worker that is given up lives until its last probe returns.
class ProbeWorker {
public:
    static std::shared_ptr<ProbeWorker> start() {
        auto worker = std::make_shared<ProbeWorker>();
        worker->m_thread = std::thread([worker] { worker->loop(); });
        return worker;
    }

    void submit(JobPtr job) {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_queue.push_back(std::move(job));
        }
        m_wake.notify_one();
    }

    // True when the probe in hand has run longer than the timeout.
    bool stuck(std::chrono::milliseconds timeout) const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_current && std::chrono::steady_clock::now() - m_startedAt > timeout;
    }

    // Gives the worker up: the probe in hand is marked abandoned, the thread
    // ends after it, and the probes still waiting are handed back.
    std::deque<JobPtr> giveUp() {
        std::deque<JobPtr> waiting;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_quit = true;
            waiting.swap(m_queue);
            if (m_current) {
                m_current->abandoned = true;
                m_current->forgetWaker();
            }
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.detach();
        return waiting;
    }

private:
    void loop() {
        for (;;) {
            JobPtr job;
            {
                std::unique_lock<std::mutex> lock(m_lock);
                m_wake.wait(lock, [this] { return m_quit || !m_queue.empty(); });
                if (m_quit)
                    return;
                job = m_queue.front();
                m_queue.pop_front();
                // A probe no one waits for any more is not run: a stuck
                // share would hold up the probes that follow it.
                if (job->dropped.load()) {
                    job->done.store(true);
                    continue;
                }
                m_current = job;
                m_startedAt = std::chrono::steady_clock::now();
            }
            TargetProbeResult result;
            try {
                result = job->run();
            } catch (...) {
                noteSwallowed(lcDocModel);
                // A probe that fails finds nothing.
            }
            {
                std::lock_guard<std::mutex> lock(m_lock);
                m_current.reset();
            }
            job->result = result;
            job->done.store(true);
            job->wake();
        }
    }

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<JobPtr> m_queue;
    JobPtr m_current;
    std::chrono::steady_clock::time_point m_startedAt;
    bool m_quit = false;
    std::thread m_thread;
};

// The worker of the user-interface thread; only that thread touches it.
class WorkerSlot {
public:
    ~WorkerSlot() { reset(); }
    ProbeWorker& get() {
        if (!m_worker)
            m_worker = ProbeWorker::start();
        return *m_worker;
    }
    // Replaces a stuck worker; its waiting probes move to the new one.
    void replace() {
        std::deque<JobPtr> waiting = m_worker->giveUp();
        m_worker = ProbeWorker::start();
        for (JobPtr& job : waiting)
            m_worker->submit(std::move(job));
    }
    bool stuck(std::chrono::milliseconds timeout) const {
        return m_worker && m_worker->stuck(timeout);
    }
    void reset() {
        if (m_worker)
            m_worker->giveUp();
        m_worker.reset();
    }

private:
    std::shared_ptr<ProbeWorker> m_worker;
};

WorkerSlot& workers() {
    static WorkerSlot slot;
    return slot;
}

} // namespace

void SetLinkTargetProbe(TargetProbe probe) {
    g_probe = std::move(probe);
}

void SetLinkProbeTimeout(std::chrono::milliseconds timeout) {
    g_timeout = timeout;
}

std::chrono::milliseconds LinkProbeTimeout() {
    return g_timeout;
}

void ResetLinkListGlobals() {
    gCheckBrokenLinks = true;
    g_probe = nullptr;
    g_timeout = kDefaultProbeTimeout;
    workers().reset();
    SetLinkExportStepHook(nullptr);
}
TALLYBOOK_REGISTER_GLOBALS_RESET(ResetLinkListGlobals);

TargetProbeResult cLinkList::probeTarget(const QString& linkPath, const QString& computer,
                                         std::shared_ptr<const NetworkPaths> share) {
    return awaitProbe(startProbe(linkPath, computer, std::move(share)));
}

cLinkList::StartedProbe cLinkList::startProbe(const QString& linkPath, const QString& computer,
                                              std::shared_ptr<const NetworkPaths> share) {
    const TargetProbe probe = g_probe ? g_probe : TargetProbe(probeFileSystem);
    auto job = std::make_shared<LinkProbeJob>();
    job->run = [probe, linkPath, computer, share = std::move(share)] {
        return probe(share ? share->ToNetworkPath(linkPath, computer) : linkPath);
    };
    job->waker = QAbstractEventDispatcher::instance(QThread::currentThread());
    workers().get().submit(job);
    return job;
}

void cLinkList::dropProbe(const StartedProbe& probe) {
    probe->dropped.store(true);
}

TargetProbeResult cLinkList::awaitProbe(const StartedProbe& job) {
    // Wakes the wait now and then, so a stuck probe is noticed in time.
    QTimer tick;
    tick.start(std::max<std::chrono::milliseconds>(
        std::min<std::chrono::milliseconds>(g_timeout / 4, std::chrono::milliseconds(50)),
        std::chrono::milliseconds(1)));
    // The program's quit ends the wait too: the probe is then given up.
    RunEventsUntil([&] {
        if (job->done.load() || job->abandoned.load())
            return true;
        if (workers().stuck(g_timeout))
            workers().replace();
        return false;
    });
    if (!job->done.load())
        return {};
    return job->result;
}
