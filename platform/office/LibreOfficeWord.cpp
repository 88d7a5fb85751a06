#include "LibreOfficeWord.h"

#include "OfficeProcesses.h"

#include "platform/core/AppError.h"
#include "platform/core/AppPaths.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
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
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <deque>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcOffice, "tallybook.office")

namespace office {

namespace {

// The longest line either side writes.
constexpr qint64 kMaxLine = 4 * 1024 * 1024;
constexpr int kStartMs = 10000;
constexpr int kCallMs = 30000;
// A bridge that cannot start is not tried again before this.
constexpr qint64 kRetryMs = 5000;
// The process list is read at most this often: the poll asks every 50 ms.
constexpr qint64 kProcessScanMs = 1000;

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

} // namespace

// The bridge process and its conversation: one request at a time, answered
// in order; event lines are handed out after the answer.
class UnoBridge : public QObject {
    Q_OBJECT
public:
    explicit UnoBridge(QString pipe) : m_pipe(std::move(pipe)) {}
    ~UnoBridge() override { stop(); }

    bool Available() {
        if (m_process && m_process->state() == QProcess::Running)
            return true;
        if (m_failedAt.isValid() && m_failedAt.elapsed() < kRetryMs)
            return false;
        return start();
    }

    QJsonValue Call(const QString& op, const QJsonObject& args = {}) {
        if (!Available())
            fail(kErrNoServer, QStringLiteral("LibreOffice cannot be reached: %1").arg(m_why));
        const qint64 id = ++m_lastId;
        QJsonObject request{{QStringLiteral("id"), id}, {QStringLiteral("op"), op}};
        if (!args.isEmpty())
            request.insert(QStringLiteral("args"), args);
        const QByteArray line = QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n';
        if (line.size() > kMaxLine)
            fail(7, QStringLiteral("A request to LibreOffice is too large."));
        m_process->write(line);
        m_inCall = true;
        const auto done = qScopeGuard([this] { m_inCall = false; });
        const QDeadlineTimer deadline(kCallMs);
        for (;;) {
            const auto answer = takeAnswer(id);
            if (answer)
                return check(*answer);
            if (m_process->state() != QProcess::Running ||
                !m_process->waitForReadyRead(int(deadline.remainingTime()))) {
                const bool ended = m_process->state() != QProcess::Running;
                died(ended ? QStringLiteral("the bridge ended")
                           : QStringLiteral("the bridge did not answer in time"));
                fail(kErrNoServer, QStringLiteral("LibreOffice did not answer."));
            }
            readLines();
        }
    }

signals:
    void Event(const QString& name);
    // The bridge went away: what it held of the office is gone.
    void Lost();

private:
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
        // Argument list only: no shell between the program and the bridge.
        m_process->start(python, {bridge, QStringLiteral("--pipe"), m_pipe});
        if (!m_process->waitForStarted(kStartMs)) {
            return refuse(QStringLiteral("%1 did not start").arg(python));
        }
        const QDeadlineTimer deadline(kStartMs);
        while (!m_ready) {
            if (!m_process->waitForReadyRead(int(deadline.remainingTime())))
                return refuse(
                    QStringLiteral("the bridge did not start: %1")
                        .arg(QString::fromLocal8Bit(m_process->readAllStandardError().left(400))));
            readLines();
            if (m_noUno)
                return refuse(QStringLiteral("%1 cannot import the uno module "
                                             "(python3-uno is missing)")
                                  .arg(python));
        }
        connect(m_process.get(), &QProcess::readyReadStandardOutput, this, [this] {
            // A call reads its own answer; its events follow it.
            if (m_inCall)
                return;
            readLines();
            dispatchEvents();
        });
        connect(m_process.get(), &QProcess::finished, this,
                [this] { QTimer::singleShot(0, this, [this] { died(QStringLiteral("ended")); }); });
        m_failedAt.invalidate();
        return true;
    }

    bool refuse(const QString& why) {
        qCWarning(lcOffice).noquote() << "no bridge to LibreOffice:" << why;
        m_why = why;
        stop();
        m_failedAt.start();
        return false;
    }

    void stop() {
        if (!m_process)
            return;
        m_process->disconnect(this);
        m_process->closeWriteChannel();
        if (!m_process->waitForFinished(2000))
            m_process->kill();
        m_process->waitForFinished(1000);
        m_process.reset();
        m_ready = false;
        m_noUno = false;
        m_buffer.clear();
        m_answers.clear();
    }

    void died(const QString& why) {
        if (!m_process)
            return;
        qCInfo(lcOffice).noquote() << "the bridge to LibreOffice went away:" << why;
        stop();
        QTimer::singleShot(0, this, [this] { emit Lost(); });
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
            else if (!event.isEmpty())
                m_events.push_back(event);
            else
                m_answers.push_back(o);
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

    QJsonValue check(const QJsonObject& answer) {
        if (answer.value(QStringLiteral("ok")).toBool())
            return answer.value(QStringLiteral("result"));
        const long number = long(answer.value(QStringLiteral("number")).toInteger(4198));
        QString text = answer.value(QStringLiteral("error")).toString().left(2000);
        if (text.isEmpty())
            text = QStringLiteral("LibreOffice refused the request.");
        fail(number, text);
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
    qint64 m_lastId = 0;
    bool m_ready = false;
    bool m_noUno = false;
    bool m_inCall = false;
    QElapsedTimer m_failedAt;
    QString m_why;
};

namespace {

QJsonObject args(std::initializer_list<QPair<QString, QJsonValue>> values) {
    QJsonObject o;
    for (const auto& v : values)
        o.insert(v.first, v.second);
    return o;
}

class LibreOfficeApplication : public IWordApplication {
public:
    LibreOfficeApplication(std::shared_ptr<UnoBridge> bridge, QString startupPath,
                           QString iconFolder)
        : m_bridge(std::move(bridge)), m_startupPath(std::move(startupPath)),
          m_iconFolder(std::move(iconFolder)) {
        connect(m_bridge.get(), &UnoBridge::Event, this, [this](const QString& e) {
            if (e == QLatin1String("DocumentChange"))
                emit DocumentChange();
            else if (e == QLatin1String("DocumentClose"))
                emit DocumentClose();
            else if (e == QLatin1String("ApplicationQuit"))
                quitOnce();
        });
        connect(m_bridge.get(), &UnoBridge::Lost, this, [this] { quitOnce(); });
    }

    bool IsObjectValid() override {
        if (m_quit)
            fail(kErrNoServer, QStringLiteral("LibreOffice has ended."));
        return m_bridge->Call(QStringLiteral("valid")).toBool();
    }
    void Quit() override { m_bridge->Call(QStringLiteral("quit")); }
    QString Version() override { return m_bridge->Call(QStringLiteral("version")).toString(); }
    QString StartupPath() override { return m_startupPath; }

    QList<WordAddIn> AddIns() override {
        QList<WordAddIn> list;
        for (const QJsonValue& v : m_bridge->Call(QStringLiteral("addins")).toArray())
            list << WordAddIn{v[QStringLiteral("name")].toString(),
                              v[QStringLiteral("installed")].toBool()};
        return list;
    }
    void SetAddInInstalled(int index, bool installed) override {
        m_bridge->Call(
            QStringLiteral("set_addin_installed"),
            args({{QStringLiteral("index"), index}, {QStringLiteral("installed"), installed}}));
    }
    WordAddIn AddAddIn(const QString& fileName, bool install) override {
        const QJsonValue v = m_bridge->Call(
            QStringLiteral("add_addin"),
            args({{QStringLiteral("path"), fileName}, {QStringLiteral("install"), install}}));
        return {v[QStringLiteral("name")].toString(), v[QStringLiteral("installed")].toBool()};
    }
    void DeleteAddIn(int index) override {
        m_bridge->Call(QStringLiteral("delete_addin"), args({{QStringLiteral("index"), index}}));
    }

    QStringList CommandBarNames() override {
        QStringList names;
        for (const QJsonValue& v : m_bridge->Call(QStringLiteral("bar_names")).toArray())
            names << v.toString();
        return names;
    }
    void AddCommandBar(const QString& name) override {
        m_bridge->Call(QStringLiteral("add_bar"), args({{QStringLiteral("name"), name}}));
    }
    QList<WordControl> Controls(const QString& bar) override {
        QList<WordControl> list;
        const QJsonArray items =
            m_bridge->Call(QStringLiteral("controls"), args({{QStringLiteral("bar"), bar}}))
                .toArray();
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
        m_bridge->Call(QStringLiteral("show_control"),
                       args({{QStringLiteral("bar"), bar},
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
        m_bridge->Call(QStringLiteral("add_control"), a);
    }
    void DeleteControl(const QString& bar, int index) override {
        m_bridge->Call(QStringLiteral("delete_control"),
                       args({{QStringLiteral("bar"), bar}, {QStringLiteral("index"), index}}));
    }
    void ShowCommandBar(const QString& bar, bool visible, int) override {
        m_bridge->Call(QStringLiteral("show_bar"),
                       args({{QStringLiteral("bar"), bar}, {QStringLiteral("visible"), visible}}));
    }
    bool FindControl(int id) override { return id == 2521 || id == 1764; }
    void ExecuteControl(int id) override {
        m_bridge->Call(QStringLiteral("execute"), args({{QStringLiteral("control"), id}}));
    }

    int DocumentCount() override {
        // An office that ended has closed its documents.
        if (m_quit)
            return 0;
        return int(m_bridge->Call(QStringLiteral("documents")).toArray().size());
    }
    QString DocumentFullName(int index) override {
        const QJsonArray docs = m_bridge->Call(QStringLiteral("documents")).toArray();
        if (index < 1 || index > docs.size())
            fail(5941, QStringLiteral("The requested member of the collection does not exist."));
        return docs[index - 1].toString();
    }
    QString ActiveDocumentFullName() override {
        return m_bridge->Call(QStringLiteral("active_document")).toString();
    }
    QString ActiveDocumentText() override {
        return m_bridge->Call(QStringLiteral("active_text")).toString();
    }
    QString ActivePrinter() override {
        return m_bridge->Call(QStringLiteral("printer")).toString();
    }
    void SetActivePrinter(const QString& name) override {
        m_bridge->Call(QStringLiteral("set_printer"), args({{QStringLiteral("name"), name}}));
    }

private:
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
    bool m_quit = false;
};

// What is known of the pipe's socket file: the file last looked at and
// whether an office answered on it.
class PipeFileState {
public:
    bool Listens(const QByteArray& path, const struct stat& st) {
        const bool same = st.st_ino == m_inode && st.st_ctim.tv_sec == m_changed.tv_sec &&
                          st.st_ctim.tv_nsec == m_changed.tv_nsec;
        if (same && (m_listens || m_checked.elapsed() < kRetryMs))
            return m_listens;
        m_inode = st.st_ino;
        m_changed = st.st_ctim;
        m_listens = accepts(path);
        m_checked.start();
        return m_listens;
    }
    // The office did not answer on a file thought live.
    void Refused() {
        m_listens = false;
        m_checked.start();
    }

private:
    // A stale socket file refuses at once; a live one accepts (or has a full
    // queue), and the office drops the connection when it closes.
    static bool accepts(const QByteArray& path) {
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
        ::close(fd);
        return rc == 0 || error == EAGAIN || error == EINPROGRESS;
    }

    ino_t m_inode = 0;
    timespec m_changed{};
    bool m_listens = false;
    QElapsedTimer m_checked;
};

class LibreOfficeConnector : public IWordConnector {
public:
    LibreOfficeConnector()
        : m_pipe(envOr("TALLYBOOK_WORD_PIPE", QStringLiteral("tallybook-lo-%1").arg(ownUid()))),
          m_bridge(std::make_shared<UnoBridge>(m_pipe)), m_pipeFile(pipeFile(m_pipe)),
          m_startup(AppPaths::home() + QStringLiteral("/word-startup")) {}

    std::shared_ptr<IWordApplication> GetRunningApplication() override {
        // No office listens on the pipe: nothing to ask, and no bridge started.
        if (!pipeListens())
            return nullptr;
        try {
            if (!m_bridge->Call(QStringLiteral("connect")).toBool()) {
                m_pipeState.Refused();
                return nullptr;
            }
        } catch (const AppError& e) {
            qCDebug(lcOffice).noquote() << "no running office:" << e.Description();
            m_pipeState.Refused();
            return nullptr;
        }
        QDir().mkpath(m_startup);
        QFile::setPermissions(m_startup, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner);
        return std::make_shared<LibreOfficeApplication>(m_bridge, m_startup,
                                                        m_startup + QStringLiteral("/icons"));
    }

    bool MainWindowExists() override {
        if (!m_scanned.isValid() || m_scanned.elapsed() >= kProcessScanMs) {
            m_offices.Scan();
            m_scanned.start();
        }
        return !m_offices.Offices().empty();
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

    void CopyAddInTemplate(const QString& source, const QString& target) override {
        QDir().mkpath(QFileInfo(target).absolutePath());
        const QString sender = envOr("TALLYBOOK_SEND", QCoreApplication::applicationDirPath() +
                                                           QStringLiteral("/tallybook-send"));
        // The bridge also lays the extension's icons beside it: the faces
        // of the buttons. The copy names this pipe, which the office then
        // opens at every start.
        m_bridge->Call(QStringLiteral("write_addin"), args({{QStringLiteral("source"), source},
                                                            {QStringLiteral("target"), target},
                                                            {QStringLiteral("sender"), sender},
                                                            {QStringLiteral("pipe"), m_pipe}}));
    }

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
        return m_pipeState.Listens(m_pipeFile, st);
    }

    QString m_pipe;
    std::shared_ptr<UnoBridge> m_bridge;
    QByteArray m_pipeFile;
    PipeFileState m_pipeState;
    QString m_startup;
    QElapsedTimer m_scanned;
    OfficeProcesses m_offices;
};

} // namespace

std::shared_ptr<IWordConnector> DefaultWordConnector() {
    return std::make_shared<LibreOfficeConnector>();
}

} // namespace office

#include "LibreOfficeWord.moc"
