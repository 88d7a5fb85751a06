#include "LibreOfficeWord.h"

#include "OfficeProcesses.h"

#include "platform/core/AppError.h"
#include "platform/core/AppPaths.h"
#include "platform/registry/SecureFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcOffice, "tallybook.office", QtWarningMsg)

namespace office {

namespace {

// The longest line either side writes.
constexpr qint64 kMaxLine = 4 * 1024 * 1024;
constexpr int kStartMs = 10000;
// How long a call is waited for, unless $TALLYBOOK_WORD_CALL_SECONDS says.
constexpr int kCallSeconds = 30;
// A call waited for in the background holds nobody: it is given this many
// times as long before the office is taken for one that does not answer.
constexpr int kBackgroundPatience = 4;
// How often a waiting call looks whether the office it asked still runs.
constexpr int kGoneLookMs = 200;
// A bridge that cannot start, or a pipe that refused, is not tried again
// before this.
constexpr qint64 kRetryMs = 5000;
// The process list is read at most this often: the poll asks every 50 ms.
constexpr qint64 kProcessScanMs = 1000;
// What the bridge wrote to its standard error last, kept for messages.
constexpr qsizetype kErrorTail = 2000;
constexpr qsizetype kErrorLineLog = 500;

[[noreturn]] void fail(long number, const QString& text) {
    throw AppError(number, text, QStringLiteral("LibreOffice"));
}

QString envOr(const char* name, const QString& fallback) {
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

uint ownUid() {
    return QFileInfo(QStringLiteral("/proc/self")).ownerId();
}

int callSeconds() {
    bool ok = false;
    const int set = qEnvironmentVariableIntValue("TALLYBOOK_WORD_CALL_SECONDS", &ok);
    return ok && set > 0 ? std::min(set, 3600) : kCallSeconds;
}

// What a request waits for, in the user's words, after "LibreOffice Writer: ".
QString waitedFor(const QString& op) {
    static const struct {
        const char* op;
        const char* words;
    } kWords[] = {
        {"connect", "to answer on the program's pipe"},
        {"valid", "to say that it still runs"},
        {"version", "its version"},
        {"quit", "to quit"},
        {"addins", "its list of extensions"},
        {"add_addin", "to install the toolbar's extension"},
        {"set_addin_installed", "to switch the toolbar's extension on"},
        {"delete_addin", "to remove the toolbar's extension"},
        {"bar_names", "its toolbars"},
        {"add_bar", "to add the toolbar"},
        {"controls", "the toolbar's buttons"},
        {"show_control", "to show the toolbar's buttons"},
        {"add_control", "to add a button to the toolbar"},
        {"delete_control", "to delete a button of the toolbar"},
        {"show_bar", "to show the toolbar"},
        {"documents", "its open documents"},
        {"active_document", "its active document"},
        {"active_text", "the active document's text"},
        {"printer", "its printer"},
        {"set_printer", "to change its printer"},
        {"execute", "the command to run"},
        {"write_addin", "the toolbar's extension to be written"},
    };
    for (const auto& w : kWords)
        if (op == QLatin1String(w.op))
            return QLatin1String(w.words);
    return op;
}

QString stoppedText(const QString& what) {
    return QStringLiteral("Stopped waiting for LibreOffice Writer: %1.").arg(what);
}

} // namespace

// The bridge process and its conversation: one request at a time, answered
// in order; event lines are handed out after the answer. The process lives on
// a thread of its own, where each request is written and its answer awaited:
// a caller on the program's main thread waits through the wait notice, which
// runs the call off that thread, so no call holds the program's windows. A
// second request while one waits is refused.
class UnoBridge : public QObject {
    Q_OBJECT
public:
    explicit UnoBridge(QString pipe) : m_pipe(std::move(pipe)) {
        m_thread.setObjectName(QStringLiteral("WordBridge"));
        moveToThread(&m_thread);
        m_thread.start();
    }
    ~UnoBridge() override {
        // Nobody holds the bridge during a call: a bridge at rest ends gently.
        onOwnThread([this] { stop(true); });
        m_thread.quit();
        m_thread.wait();
    }

    // The office the next requests go to: its run and its pipe file.
    struct Office {
        WordProcess run;
        QByteArray file;
    };

    bool Busy() const { return m_inCall; }
    // Set on the program's main thread before the connect.
    void SetOffice(const WordProcess& run, const QByteArray& file) {
        const std::lock_guard lock(m_officeLock);
        m_office = {run, file};
    }
    // The office that did not answer a request in time, or whose request the
    // program gave up: no bridge is started for it again (so no request
    // reaches it, nor waits on it) until ForgetLeftAlone.
    std::optional<Office> LeftAlone() {
        const std::lock_guard lock(m_officeLock);
        return m_leftAlone;
    }
    void ForgetLeftAlone() {
        const std::lock_guard lock(m_officeLock);
        m_leftAlone.reset();
    }
    // The office reached said it quits and has not said it stays; kept when
    // the bridge process goes, since that office may still be on its way out.
    bool OfficeQuits() const { return m_officeQuits; }
    void ForgetQuit() { m_officeQuits = false; }
    // Set and used on the program's main thread only.
    void SetNotice(IWordWaitNotice* notice) { m_notice = notice; }
    void StopWaiting() {
        if (m_inCall)
            stopCall(m_callId);
    }

    // Asks the office; gone, asked on the bridge's thread while the answer is
    // awaited, tells that the office asked has ended.
    QJsonValue Call(const QString& op, const QJsonObject& args = {},
                    const std::function<bool()>& gone = {}) {
        if (m_inCall.exchange(true))
            fail(kErrNoServer,
                 QStringLiteral("LibreOffice Writer has not answered the program's earlier request "
                                "yet (%1).")
                     .arg(waiting()));
        const auto done = qScopeGuard([this] { m_inCall = false; });
        const QString what = waitedFor(op);
        setWaiting(what);
        const qint64 id = ++m_lastId;
        m_callId = id;
        std::optional<QJsonObject> answer;
        std::exception_ptr error;
        const QCoreApplication* app = QCoreApplication::instance();
        const bool waited = m_notice && app && QThread::currentThread() == app->thread();
        const int seconds =
            waited && !m_notice->HoldsInput() ? kBackgroundPatience * callSeconds() : callSeconds();
        const auto exchangeOnce = [&] {
            onOwnThread([&] {
                try {
                    answer = exchange(id, op, args, what, gone, seconds);
                } catch (...) {
                    error = std::current_exception();
                }
            });
        };
        if (waited)
            m_notice->Await(QStringLiteral("LibreOffice Writer: ") + what, exchangeOnce,
                            [this, id] { stopCall(id); });
        else
            exchangeOnce();
        if (error)
            std::rethrow_exception(error);
        if (!answer)
            fail(kErrNoServer, stoppedText(what));
        return check(*answer, what);
    }

signals:
    void Event(const QString& name);
    // The bridge went away: what it held of the office is gone.
    void Lost();
    // The office did not answer a request in time, or the program gave the
    // request up: that office is left alone.
    void GaveUp();

private:
    enum class WaitEnd { Done, TimedOut, Stopped, Ended, Gone };

    // Runs f on the bridge's thread and returns once it has run.
    void onOwnThread(const std::function<void()>& f) {
        if (QThread::currentThread() == &m_thread)
            f();
        else
            QMetaObject::invokeMethod(this, f, Qt::BlockingQueuedConnection);
    }

    QString waiting() {
        const std::lock_guard lock(m_whatLock);
        return m_what;
    }
    void setWaiting(const QString& what) {
        const std::lock_guard lock(m_whatLock);
        m_what = what;
    }

    // Any thread: the call numbered id gives up, also when its request has
    // not reached the bridge's thread yet.
    void stopCall(qint64 id) {
        m_stopId = id;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_loop && stopAsked())
                    m_loop->quit();
            },
            Qt::QueuedConnection);
    }
    bool stopAsked() const { return m_exchangeId != 0 && m_stopId == m_exchangeId; }

    // The bridge's thread: writes the request and awaits its answer. A call
    // given up, timed out or met by the office's end kills the bridge, so a
    // late answer has nobody to reach.
    QJsonObject exchange(qint64 id, const QString& op, const QJsonObject& args, const QString& what,
                         const std::function<bool()>& gone, int seconds) {
        m_exchangeId = id;
        m_gone = gone;
        const auto over = qScopeGuard([this] {
            m_exchangeId = 0;
            m_gone = nullptr;
        });
        if (stopAsked())
            fail(kErrNoServer, stoppedText(what));
        if (!available())
            fail(kErrNoServer, QStringLiteral("LibreOffice cannot be reached: %1").arg(m_why));
        QJsonObject request{{QStringLiteral("id"), id}, {QStringLiteral("op"), op}};
        if (!args.isEmpty())
            request.insert(QStringLiteral("args"), args);
        const QByteArray line = QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n';
        if (line.size() > kMaxLine)
            fail(7, QStringLiteral("A request to LibreOffice is too large."));
        m_process->write(line);
        std::optional<QJsonObject> answer;
        // Asked more than once: an answer taken is kept.
        const WaitEnd end = waitUntil(
            [&] {
                if (!answer)
                    answer = takeAnswer(id);
                return answer.has_value();
            },
            seconds * 1000);
        if (answer)
            return *answer;
        switch (end) {
        case WaitEnd::Stopped:
            givenUp(QStringLiteral("the user stopped waiting for ") + what);
            fail(kErrNoServer, stoppedText(what));
        case WaitEnd::Gone:
            // The next office is attached at once: no pause before a new bridge.
            died(QStringLiteral("the office ended during a call"));
            fail(kErrNoServer,
                 QStringLiteral("LibreOffice Writer is gone: it ended before it answered (%1).")
                     .arg(what));
        case WaitEnd::Ended:
            died(QStringLiteral("the bridge ended"));
            fail(kErrNoServer,
                 QStringLiteral("LibreOffice Writer could not be asked: the program's bridge to "
                                "it ended before Writer answered (%1). %2")
                     .arg(what, QString::fromLocal8Bit(m_errorTail).trimmed()));
        default:
            givenUp(QStringLiteral("the bridge did not answer in time"));
            fail(kErrNoServer,
                 QStringLiteral("LibreOffice Writer did not answer in time: no answer "
                                "in %1 seconds (%2).")
                     .arg(seconds)
                     .arg(what));
        }
    }

    bool available() {
        if (m_process && m_process->state() == QProcess::Running)
            return true;
        if (LeftAlone())
            return false;
        if (m_failedAt.isValid() && m_failedAt.elapsed() < kRetryMs)
            return false;
        return start();
    }

    // Runs the bridge thread's events until done() holds, the time is up, the
    // call is given up, the office asked ends or the bridge ends.
    WaitEnd waitUntil(const std::function<bool()>& done, int ms) {
        if (done())
            return WaitEnd::Done;
        if (stopAsked())
            return WaitEnd::Stopped;
        QEventLoop loop;
        bool timedOut = false;
        bool gone = false;
        QTimer deadline;
        deadline.setSingleShot(true);
        connect(&deadline, &QTimer::timeout, &loop, [&] {
            timedOut = true;
            loop.quit();
        });
        QTimer look;
        connect(&look, &QTimer::timeout, &loop, [&] {
            gone = m_gone && m_gone();
            if (gone)
                loop.quit();
        });
        QProcess* process = m_process.get();
        connect(process, &QProcess::readyReadStandardOutput, &loop, [&] {
            readLines();
            if (done())
                loop.quit();
        });
        connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
        connect(process, &QObject::destroyed, &loop, &QEventLoop::quit);
        deadline.start(ms);
        look.start(kGoneLookMs);
        m_loop = &loop;
        {
            const auto out = qScopeGuard([this] { m_loop = nullptr; });
            loop.exec();
        }
        if (m_process) {
            readLines();
            if (done())
                return WaitEnd::Done;
        }
        if (stopAsked())
            return WaitEnd::Stopped;
        if (gone)
            return WaitEnd::Gone;
        if (!m_process || m_process->state() != QProcess::Running)
            return WaitEnd::Ended;
        // A loop ended from outside (the thread ending) stops the wait.
        return timedOut ? WaitEnd::TimedOut : WaitEnd::Stopped;
    }

    bool start() {
        const QString python = envOr("TALLYBOOK_WORD_PYTHON", QStringLiteral("/usr/bin/python3"));
        const QString script =
            envOr("TALLYBOOK_WORD_BRIDGE",
                  QCoreApplication::applicationDirPath() + QStringLiteral("/word_bridge.py"));
        const QString bridge =
            QFileInfo::exists(script) ? script : QStringLiteral(TALLYBOOK_WORD_BRIDGE_SOURCE);
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::SeparateChannels);
        m_process->setReadChannel(QProcess::StandardOutput);
        m_errorTail.clear();
        // Its standard error is read as it comes: a full pipe would stop it.
        connect(m_process.get(), &QProcess::readyReadStandardError, this,
                [this] { drainErrors(); });
        // Argument list only: no shell between the program and the bridge.
        m_process->start(python, {bridge, QStringLiteral("--pipe"), m_pipe});
        if (!m_process->waitForStarted(kStartMs))
            return refuse(QStringLiteral("%1 did not start").arg(python));
        const WaitEnd end = waitUntil([this] { return m_ready || m_noUno; }, kStartMs);
        if (m_noUno)
            return refuse(QStringLiteral("%1 cannot import the uno module "
                                         "(python3-uno is missing)")
                              .arg(python));
        if (end != WaitEnd::Done)
            return refuse(QStringLiteral("the bridge did not start: %1")
                              .arg(QString::fromLocal8Bit(m_errorTail.left(400))));
        connect(m_process.get(), &QProcess::readyReadStandardOutput, this, [this] {
            // A call reads its own answer; its events follow it.
            if (m_exchangeId != 0)
                return;
            readLines();
            dispatchEvents();
        });
        connect(m_process.get(), &QProcess::finished, this,
                [this] { QTimer::singleShot(0, this, [this] { died(QStringLiteral("ended")); }); });
        m_failedAt.invalidate();
        return true;
    }

    void drainErrors() {
        if (!m_process)
            return;
        const QByteArray chunk = m_process->readAllStandardError();
        m_errorTail = (m_errorTail + chunk).right(kErrorTail);
        m_errorLine += chunk;
        for (qsizetype end = m_errorLine.indexOf('\n'); end >= 0; end = m_errorLine.indexOf('\n')) {
            const QByteArray line = m_errorLine.left(end).trimmed();
            m_errorLine.remove(0, end + 1);
            if (!line.isEmpty())
                qCInfo(lcOffice).noquote()
                    << "bridge:" << QString::fromLocal8Bit(line.left(kErrorLineLog));
        }
        // A line without its end is not kept beyond what the log shows.
        if (m_errorLine.size() > kErrorLineLog)
            m_errorLine = m_errorLine.left(kErrorLineLog);
    }

    bool refuse(const QString& why) {
        qCWarning(lcOffice).noquote() << "no bridge to LibreOffice:" << why;
        m_why = why;
        stop(false);
        m_failedAt.start();
        return false;
    }

    // A bridge that answers ends when its input closes; one that hangs in a
    // call to the office is killed.
    void stop(bool gently) {
        if (!m_process)
            return;
        m_process->disconnect(this);
        if (gently) {
            m_process->closeWriteChannel();
            if (!m_process->waitForFinished(2000))
                m_process->kill();
        } else {
            m_process->kill();
        }
        m_process->waitForFinished(1000);
        m_process.reset();
        m_ready = false;
        m_noUno = false;
        m_buffer.clear();
        m_answers.clear();
        m_errorLine.clear();
    }

    void died(const QString& why, bool gaveUp = false) {
        if (!m_process)
            return;
        qCInfo(lcOffice).noquote() << "the bridge to LibreOffice went away:" << why;
        stop(false);
        QTimer::singleShot(0, this, [this, gaveUp] {
            if (gaveUp)
                emit GaveUp();
            else
                emit Lost();
        });
    }

    // An office that did not answer is not asked again, nor connected to,
    // until it has ended or the user asks again: the calls that follow (the
    // rest of an attach, the detach, the attach poll) fail without a wait.
    void givenUp(const QString& why) {
        {
            const std::lock_guard lock(m_officeLock);
            m_leftAlone = m_office;
        }
        died(why, true);
        m_why = QStringLiteral("it did not answer the program's last request (") + why +
                QStringLiteral("); it is left alone until it ends, or until you ask again");
    }

    void readLines() {
        if (!m_process)
            return;
        m_buffer.append(m_process->readAllStandardOutput());
        for (;;) {
            const qsizetype end = m_buffer.indexOf('\n');
            if (end < 0) {
                if (m_buffer.size() > kMaxLine) {
                    m_buffer.clear();
                    QTimer::singleShot(0, this,
                                       [this] { died(QStringLiteral("a line too long")); });
                }
                return;
            }
            const QByteArray line = m_buffer.left(end);
            m_buffer.remove(0, end + 1);
            QJsonParseError error{};
            const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
            if (!doc.isObject()) {
                qCWarning(lcOffice) << "ignored a line of the bridge that is no JSON object";
                continue;
            }
            const QJsonObject o = doc.object();
            const QString event = o.value(QStringLiteral("event")).toString();
            if (event == QLatin1String("Ready"))
                m_ready = true;
            else if (event == QLatin1String("NoUno"))
                m_noUno = true;
            else if (event == QLatin1String("Quitting"))
                m_officeQuits = true;
            else if (event == QLatin1String("Stays"))
                m_officeQuits = false;
            else if (event.isEmpty())
                m_answers.push_back(o);
            else {
                if (event == QLatin1String("ApplicationQuit"))
                    m_officeQuits = true;
                m_events.push_back(event);
            }
        }
    }

    std::optional<QJsonObject> takeAnswer(qint64 id) {
        while (!m_answers.empty()) {
            const QJsonObject o = m_answers.front();
            m_answers.pop_front();
            if (o.value(QStringLiteral("id")).toInteger(-1) == id) {
                if (!m_events.empty())
                    QTimer::singleShot(0, this, [this] { dispatchEvents(); });
                return o;
            }
        }
        return std::nullopt;
    }

    static QJsonValue check(const QJsonObject& answer, const QString& what) {
        if (answer.value(QStringLiteral("ok")).toBool())
            return answer.value(QStringLiteral("result"));
        const long number = long(answer.value(QStringLiteral("number")).toInteger(4198));
        QString text = answer.value(QStringLiteral("error")).toString().left(2000);
        if (text.isEmpty())
            text = QStringLiteral("no reason given");
        fail(number,
             QStringLiteral("LibreOffice Writer refused the request (%1): %2").arg(what, text));
    }

    void dispatchEvents() {
        const QPointer<UnoBridge> self(this);
        while (self && !m_events.empty()) {
            const QString e = m_events.front();
            m_events.pop_front();
            emit Event(e);
        }
    }

    QString m_pipe;
    std::unique_ptr<QProcess> m_process;
    QByteArray m_buffer;
    std::deque<QJsonObject> m_answers;
    std::deque<QString> m_events;
    QThread m_thread;
    bool m_ready = false;
    bool m_noUno = false;
    QElapsedTimer m_failedAt;
    QString m_why;
    // The caller's side, on any thread.
    std::atomic<qint64> m_lastId{0};
    std::atomic<bool> m_inCall{false};
    // Written by the bridge's thread as the office's events come.
    std::atomic<bool> m_officeQuits{false};
    std::atomic<qint64> m_callId{0};
    std::atomic<qint64> m_stopId{0};
    std::mutex m_whatLock;
    // What the call being made waits for.
    QString m_what;
    std::mutex m_officeLock;
    Office m_office;
    std::optional<Office> m_leftAlone;
    IWordWaitNotice* m_notice = nullptr;
    // The bridge thread's side: the request being answered and its wait.
    qint64 m_exchangeId = 0;
    std::function<bool()> m_gone;
    QEventLoop* m_loop = nullptr;
    QByteArray m_errorTail;
    QByteArray m_errorLine;
};

namespace {

// A known run of the office whose process is gone or was replaced.
bool ended(const WordProcess& run) {
    return run.Known() && OfficeProcesses::StartTime(run.pid) != run.started;
}

QJsonObject args(std::initializer_list<QPair<QString, QJsonValue>> values) {
    QJsonObject o;
    for (const auto& v : values)
        o.insert(v.first, v.second);
    return o;
}

class LibreOfficeApplication : public IWordApplication {
public:
    LibreOfficeApplication(std::shared_ptr<UnoBridge> bridge, QString startupPath,
                           QString iconFolder, WordProcess process)
        : m_bridge(std::move(bridge)), m_startupPath(std::move(startupPath)),
          m_iconFolder(std::move(iconFolder)), m_run(process) {
        connect(m_bridge.get(), &UnoBridge::Event, this, [this](const QString& e) {
            if (e == QLatin1String("DocumentChange"))
                emit DocumentChange();
            else if (e == QLatin1String("DocumentClose"))
                emit DocumentClose();
            else if (e == QLatin1String("ApplicationQuit"))
                quitOnce();
        });
        connect(m_bridge.get(), &UnoBridge::Lost, this, [this] { quitOnce(); });
        connect(m_bridge.get(), &UnoBridge::GaveUp, this, [this] {
            if (m_quit || m_unanswered)
                return;
            m_unanswered = true;
            emit Unanswered();
        });
    }

    bool IsObjectValid() override { return call(QStringLiteral("valid")).toBool(); }
    WordProcess Process() const override { return m_run; }
    void Quit() override { call(QStringLiteral("quit")); }
    QString Version() override { return call(QStringLiteral("version")).toString(); }
    QString StartupPath() override { return m_startupPath; }

    QList<WordAddIn> AddIns() override {
        QList<WordAddIn> list;
        for (const QJsonValue& v : call(QStringLiteral("addins")).toArray())
            list << WordAddIn{v[QStringLiteral("name")].toString(),
                              v[QStringLiteral("installed")].toBool()};
        return list;
    }
    void SetAddInInstalled(int index, bool installed) override {
        call(QStringLiteral("set_addin_installed"),
             args({{QStringLiteral("index"), index}, {QStringLiteral("installed"), installed}}));
    }
    WordAddIn AddAddIn(const QString& fileName, bool install) override {
        const QJsonValue v =
            call(QStringLiteral("add_addin"),
                 args({{QStringLiteral("path"), fileName}, {QStringLiteral("install"), install}}));
        return {v[QStringLiteral("name")].toString(), v[QStringLiteral("installed")].toBool()};
    }
    void DeleteAddIn(int index) override {
        call(QStringLiteral("delete_addin"), args({{QStringLiteral("index"), index}}));
    }

    QStringList CommandBarNames() override {
        QStringList names;
        for (const QJsonValue& v : call(QStringLiteral("bar_names")).toArray())
            names << v.toString();
        return names;
    }
    void AddCommandBar(const QString& name) override {
        call(QStringLiteral("add_bar"), args({{QStringLiteral("name"), name}}));
    }
    QList<WordControl> Controls(const QString& bar) override {
        QList<WordControl> list;
        const QJsonArray items =
            call(QStringLiteral("controls"), args({{QStringLiteral("bar"), bar}})).toArray();
        for (const QJsonValue& v : items) {
            WordControl c;
            c.caption = v[QStringLiteral("caption")].toString();
            c.tag = v[QStringLiteral("tag")].toString();
            c.tooltip = v[QStringLiteral("tooltip")].toString();
            c.visible = v[QStringLiteral("visible")].toBool(true);
            c.enabled = c.visible;
            c.onAction = v[QStringLiteral("onAction")].toString();
            list << c;
        }
        return list;
    }
    void ShowControl(const QString& bar, int index, bool, bool visible) override {
        // A toolbar item's command decides whether it is enabled.
        call(QStringLiteral("show_control"), args({{QStringLiteral("bar"), bar},
                                                   {QStringLiteral("index"), index},
                                                   {QStringLiteral("visible"), visible}}));
    }
    void AddControl(const QString& bar, const WordControl& control) override {
        QJsonObject c = args({{QStringLiteral("caption"), control.caption},
                              {QStringLiteral("tag"), control.tag},
                              {QStringLiteral("tooltip"), control.tooltip},
                              {QStringLiteral("style"), control.style},
                              {QStringLiteral("visible"), control.visible},
                              {QStringLiteral("onAction"), control.onAction}});
        QJsonObject a = args({{QStringLiteral("bar"), bar}, {QStringLiteral("control"), c}});
        if (!control.face.isNull()) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            control.face.save(&buffer, "PNG");
            a.insert(QStringLiteral("facePng"), QString::fromLatin1(png.toBase64()));
        } else {
            a.insert(QStringLiteral("facePath"), faceFile(control.faceId));
        }
        call(QStringLiteral("add_control"), a);
    }
    void DeleteControl(const QString& bar, int index) override {
        call(QStringLiteral("delete_control"),
             args({{QStringLiteral("bar"), bar}, {QStringLiteral("index"), index}}));
    }
    void ShowCommandBar(const QString& bar, bool visible, int) override {
        call(QStringLiteral("show_bar"),
             args({{QStringLiteral("bar"), bar}, {QStringLiteral("visible"), visible}}));
    }
    bool FindControl(int id) override { return id == 2521 || id == 1764; }
    void ExecuteControl(int id) override {
        call(QStringLiteral("execute"), args({{QStringLiteral("control"), id}}));
    }

    int DocumentCount() override {
        // An office that ended has closed its documents.
        if (m_quit)
            return 0;
        return int(call(QStringLiteral("documents")).toArray().size());
    }
    QString DocumentFullName(int index) override {
        const QJsonArray docs = call(QStringLiteral("documents")).toArray();
        if (index < 1 || index > docs.size())
            fail(5941, QStringLiteral("The requested member of the collection does not exist."));
        return docs[index - 1].toString();
    }
    QString ActiveDocumentFullName() override {
        return call(QStringLiteral("active_document")).toString();
    }
    QString ActiveDocumentText() override { return call(QStringLiteral("active_text")).toString(); }
    QString ActivePrinter() override { return call(QStringLiteral("printer")).toString(); }
    void SetActivePrinter(const QString& name) override {
        call(QStringLiteral("set_printer"), args({{QStringLiteral("name"), name}}));
    }

private:
    // Every call first looks at the office's process: the bridge may reach a
    // newer office by now, and this object is not it; an office that said it
    // quits is not asked anything more, so no call holds its exit.
    QJsonValue call(const QString& op, const QJsonObject& arguments = {}) {
        if (m_quit)
            fail(kErrNoServer, QStringLiteral("LibreOffice is quitting or has ended."));
        if (m_unanswered)
            fail(kErrNoServer, QStringLiteral("LibreOffice Writer did not answer the program's "
                                              "last request."));
        if (ended(m_run)) {
            // An office that ended unheard (its quit came before the attach
            // listened, or it was killed) is told as quit once the call is over.
            QTimer::singleShot(0, this, [this] { quitOnce(); });
            fail(kErrNoServer, QStringLiteral("LibreOffice has ended."));
        }
        const auto bridge = m_bridge;
        return bridge->Call(op, arguments, [run = m_run] { return ended(run); });
    }

    void quitOnce() {
        if (m_quit)
            return;
        m_quit = true;
        emit ApplicationQuit();
    }

    QString faceFile(int faceId) const {
        const char* name = faceId == 343 ? "card.png" : faceId == 547 ? "pdf.png" : "scan.png";
        return m_iconFolder + QLatin1Char('/') + QLatin1String(name);
    }

    std::shared_ptr<UnoBridge> m_bridge;
    QString m_startupPath;
    QString m_iconFolder;
    WordProcess m_run;
    bool m_quit = false;
    bool m_unanswered = false;
};

// What is known of the pipe's socket file: the file last looked at, whether
// an office answered on it and which run of the office that was.
class PipeFileState {
public:
    // Names one pipe file: each run of the office makes its own.
    static QByteArray Identity(const struct stat& st) {
        return QByteArray::number(quint64(st.st_ino)) + ':' +
               QByteArray::number(qint64(st.st_ctim.tv_sec)) + '.' +
               QByteArray::number(qint64(st.st_ctim.tv_nsec));
    }

    bool Listens(const QByteArray& path, const struct stat& st) {
        QByteArray file = Identity(st);
        if (file == m_file && (m_listens || m_checked.elapsed() < kRetryMs))
            return m_listens;
        m_file = std::move(file);
        m_owner = {};
        m_listens = accepts(path, m_owner);
        m_checked.start();
        return m_listens;
    }
    // The office did not answer on a file thought live.
    void Refused() {
        m_listens = false;
        m_checked.start();
    }
    // The run that made the file and listens on it; unknown where it could
    // not be told.
    WordProcess Owner() const { return m_listens ? m_owner : WordProcess{}; }
    // The file last looked at.
    QByteArray File() const { return m_file; }

private:
    // A stale socket file refuses at once; a live one accepts (or has a full
    // queue), and the office drops the connection when it closes. The
    // listener's credentials name its process.
    static bool accepts(const QByteArray& path, WordProcess& owner) {
        sockaddr_un address{};
        if (size_t(path.size()) >= sizeof address.sun_path)
            return true;
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return true;
        const int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        const int error = errno;
        ucred peer{};
        socklen_t size = sizeof peer;
        if ((rc == 0 || error == EINPROGRESS) &&
            ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.pid > 0)
            owner = {peer.pid, OfficeProcesses::StartTime(peer.pid)};
        ::close(fd);
        return rc == 0 || error == EAGAIN || error == EINPROGRESS;
    }

    QByteArray m_file;
    bool m_listens = false;
    WordProcess m_owner;
    QElapsedTimer m_checked;
};

class LibreOfficeConnector : public IWordConnector {
public:
    LibreOfficeConnector()
        : m_pipe(WordPipeName()), m_bridge(std::make_shared<UnoBridge>(m_pipe)),
          m_pipeFile(pipeFile(m_pipe)),
          m_startup(AppPaths::home() + QStringLiteral("/word-startup")) {}

    std::shared_ptr<IWordApplication> GetRunningApplication() override {
        // No office listens on the pipe: nothing to ask, and no bridge started.
        if (!pipeListens())
            return nullptr;
        const WordProcess owner = m_pipeState.Owner();
        const QByteArray file = m_pipeState.File();
        // Another office's quit does not hold this one.
        if (file != m_attachedFile)
            m_bridge->ForgetQuit();
        m_bridge->SetOffice(owner, file);
        try {
            if (!m_bridge
                     ->Call(QStringLiteral("connect"),
                            args({{QStringLiteral("run"), QString::fromLatin1(file)}}),
                            [owner] { return ended(owner); })
                     .toBool()) {
                m_pipeState.Refused();
                return nullptr;
            }
            m_attachedFile = file;
        } catch (const AppError& e) {
            qCDebug(lcOffice).noquote() << "no running office:" << e.Description();
            // One left alone is passed by without a look at its pipe, and
            // reached at once when the user asks again.
            if (!m_bridge->LeftAlone())
                m_pipeState.Refused();
            return nullptr;
        }
        QDir().mkpath(m_startup);
        QFile::setPermissions(m_startup, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner);
        return std::make_shared<LibreOfficeApplication>(
            m_bridge, m_startup, m_startup + QStringLiteral("/icons"), owner);
    }

    bool MainWindowExists() override {
        if (!m_scanned.isValid() || m_scanned.elapsed() >= kProcessScanMs) {
            m_offices.Scan();
            m_scanned.start();
        }
        return !m_offices.Offices().empty();
    }

    WordProcess ListeningProcess() override {
        return pipeListens() ? m_pipeState.Owner() : WordProcess{};
    }

    bool ProcessRuns(const WordProcess& process) override {
        return process.Known() && !ended(process);
    }

    void NudgeMainWindow() override {
        // Nothing to hand over: "soffice --accept" reaches only an office of
        // the profile this environment names, and against any other it starts
        // a second office, which the layer never does. An office opens the
        // pipe itself when started with the accept option, or once the
        // extension is installed in it (its configuration names the pipe).
    }

    bool MacroSupportInstalled(const QString&) override {
        return QFileInfo::exists(
            envOr("TALLYBOOK_LO_PROGRAM", QStringLiteral("/usr/lib/libreoffice/program")) +
            QStringLiteral("/pythonscript.py"));
    }

    bool CopyAddInTemplate(const QString& source, const QString& target) override {
        const QString sender = AppPaths::sender();
        if (sender.isEmpty())
            fail(53, QStringLiteral("The toolbar's buttons cannot reach Tallybook: tallybook-send "
                                    "was found neither beside the program in %1 nor in its "
                                    "build tree.")
                         .arg(QCoreApplication::applicationDirPath()));
        if (!QFileInfo(sender).isExecutable())
            fail(70, QStringLiteral("The toolbar's buttons cannot reach Tallybook: %1 cannot be "
                                    "run.")
                         .arg(sender));
        // What the copy names: written again whenever any of it changes.
        QFile original(source);
        if (!original.open(QIODevice::ReadOnly))
            fail(53, QStringLiteral("File not found: %1").arg(source));
        const QByteArray stamp =
            QJsonDocument(
                QJsonObject{
                    {QStringLiteral("sender"), sender},
                    {QStringLiteral("pipe"), m_pipe},
                    {QStringLiteral("source"),
                     QString::fromLatin1(
                         QCryptographicHash::hash(original.readAll(), QCryptographicHash::Sha256)
                             .toHex())},
                })
                .toJson(QJsonDocument::Compact);
        const QString stampFile = target + QStringLiteral(".names");
        QFile written(stampFile);
        if (QFileInfo::exists(target) && written.open(QIODevice::ReadOnly) &&
            written.readAll() == stamp)
            return false;
        QDir().mkpath(QFileInfo(target).absolutePath());
        // The bridge also lays the extension's icons beside it: the faces
        // of the buttons. The copy names this pipe, which the office then
        // opens at every start.
        m_bridge->Call(QStringLiteral("write_addin"), args({{QStringLiteral("source"), source},
                                                            {QStringLiteral("target"), target},
                                                            {QStringLiteral("sender"), sender},
                                                            {QStringLiteral("pipe"), m_pipe}}));
        if (!securefile::writeAtomically(stampFile, stamp))
            qCWarning(lcOffice).noquote() << "cannot write" << stampFile;
        return true;
    }

    bool Busy() const override { return m_bridge->Busy(); }
    void StopWaiting() override { m_bridge->StopWaiting(); }
    void AskAgain() override { m_bridge->ForgetLeftAlone(); }
    bool PassesBy() override {
        struct stat st {};
        return ::stat(m_pipeFile.constData(), &st) == 0 && leftAlone(st);
    }
    void SetWaitNotice(IWordWaitNotice* notice) override { m_bridge->SetNotice(notice); }

private:
    // The office's end of a UNO pipe is a socket file of the user's, in the
    // folder the office picks: /tmp when it may write there. The poll asks
    // every 50 ms, so the path is made once.
    static QByteArray pipeFile(const QString& pipe) {
        const char* folder = ::access("/tmp", W_OK) == 0 ? "/tmp" : "/var/tmp";
        return QByteArray(folder) + "/OSL_PIPE_" + QByteArray::number(ownUid()) + '_' +
               pipe.toLocal8Bit();
    }
    // A socket file outlives an office that was killed: one that refused a
    // connection is not tried again before kRetryMs, unless a new office has
    // made a new file since.
    bool pipeListens() {
        struct stat st {};
        if (::stat(m_pipeFile.constData(), &st) != 0 || !S_ISSOCK(st.st_mode))
            return false;
        // An office that said it quits is not reached again, not even by a
        // look at its pipe, while the pipe file is the one it made: a
        // connection it accepts on its way out holds that exit for good. The
        // next office makes a file of its own.
        if (m_bridge->OfficeQuits() && PipeFileState::Identity(st) == m_attachedFile)
            return false;
        if (leftAlone(st))
            return false;
        return m_pipeState.Listens(m_pipeFile, st);
    }

    // The office that did not answer still runs: it is neither connected to
    // nor knocked at. Its end ends that; where its process is not known, a
    // next office making the pipe anew does.
    bool leftAlone(const struct stat& st) {
        const std::optional<UnoBridge::Office> office = m_bridge->LeftAlone();
        if (!office)
            return false;
        if (office->run.Known() ? !ended(office->run) : PipeFileState::Identity(st) == office->file)
            return true;
        m_bridge->ForgetLeftAlone();
        return false;
    }

    QString m_pipe;
    std::shared_ptr<UnoBridge> m_bridge;
    QByteArray m_pipeFile;
    PipeFileState m_pipeState;
    // The pipe file of the office the bridge attached last.
    QByteArray m_attachedFile;
    QString m_startup;
    QElapsedTimer m_scanned;
    OfficeProcesses m_offices;
};

} // namespace

QString WordPipeName() {
    const QString set = qEnvironmentVariable("TALLYBOOK_WORD_PIPE");
    if (!set.isEmpty())
        return set;
    const QString name = QStringLiteral("tallybook-lo-%1").arg(ownUid());
    if (AppPaths::isDefaultHome())
        return name;
    // A program of another home has a pipe of its own: two programs never
    // share an office, nor write their extension over each other's.
    const QByteArray home = QFileInfo(AppPaths::home()).absoluteFilePath().toUtf8();
    return name + QLatin1Char('-') +
           QString::fromLatin1(
               QCryptographicHash::hash(home, QCryptographicHash::Sha256).toHex().left(12));
}

std::shared_ptr<IWordConnector> DefaultWordConnector() {
    return std::make_shared<LibreOfficeConnector>();
}

} // namespace office

#include "LibreOfficeWord.moc"
