#pragma once

#include "MailApplication.h"
#include "MailBridge.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

// The mail program reached through its extension: the messages it displays
// are the mail windows, each with the bar "Tallybook" its extension shows.
// Bars and buttons added or deleted here change what the program sees,
// never what the user sees.
namespace office {

// The level of the object model the bridge offers, as the mail program's
// version text.
inline const QString kThunderbirdObjectModelVersion = QStringLiteral("11.0");

class ThunderbirdInspector;

// Makes a mail item of a mail's raw bytes; throws AppError on a bad mail.
using MailItemFactory = std::function<std::shared_ptr<IMailItem>(const QByteArray& raw)>;

// What the extension reported, kept while the program runs: outlives each
// application object the program makes and drops.
class ThunderbirdBridge : public QObject {
    Q_OBJECT
public:
    // running: whether the mail program runs for this user now.
    ThunderbirdBridge(MailItemFactory factory, std::function<bool()> running);
    ~ThunderbirdBridge() override;

    // Takes one message of the extension in; a refusal's text, else empty.
    QString Apply(const mailbridge::Message& message);

    bool Running();
    int InspectorCount() const { return int(m_inspectors.size()); }
    std::shared_ptr<IMailInspector> Inspector(int index);
    std::shared_ptr<IMailInspector> ActiveInspector();

    // A button's click got a receiver: held clicks may go now.
    void ButtonBound();

signals:
    void Started();
    void Gone();
    void NewInspector(std::shared_ptr<office::IMailInspector> inspector);

private:
    struct HeldClick {
        int tab;
        QString parameter;
    };

    std::shared_ptr<ThunderbirdInspector> inspectorOf(int tab);
    std::shared_ptr<ThunderbirdInspector> show(const mailbridge::Message& message);
    void deliverLater();
    void deliver();
    void checkRunning();
    // The windows and held clicks go with the mail program.
    void forget();

    MailItemFactory m_factory;
    std::function<bool()> m_running;
    std::vector<std::shared_ptr<ThunderbirdInspector>> m_inspectors;
    int m_activeTab = -1;
    std::vector<HeldClick> m_held;
    bool m_deliveryQueued = false;
    bool m_wasRunning = false;
};

// The application object over the bridge; never starts the mail program.
class ThunderbirdMailApplication : public IMailApplication {
    Q_OBJECT
public:
    explicit ThunderbirdMailApplication(std::shared_ptr<ThunderbirdBridge> bridge);

    int ExplorerCount() override;
    QString Version() override;
    int InspectorCount() override;
    std::shared_ptr<IMailInspector> Inspector(int index) override;
    std::shared_ptr<IMailInspector> ActiveInspector() override;

private:
    std::shared_ptr<ThunderbirdBridge> m_bridge;
};

} // namespace office
