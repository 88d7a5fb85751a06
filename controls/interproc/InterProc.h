#pragma once

#include "MessengerEndpoint.h"
#include "kvSearchMethodConstants.h"

#include "controls/msghook/MsgHook.h"
#include "platform/core/Variant.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <map>
#include <memory>

class QWidget;

// Hands a number and a text between programs of one desktop. A sender sets
// Target, LongData and StringData and calls Send: every window whose
// caption matches (or the one window of a handle) receives them as
// WM_COPYDATA. A receiver starts the control on its window: from then on the
// window's caption names a local endpoint, and DataReceived reports every
// WM_COPYDATA the window receives, whoever sent it.
class InterProc : public QObject {
    Q_OBJECT
public:
    explicit InterProc(QObject* parent = nullptr);
    ~InterProc() override;

    bool CaseSensitiveSearch() const { return m_caseSensitive; }
    void SetCaseSensitiveSearch(bool value);
    int32_t TargetSearchMethod() const { return m_method; }
    void SetTargetSearchMethod(int32_t value);
    int32_t LongData() const { return m_longData; }
    void SetLongData(int32_t value);
    QString StringData() const { return m_stringData; }
    void SetStringData(const QString& value);
    // A caption text, or a window handle (a number or a numeric text).
    Variant Target() const { return m_target; }
    void SetTarget(const Variant& value);

    // Sends to the matching windows; the number that received the data.
    int32_t Send();
    // Shows the library's about box.
    void About();

    // The persisted properties, read with their defaults and written
    // without the values that equal them.
    void ReadProperties(const QVariantMap& bag);
    QVariantMap WriteProperties() const;

    // Starts running on the host window: hooks it and receives at the
    // endpoint of its caption, following the caption when it changes.
    // Errors of the hook pass to the caller.
    void Start(QWidget* parent);
    // Takes the endpoint of a caption for the host window now (before the
    // window shows that caption); InUse when a running receiver holds it.
    interproc::MessengerEndpoint::Result TakeEndpoint(const QString& caption);
    bool HasEndpoint() const { return m_endpoint && m_endpoint->IsListening(); }
    // The host window; 0 until Start.
    int32_t ParentWindow() const { return m_parent; }

    // How long Send waits for one receiver to handle the data.
    void SetSendTimeout(int ms) { m_sendTimeoutMs = ms; }

    std::unique_ptr<MsgHook> SubClasser;

signals:
    void BeforeSend(int32_t TargetHandle, const QString& TargetCaption, bool& Cancel);
    void DataReceived(int32_t SenderHandle, const QString& SenderCaption, int32_t LongData,
                      const QString& StringData);
    // A property was written (a host saving the control's state listens).
    void PropertyChanged(const QString& name);

private:
    struct TargetWindow;
    struct RemoteEndpoint;
    // The endpoint at path with the window behind it, from the connection
    // kept since an earlier Send or a new one; null when it does not answer.
    std::unique_ptr<RemoteEndpoint> takeRemote(const QString& path);
    void SendToWindow(TargetWindow& window);
    void SubClasser_AfterMessage(uint32_t uMsg, intptr_t wParam, intptr_t lParam,
                                 intptr_t& retValue);
    void sendByHandle(int32_t handle);
    void sendByCaption();
    bool captionMatches(const QString& caption) const;

    int32_t m_parent = 0;
    int32_t m_longData = 0;
    QString m_stringData;
    Variant m_target = Variant(QString());
    bool m_caseSensitive = true;
    int32_t m_method = kvWholeCaption;
    int32_t m_receivers = 0;
    int m_sendTimeoutMs = 10000;
    std::unique_ptr<interproc::MessengerEndpoint> m_endpoint;
    // Connections kept open between sends, by endpoint.
    std::map<QString, std::unique_ptr<RemoteEndpoint>> m_remote;
};
