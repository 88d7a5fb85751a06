/*
 * Presents the messages a mail extension reports as mail windows with command bars, buttons and
 * items. Reports enter through ThunderbirdBridge::Apply(), which keeps one inspector per tab; a
 * click also brings the raw mail, which the factory turns into the item's content. Clicks wait in
 * m_held until a button with the same parameter has a receiver on its Click signal, then go out
 * from the event loop in the order they came. ThunderbirdMailApplication forwards the bridge's
 * signals and calls and keeps no windows of its own. A timer watches the process and clears the
 * windows and clicks once it ends.
 */
#include "ThunderbirdMailApplication.h"

#include "platform/core/AppError.h"

#include <QLoggingCategory>
#include <QMetaMethod>
#include <QPointer>
#include <QTimer>

#include <algorithm>

// The threshold is warning, so the info line about the ended process stays off unless a logging
// rule turns it on.
Q_LOGGING_CATEGORY(lcMailBridge, "tallybook.office.mailbridge", QtWarningMsg)

namespace office {

namespace {

const QString kSource = QStringLiteral("Thunderbird");
// The bar and the buttons the extension shows on each displayed message.
const QString kBarName = QStringLiteral("Tallybook");
// The parameter is the key that ties a click message to a button: deliver() compares it with the
// parameter the click carries, while the caption plays no part in the search.
struct ShownButton {
    const char* parameter;
    const char* caption;
};
constexpr ShownButton kShownButtons[] = {
    {mailbridge::kMailItemParameter, "Save With Tallybook"},
    {mailbridge::kSaveAttachmentsParameter, "Save Attachements"},
};
// How often the program looks for the mail program's process.
constexpr int kProcessPollMs = 1000;
// The object model's level the bridge offers.

constexpr long kErrNoContent = 440;

// Being noreturn, it lets content() and the index checks go straight on after the test, with no
// else branch.
[[noreturn]] void fail(long number, const QString& text) {
    throw AppError(number, text, kSource);
}

// A displayed message: its headers at once, its content once a click brought
// the raw mail.
class ThunderbirdMailItem : public IMailItem {
public:
    ThunderbirdMailItem(QString subject, QString messageId)
        : m_subject(std::move(subject)), m_messageId(std::move(messageId)) {}

    const QString& MessageId() const { return m_messageId; }
    // A later click on the same mail replaces the content an earlier click brought.
    void SetContent(std::shared_ptr<IMailItem> content) { m_content = std::move(content); }

    void SetUserProperty(const QString& name, const QString& value) override {
        content().SetUserProperty(name, value);
    }
    void Save() override { content().Save(); }
    void SaveAs(const QString& path, int format) override { content().SaveAs(path, format); }
    int AttachmentCount() const override { return content().AttachmentCount(); }
    QString AttachmentFileName(int index) const override {
        return content().AttachmentFileName(index);
    }
    void AttachmentSaveAsFile(int index, const QString& path) override {
        content().AttachmentSaveAsFile(index, path);
    }
    // The subject as the mail program decoded it, before and after the content came.
    QString Text() const override { return m_subject; }
    QString Body() const override { return content().Body(); }
    bool HasUserProperty(const QString& name) const override {
        return content().HasUserProperty(name);
    }
    void AddUserProperty(const QString& name, int type) override {
        content().AddUserProperty(name, type);
    }
    QString UserPropertyValue(const QString& name) const override {
        return content().UserPropertyValue(name);
    }

private:
    // Every call that needs the real mail goes through here, so a mail that was displayed but not
    // yet clicked throws instead of dereferencing null. It is const so that the const queries can
    // use it too; the constness does not reach the item behind the pointer.
    IMailItem& content() const {
        if (!m_content)
            fail(kErrNoContent,
                 QStringLiteral("The mail \"%1\" has not been handed over by Thunderbird yet")
                     .arg(m_subject));
        return *m_content;
    }

    QString m_subject;
    QString m_messageId;
    std::shared_ptr<IMailItem> m_content;
};

class ThunderbirdBar;

class ThunderbirdButton : public IMailButton {
public:
    // Neither reference owns its target: the bar owns its buttons, so a strong pointer back would
    // keep both alive for good, and the QPointer turns null when the bridge is destroyed.
    ThunderbirdButton(QPointer<ThunderbirdBridge> bridge, std::weak_ptr<ThunderbirdBar> bar)
        : m_bridge(std::move(bridge)), m_bar(std::move(bar)) {}

    QString Parameter() const override { return m_parameter; }
    void SetParameter(const QString& text) override { m_parameter = text; }
    QString Caption() const override { return m_caption; }
    void SetCaption(const QString& text) override { m_caption = text; }
    int Style() const override { return m_style; }
    void SetStyle(int style) override { m_style = style; }
    int FaceId() const override { return m_faceId; }
    void SetFaceId(int id) override { m_faceId = id; }
    bool Enabled() const override { return m_enabled; }
    void SetEnabled(bool enabled) override { m_enabled = enabled; }
    // The extension draws its own face.
    void SetFace(const QImage&) override {}
    void Delete() override;

    // isSignalConnected() is protected in QObject, so this opens the test to the search in
    // ThunderbirdInspector::Button().
    bool Bound() const { return isSignalConnected(QMetaMethod::fromSignal(&IMailButton::Click)); }

protected:
    // Qt calls this whenever a receiver is connected. The bridge only queues a delivery then, so
    // the connecting code can still set the parameter or bind further buttons before a held click
    // goes out.
    void connectNotify(const QMetaMethod& signal) override {
        if (signal == QMetaMethod::fromSignal(&IMailButton::Click) && m_bridge)
            m_bridge->ButtonBound();
    }

private:
    QPointer<ThunderbirdBridge> m_bridge;
    std::weak_ptr<ThunderbirdBar> m_bar;
    QString m_parameter;
    QString m_caption;
    int m_style = 0;
    int m_faceId = 0;
    bool m_enabled = true;
};

} // namespace

// One mail window, standing for one tab of the mail program. It has to be owned by a shared_ptr,
// since the bars it makes take weak_from_this() to find their way back to it.
class ThunderbirdInspector : public IMailInspector,
                             public std::enable_shared_from_this<ThunderbirdInspector> {
public:
    ThunderbirdInspector(QPointer<ThunderbirdBridge> bridge, int tab)
        : m_bridge(std::move(bridge)), m_tab(tab) {}

    int Tab() const { return m_tab; }
    // Item() and Bars() return references so that show() can replace the item in place and a bar
    // can take itself out of the list.
    std::shared_ptr<ThunderbirdMailItem>& Item() { return m_item; }
    std::vector<std::shared_ptr<ThunderbirdBar>>& Bars() { return m_bars; }
    // The bar and buttons the extension shows.
    void ShowDeclaredBar();
    // The bound button of that kind on this window, if any.
    std::shared_ptr<ThunderbirdButton> Button(const QString& parameter, bool bound) const;

    std::shared_ptr<IMailItem> CurrentItem() override { return m_item; }
    int CommandBarCount() const override { return int(m_bars.size()); }
    std::shared_ptr<IMailCommandBar> CommandBar(int index) override;
    std::shared_ptr<IMailCommandBar> AddCommandBar(const QString& name, bool temporary) override;

private:
    QPointer<ThunderbirdBridge> m_bridge;
    int m_tab;
    std::shared_ptr<ThunderbirdMailItem> m_item;
    std::vector<std::shared_ptr<ThunderbirdBar>> m_bars;
};

namespace {

// Owns its buttons and holds its window weakly, as the window owns the bar. It too must live in a
// shared_ptr for AddControl() and Delete() to work.
class ThunderbirdBar : public IMailCommandBar, public std::enable_shared_from_this<ThunderbirdBar> {
public:
    ThunderbirdBar(QPointer<ThunderbirdBridge> bridge, std::weak_ptr<ThunderbirdInspector> window,
                   QString name)
        : m_bridge(std::move(bridge)), m_window(std::move(window)), m_name(std::move(name)) {}

    std::vector<std::shared_ptr<ThunderbirdButton>>& Buttons() { return m_buttons; }

    QString Name() const override { return m_name; }
    bool Visible() const override { return m_visible; }
    void SetVisible(bool visible) override { m_visible = visible; }
    int Position() const override { return m_position; }
    void SetPosition(int position) override { m_position = position; }
    int ControlCount() const override { return int(m_buttons.size()); }
    std::shared_ptr<IMailButton> Control(int index) override {
        // Indexes count from 1: with two buttons, 1 and 2 are valid and give elements 0 and 1,
        // while 0 and 3 throw error 9.
        if (index < 1 || index > ControlCount())
            fail(9, QStringLiteral("The bar has no control %1").arg(index));
        return m_buttons[size_t(index - 1)];
    }
    std::shared_ptr<IMailButton> AddControl(int, bool) override {
        // The new button has an empty parameter, so the caller must set one before clicks of a
        // kind can find it.
        auto button = std::make_shared<ThunderbirdButton>(m_bridge, weak_from_this());
        m_buttons.push_back(button);
        return button;
    }
    void Delete() override {
        if (const auto window = m_window.lock()) {
            auto& bars = window->Bars();
            // The temporary from shared_from_this() holds the bar until the statement ends, even
            // when the window had the last other reference.
            bars.erase(std::remove(bars.begin(), bars.end(), shared_from_this()), bars.end());
        }
    }

private:
    QPointer<ThunderbirdBridge> m_bridge;
    std::weak_ptr<ThunderbirdInspector> m_window;
    QString m_name;
    bool m_visible = true;
    int m_position = 1;
    std::vector<std::shared_ptr<ThunderbirdButton>> m_buttons;
};

void ThunderbirdButton::Delete() {
    if (const auto bar = m_bar.lock()) {
        auto& buttons = bar->Buttons();
        // The list may hold the last reference to this button, so no member may be touched after
        // the erase.
        buttons.erase(std::remove_if(buttons.begin(), buttons.end(),
                                     [this](const auto& b) { return b.get() == this; }),
                      buttons.end());
    }
}

} // namespace

// Cannot move into the constructor: weak_from_this() is empty until a shared_ptr owns the window,
// and the bar could then not remove itself.
void ThunderbirdInspector::ShowDeclaredBar() {
    auto bar = std::make_shared<ThunderbirdBar>(m_bridge, weak_from_this(), kBarName);
    for (const ShownButton& shown : kShownButtons) {
        const auto button = bar->AddControl(kMsoControlButton, true);
        button->SetParameter(QString::fromLatin1(shown.parameter));
        button->SetCaption(QString::fromLatin1(shown.caption));
        button->SetStyle(kMsoButtonIconAndCaption);
    }
    m_bars.push_back(std::move(bar));
}

// Searches the bars in order and returns the first match. With bound false a button without a
// receiver counts as well, which is how deliver() finds the button that was pressed on the click's
// own window.
std::shared_ptr<ThunderbirdButton> ThunderbirdInspector::Button(const QString& parameter,
                                                                bool bound) const {
    for (const auto& bar : m_bars)
        for (const auto& button : bar->Buttons())
            if (button->Parameter() == parameter && (!bound || button->Bound()))
                return button;
    return nullptr;
}

std::shared_ptr<IMailCommandBar> ThunderbirdInspector::CommandBar(int index) {
    if (index < 1 || index > CommandBarCount())
        fail(9, QStringLiteral("The window has no command bar %1").arg(index));
    return m_bars[size_t(index - 1)];
}

std::shared_ptr<IMailCommandBar> ThunderbirdInspector::AddCommandBar(const QString& name, bool) {
    auto bar = std::make_shared<ThunderbirdBar>(m_bridge, weak_from_this(), name);
    m_bars.push_back(bar);
    return bar;
}

ThunderbirdBridge::ThunderbirdBridge(MailItemFactory factory, std::function<bool()> running)
    : m_factory(std::move(factory)), m_running(std::move(running)) {
    // The timer is a child of the bridge and ends with it. As m_wasRunning starts false, a mail
    // program that never ran causes no Gone.
    auto* poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, &ThunderbirdBridge::checkRunning);
    poll->start(kProcessPollMs);
}

ThunderbirdBridge::~ThunderbirdBridge() = default;

bool ThunderbirdBridge::Running() {
    // Asks at once instead of relying on the last poll, so Gone may be emitted from inside this
    // call.
    checkRunning();
    return m_wasRunning;
}

void ThunderbirdBridge::forget() {
    m_inspectors.clear();
    m_held.clear();
    m_activeTab = -1;
}

void ThunderbirdBridge::checkRunning() {
    const bool running = m_running();
    // Acts on changes alone: the step from running to not running emits Gone once, and the step
    // back just records the new state.
    if (running == m_wasRunning)
        return;
    // Stored before Gone goes out, so a receiver that calls Running() in its handler does not set
    // off a second Gone.
    m_wasRunning = running;
    if (running)
        return;
    qCInfo(lcMailBridge) << "Thunderbird is gone";
    // Cleared before the signal, so receivers of Gone already see no window and no active one.
    forget();
    emit Gone();
}

std::shared_ptr<ThunderbirdInspector> ThunderbirdBridge::inspectorOf(int tab) {
    for (const auto& inspector : m_inspectors)
        if (inspector->Tab() == tab)
            return inspector;
    return nullptr;
}

std::shared_ptr<IMailInspector> ThunderbirdBridge::Inspector(int index) {
    if (index < 1 || index > InspectorCount())
        fail(9, QStringLiteral("No mail window %1 is open").arg(index));
    return m_inspectors[size_t(index - 1)];
}

std::shared_ptr<IMailInspector> ThunderbirdBridge::ActiveInspector() {
    // The active tab is -1 after forget() or after that tab closed; with no window of that number
    // the result is null.
    return inspectorOf(m_activeTab);
}

// Finds or makes the window of the message's tab, puts the right item in it and makes it the
// active one. Both Displayed and Click come through here, so a click on a tab not yet reported
// opens its window first.
std::shared_ptr<ThunderbirdInspector> ThunderbirdBridge::show(const mailbridge::Message& message) {
    auto inspector = inspectorOf(message.tab);
    const bool opened = !inspector;
    if (opened) {
        inspector = std::make_shared<ThunderbirdInspector>(QPointer(this), message.tab);
        inspector->ShowDeclaredBar();
        m_inspectors.push_back(inspector);
    }
    auto& item = inspector->Item();
    // The same mail shown again keeps its item and any content a click brought. Another id or
    // subject in the tab gets a fresh item, so old content never answers for the new mail.
    if (!item || item->MessageId() != message.messageId || item->Text() != message.subject)
        item = std::make_shared<ThunderbirdMailItem>(message.subject, message.messageId);
    // Set before the signal, so that a receiver of NewInspector gets this window from
    // ActiveInspector().
    m_activeTab = message.tab;
    if (opened)
        emit NewInspector(inspector);
    return inspector;
}

QString ThunderbirdBridge::Apply(const mailbridge::Message& message) {
    using Kind = mailbridge::Message::Kind;
    switch (message.kind) {
    case Kind::Started:
        emit Started();
        return QString();
    case Kind::Stopped:
        // Emits nothing: Gone comes from the process check, not from the extension's word that it
        // stopped.
        forget();
        return QString();
    case Kind::Closed: {
        // For an unknown tab this is null, which matches no entry, so nothing is removed. Clicks
        // still held for a closed tab are dropped when deliver() reaches them and finds no window.
        const auto inspector = inspectorOf(message.tab);
        m_inspectors.erase(std::remove(m_inspectors.begin(), m_inspectors.end(), inspector),
                           m_inspectors.end());
        if (m_activeTab == message.tab)
            m_activeTab = -1;
        return QString();
    }
    case Kind::Displayed:
        show(message);
        return QString();
    case Kind::Click: {
        std::shared_ptr<IMailItem> content;
        try {
            // Read before anything changes: a mail the factory refuses leaves windows, active tab
            // and held clicks as they were, and the text goes back to the caller.
            content = m_factory(message.raw);
        } catch (const AppError& e) {
            return QStringLiteral("The mail cannot be read: ") + e.Description();
        }
        const auto inspector = show(message);
        inspector->Item()->SetContent(std::move(content));
        // Queued after the content is set, so the receiver of the click can read the whole mail.
        m_held.push_back({message.tab, message.parameter});
        deliverLater();
        return QString();
    }
    }
    return QString();
}

void ThunderbirdBridge::ButtonBound() {
    deliverLater();
}

// Several requests before the event loop runs again share one delivery: a click and two newly
// bound buttons give a single deliver().
void ThunderbirdBridge::deliverLater() {
    if (m_deliveryQueued)
        return;
    m_deliveryQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared first, so that a button bound by a click's receiver can queue the next delivery.
        m_deliveryQueued = false;
        deliver();
    });
}

// A click goes to the button of its kind that a pass bound, on its own window
// or, as the mail program does, on another; until a pass bound one it waits.
void ThunderbirdBridge::deliver() {
    while (!m_held.empty()) {
        // A copy, because the entry is erased before the copy's fields are used for the last time.
        const HeldClick click = m_held.front();
        const auto window = inspectorOf(click.tab);
        if (!window) {
            m_held.erase(m_held.begin());
            continue;
        }
        auto bound = window->Button(click.parameter, true);
        for (size_t i = 0; !bound && i < m_inspectors.size(); ++i)
            bound = m_inspectors[i]->Button(click.parameter, true);
        // The click stays at the front and those behind it wait too, which keeps their order;
        // ButtonBound() starts the next try.
        if (!bound)
            return;
        // Removed before the signal, so a receiver that runs an event loop cannot have the same
        // click delivered twice.
        m_held.erase(m_held.begin());
        // The receiver hangs on the bound button but is told which button was pressed. If tab 5
        // was clicked and only tab 2's button is bound, tab 2's button emits and tab 5's is the
        // argument.
        auto clicked = window->Button(click.parameter, false);
        // Makes ActiveInspector() return the clicked window while the receiver runs, even if
        // another tab was displayed since.
        m_activeTab = click.tab;
        emit bound->Click(clicked ? clicked.get() : bound.get());
    }
}

ThunderbirdMailApplication::ThunderbirdMailApplication(std::shared_ptr<ThunderbirdBridge> bridge)
    : m_bridge(std::move(bridge)) {
    // Connects through the member, as the parameter has been moved from and is null. The
    // connections end with this object, while the bridge may go on serving others.
    connect(m_bridge.get(), &ThunderbirdBridge::Started, this, &IMailApplication::Startup);
    connect(m_bridge.get(), &ThunderbirdBridge::Gone, this, &IMailApplication::Quit);
    connect(m_bridge.get(), &ThunderbirdBridge::NewInspector, this,
            &IMailApplication::NewInspector);
}

int ThunderbirdMailApplication::ExplorerCount() {
    // A running mail program counts as one explorer, whatever windows it has open.
    return m_bridge->Running() ? 1 : 0;
}

QString ThunderbirdMailApplication::Version() {
    return kThunderbirdObjectModelVersion;
}

int ThunderbirdMailApplication::InspectorCount() {
    return m_bridge->InspectorCount();
}

std::shared_ptr<IMailInspector> ThunderbirdMailApplication::Inspector(int index) {
    return m_bridge->Inspector(index);
}

std::shared_ptr<IMailInspector> ThunderbirdMailApplication::ActiveInspector() {
    return m_bridge->ActiveInspector();
}

} // namespace office
