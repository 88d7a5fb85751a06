/*
 * Sends a number and a text to windows chosen by caption or handle, and reports what its own
 * window receives. Send picks sendByHandle or sendByCaption; both describe a candidate as a
 * TargetWindow and pass it to SendToWindow, which filters, raises BeforeSend and delivers. Windows
 * of this process get the message directly, others through a connection that m_remote keeps
 * between sends. Start hooks the host window and opens its endpoint, after which copied data
 * arriving at the window reaches DataReceived through SubClasser_AfterMessage. Until Start,
 * m_parent is 0 and goes out as the sender.
 */
#include "InterProc.h"

#include "EndpointConnection.h"
#include "EndpointFolder.h"
#include "frmAbout.h"

#include "controls/msghook/Routines.h"
#include "controls/msghook/WindowMessage.h"
#include "controls/msghook/Windows.h"
#include "platform/core/AppError.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QWidget>

#include <limits>

Q_DECLARE_LOGGING_CATEGORY(lcEndpoint)

namespace {

// Finding receivers asks each endpoint who it is; a dead one is passed by.
constexpr int kQueryTimeoutMs = 1000;

// These names serve both as keys in the saved bag and as the argument of PropertyChanged; after a
// change here, ReadProperties would fall back to the default for bags saved earlier.
const QString kLongData = QStringLiteral("LongData");
const QString kStringData = QStringLiteral("StringData");
const QString kTarget = QStringLiteral("Target");
const QString kCaseSensitiveSearch = QStringLiteral("CaseSensitiveSearch");
const QString kTargetSearchMethod = QStringLiteral("TargetSearchMethod");

} // namespace

// One window a Send may deliver to: of this process (delivered directly) or
// behind an endpoint of another process.
struct InterProc::TargetWindow {
    int32_t handle = 0;
    QString caption;
    // Null for a window of this process. Otherwise borrowed from a RemoteEndpoint that must
    // outlive the SendToWindow call.
    interproc::EndpointConnection* connection = nullptr;
};

struct InterProc::RemoteEndpoint {
    // Asked once, when the connection is opened. It stays right while the connection lives,
    // because a receiver that moves to another caption aborts its peers in
    // MessengerEndpoint::Close.
    interproc::EndpointInfo info;
    std::unique_ptr<interproc::EndpointConnection> connection;
};

InterProc::InterProc(QObject* parent) : QObject(parent) {}

InterProc::~InterProc() {
    m_endpoint.reset();
    if (m_parent && SubClasser) {
        try {
            SubClasser->StopSubclass();
        } catch (const AppError& e) {
            // Another handler still sits on top; the hook goes anyway and its
            // slot passes the window's messages on.
            qCWarning(lcEndpoint).noquote() << "ended while hooked:" << e.Description();
        }
    }
    SubClasser.reset();
}

void InterProc::SetCaseSensitiveSearch(bool value) {
    m_caseSensitive = value;
    emit PropertyChanged(kCaseSensitiveSearch);
}

void InterProc::SetTargetSearchMethod(int32_t value) {
    m_method = value;
    emit PropertyChanged(kTargetSearchMethod);
}

void InterProc::SetLongData(int32_t value) {
    m_longData = value;
    emit PropertyChanged(kLongData);
}

void InterProc::SetStringData(const QString& value) {
    m_stringData = value;
    emit PropertyChanged(kStringData);
}

void InterProc::SetTarget(const Variant& value) {
    m_target = value;
    emit PropertyChanged(kTarget);
}

void InterProc::About() {
    frmAbout box;
    box.exec();
}

// Sets the fields directly, so loading raises no PropertyChanged. The defaults here must equal the
// values WriteProperties leaves out.
void InterProc::ReadProperties(const QVariantMap& bag) {
    m_longData = bag.value(kLongData, 0).toInt();
    m_stringData = bag.value(kStringData, QString()).toString();
    const QVariant target = bag.value(kTarget, QString());
    // The stored type decides, not the content: a target held as the text 123 comes back as a
    // text, one held as the number 123 as a number.
    if (target.typeId() == QMetaType::QString)
        m_target = Variant(target.toString());
    else
        m_target = Variant(static_cast<int64_t>(target.toLongLong()));
    m_caseSensitive = bag.value(kCaseSensitiveSearch, true).toBool();
    m_method = bag.value(kTargetSearchMethod, int(kvWholeCaption)).toInt();
}

QVariantMap InterProc::WriteProperties() const {
    QVariantMap bag;
    if (m_longData != 0)
        bag.insert(kLongData, m_longData);
    if (!m_stringData.isEmpty())
        bag.insert(kStringData, m_stringData);
    if (!m_target.isString())
        bag.insert(kTarget, static_cast<qlonglong>(m_target.toLongLong()));
    else if (!m_target.toString().isEmpty())
        bag.insert(kTarget, m_target.toString());
    if (!m_caseSensitive)
        bag.insert(kCaseSensitiveSearch, false);
    if (m_method != kvWholeCaption)
        bag.insert(kTargetSearchMethod, m_method);
    return bag;
}

void InterProc::Start(QWidget* parent) {
    const int32_t handle = msghook::HandleOf(parent);
    auto hook = std::make_unique<MsgHook>();
    // Must be direct: lParam points at a record on the sender's stack, gone once SendMessage has
    // returned.
    connect(hook.get(), &MsgHook::AfterMessage, this, &InterProc::SubClasser_AfterMessage,
            Qt::DirectConnection);
    hook->StartSubclass(parent);
    // Stored only after StartSubclass has succeeded; if that throws, m_parent is not set and no
    // endpoint is made.
    SubClasser = std::move(hook);
    m_parent = handle;
    m_endpoint = std::make_unique<interproc::MessengerEndpoint>(handle);
    connect(parent, &QWidget::windowTitleChanged, this, [this](const QString& title) {
        if (m_endpoint)
            m_endpoint->Listen(title);
    });
    // windowTitleChanged tells only of later changes, so a title already set is taken here.
    if (!parent->windowTitle().isEmpty())
        m_endpoint->Listen(parent->windowTitle());
}

// When the window later shows this caption, the title handler calls Listen again, which finds the
// same path and keeps the socket.
interproc::MessengerEndpoint::Result InterProc::TakeEndpoint(const QString& caption) {
    if (!m_endpoint)
        return interproc::MessengerEndpoint::Result::Unavailable;
    return m_endpoint->Listen(caption);
}

// ---- Sending ---------------------------------------------------------------------

int32_t InterProc::Send() {
    m_receivers = 0;
    if (m_method == kvHandle) {
        if (!m_target.isNumeric())
            return 0;
        const int64_t h = m_target.toLongLong();
        // Takes a handle written as signed or unsigned 32 bits: -1 and 4294967295 both become -1.
        // A number outside that range, such as 4294967296, reaches no window and Send returns 0.
        if (h >= std::numeric_limits<int32_t>::min() && h <= std::numeric_limits<uint32_t>::max())
            sendByHandle(static_cast<int32_t>(static_cast<uint32_t>(h)));
    } else {
        if (!m_target.isString())
            return 0;
        sendByCaption();
    }
    return m_receivers;
}

void InterProc::sendByHandle(int32_t handle) {
    if (handle == 0)
        return;
    if (msghook::IsWindow(handle)) {
        TargetWindow w{handle, msghook::GetWindowCaptionText(handle), nullptr};
        SendToWindow(w);
        return;
    }
    // A handle does not tell which endpoint it is behind, so they are asked in name order until
    // one reports it. This process's own are skipped, its windows having been tried above.
    for (const QString& path : interproc::ListEndpoints()) {
        if (interproc::MessengerEndpoint::OwnEndpointAt(path))
            continue;
        auto remote = takeRemote(path);
        if (!remote)
            continue;
        const bool found = remote->info.handle == handle;
        if (found) {
            TargetWindow w{remote->info.handle, remote->info.caption, remote->connection.get()};
            SendToWindow(w);
        }
        // Kept even when the handle did not match, so the next Send need not open and query it
        // again.
        if (remote->connection->IsAlive())
            m_remote[path] = std::move(remote);
        if (found)
            return;
    }
}

std::unique_ptr<InterProc::RemoteEndpoint> InterProc::takeRemote(const QString& path) {
    // Taken out while in use: a Send from an event handler opens its own.
    if (auto it = m_remote.find(path); it != m_remote.end()) {
        auto kept = std::move(it->second);
        m_remote.erase(it);
        if (kept->connection->IsAlive())
            return kept;
    }
    auto remote = std::make_unique<RemoteEndpoint>();
    remote->connection = std::make_unique<interproc::EndpointConnection>(path);
    if (!remote->connection->Open(kQueryTimeoutMs))
        return nullptr;
    const auto info = remote->connection->Query(kQueryTimeoutMs);
    if (!info) {
        qCInfo(lcEndpoint).noquote()
            << "passed by an endpoint that did not answer:" << remote->connection->Error();
        return nullptr;
    }
    remote->info = *info;
    remote->info.caption = remote->info.caption.left(msghook::kMaxWindowText);
    return remote;
}

void InterProc::sendByCaption() {
    const QString target = m_target.toString();
    QStringList paths;
    // The endpoint's name is a digest of the exact caption, so it can be computed only for a
    // whole, case-sensitive match: Ledger and ledger give unrelated names. The other searches have
    // to go through the whole folder.
    if (m_method == kvWholeCaption && m_caseSensitive) {
        // Only the caption's own endpoint can match.
        if (target.isEmpty() || target.size() > msghook::kMaxWindowText)
            return;
        const QString path = interproc::EndpointPath(target);
        if (!path.isEmpty() && QFileInfo::exists(path))
            paths << path;
    } else {
        paths = interproc::ListEndpoints();
    }
    for (const QString& path : paths) {
        if (const auto* own = interproc::MessengerEndpoint::OwnEndpointAt(path)) {
            TargetWindow w{own->Window(), own->Caption(), nullptr};
            SendToWindow(w);
            continue;
        }
        auto remote = takeRemote(path);
        if (!remote)
            continue;
        TargetWindow w{remote->info.handle, remote->info.caption, remote->connection.get()};
        SendToWindow(w);
        if (remote->connection->IsAlive())
            m_remote[path] = std::move(remote);
    }
}

// Ignoring case compares both sides in upper case, so a target of ledg is found in Ledger 2 as
// LEDG in LEDGER 2. A method other than kvWholeCaption searches for a part, and an empty target is
// then part of every caption.
bool InterProc::captionMatches(const QString& caption) const {
    QString target = m_target.toString();
    QString text = caption;
    if (!m_caseSensitive) {
        target = target.toUpper();
        text = text.toUpper();
    }
    if (m_method == kvWholeCaption)
        return text == target;
    return text.contains(target);
}

void InterProc::SendToWindow(TargetWindow& window) {
    // A window without a caption never receives, whatever the method.
    if (window.caption.isEmpty())
        return;
    if (m_method != kvHandle && !captionMatches(window.caption))
        return;
    bool cancel = false;
    // A handler sets cancel through the reference, so it must run before emit returns. A cancelled
    // window is not counted.
    emit BeforeSend(window.handle, window.caption, cancel);
    if (cancel)
        return;
    const QString senderCaption = msghook::GetWindowCaptionText(m_parent);
    if (!window.connection) {
        // record holds only a pointer, so text must live until SendMessage returns. cbData counts
        // UTF-8 bytes, not characters: a single é makes 2.
        const QByteArray text = m_stringData.toUtf8();
        msghook::CopyDataRecord record;
        record.dwData = m_longData;
        record.cbData = static_cast<uint32_t>(text.size());
        record.lpData = text.constData();
        msghook::SendMessage(window.handle, msghook::WM_COPYDATA, m_parent,
                             reinterpret_cast<intptr_t>(&record));
        ++m_receivers;
        return;
    }
    interproc::CopyDataMessage message;
    message.senderHandle = m_parent;
    message.dwData = m_longData;
    message.senderCaption = senderCaption;
    message.data = m_stringData.toUtf8();
    if (!window.connection->SendCopyData(message, m_sendTimeoutMs)) {
        qCWarning(lcEndpoint).noquote()
            << "not delivered to" << window.caption << ":" << window.connection->Error();
        return;
    }
    ++m_receivers;
}

// ---- Receiving -------------------------------------------------------------------

void InterProc::SubClasser_AfterMessage(uint32_t uMsg, intptr_t wParam, intptr_t lParam,
                                        intptr_t&) {
    if (uMsg != msghook::WM_COPYDATA || lParam == 0)
        return;
    const auto* record = reinterpret_cast<const msghook::CopyDataRecord*>(lParam);
    // The length comes from cbData, so a zero byte inside the text does not end it, and the
    // QString keeps its own copy after the record is gone.
    const QString text = QString::fromUtf8(record->lpData, record->cbData);
    const auto sender = static_cast<int32_t>(wParam);
    // A window of this process tells its own caption; another process's
    // caption came with its message.
    QString caption = msghook::GetWindowCaptionText(sender);
    if (!msghook::IsWindow(sender) && record->senderCaption)
        caption = record->senderCaption->left(msghook::kMaxWindowText);
    emit DataReceived(sender, caption, record->dwData, text);
}
