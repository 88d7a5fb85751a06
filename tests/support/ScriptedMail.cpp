/*
 * Keeps a mail program in memory: the program holds its windows, a window its bars and a bar its
 * buttons, as shared records that tests also read directly. Application, window, bar and button
 * objects carry a ScriptedMailLife, and their interface methods check it before touching a field;
 * the helpers buttons() and bars() do not. The user's acts change the records and raise the
 * matching events. A quit raises the generation, which cuts off the objects handed out before it,
 * even after a new start.
 */
#include "ScriptedMail.h"

#include "platform/core/AppError.h"

#include <algorithm>

namespace {

// The error the mail program's objects raise once their program is gone.
AppError gone() {
    return AppError(-2147023174, QStringLiteral("The RPC server is unavailable."),
                    QStringLiteral("ScriptedMail"));
}

AppError badIndex(int index) {
    return AppError(-2147352567, QStringLiteral("Array index out of bounds: %1").arg(index),
                    QStringLiteral("ScriptedMail"));
}

// Survivors keep their order but move up, so the 1-based indexes behind a removed entry drop by
// one. A caller still holding the removed object keeps it alive with deleted set, and its next
// checked call throws.
template <typename T> void dropDeleted(std::vector<std::shared_ptr<T>>& items) {
    items.erase(
        std::remove_if(items.begin(), items.end(), [](const auto& i) { return i->deleted; }),
        items.end());
}

} // namespace

ScriptedMailLife::ScriptedMailLife(ScriptedMailProgram& program)
    : program(program), generation(program.generation) {}

void ScriptedMailLife::check() const {
    // The generation test catches an object that outlived a restart: made in run 0, it finds
    // running true again but the program at generation 1.
    if (!program.running || generation != program.generation)
        throw gone();
}

// ---- Items -----------------------------------------------------------------------

void ScriptedMailItem::SetUserProperty(const QString& name, const QString& value) {
    // A property must already exist, as after AddUserProperty, which stores it with an empty
    // value.
    if (!properties.contains(name))
        throw AppError(438, QStringLiteral("No user property %1").arg(name));
    properties[name] = value;
}

QString ScriptedMailItem::AttachmentFileName(int index) const {
    // Indexes count from 1: with two attachments, 1 and 2 map to list places 0 and 1, while 0 and
    // 3 throw.
    if (index < 1 || index > attachments.size())
        throw badIndex(index);
    return attachments.at(index - 1);
}

// ---- Buttons ---------------------------------------------------------------------

void ScriptedMailButton::check() const {
    // The run is tested first, so a deleted button of an ended run reports the missing program,
    // not the deletion.
    m_life.check();
    if (deleted)
        throw AppError(-2147467259, QStringLiteral("The control was deleted."));
}

QString ScriptedMailButton::Parameter() const {
    // The comma runs check() first; when it throws, the field is neither read nor changed. The
    // accessors below and those of the bar work the same way.
    return check(), parameter;
}
void ScriptedMailButton::SetParameter(const QString& text) {
    check(), parameter = text;
}
QString ScriptedMailButton::Caption() const {
    return check(), caption;
}
void ScriptedMailButton::SetCaption(const QString& text) {
    check(), caption = text;
}
int ScriptedMailButton::Style() const {
    return check(), style;
}
void ScriptedMailButton::SetStyle(int value) {
    check(), style = value;
}
int ScriptedMailButton::FaceId() const {
    return check(), faceId;
}
void ScriptedMailButton::SetFaceId(int id) {
    check(), faceId = id;
}
bool ScriptedMailButton::Enabled() const {
    return check(), enabled;
}
void ScriptedMailButton::SetEnabled(bool value) {
    check(), enabled = value;
}
void ScriptedMailButton::SetFace(const QImage& picture) {
    check(), face = picture;
}

void ScriptedMailButton::Delete() {
    check();
    // The flag has to be set before dropDeleted, which removes by it. Nothing of this object is
    // used afterwards, as the bar may have held the last reference.
    deleted = true;
    if (m_bar)
        dropDeleted(m_bar->controls);
}

// ---- Bars ------------------------------------------------------------------------

void ScriptedMailBar::check() const {
    m_life.check();
    if (deleted)
        throw AppError(-2147467259, QStringLiteral("The command bar was deleted."));
}

QString ScriptedMailBar::Name() const {
    return check(), name;
}
bool ScriptedMailBar::Visible() const {
    return check(), visible;
}
void ScriptedMailBar::SetVisible(bool value) {
    check(), visible = value;
}
int ScriptedMailBar::Position() const {
    return check(), position;
}
void ScriptedMailBar::SetPosition(int value) {
    check(), position = value;
}
int ScriptedMailBar::ControlCount() const {
    return check(), int(controls.size());
}

std::shared_ptr<office::IMailButton> ScriptedMailBar::Control(int index) {
    check();
    if (index < 1 || index > int(controls.size()))
        throw badIndex(index);
    return controls[size_t(index - 1)];
}

std::shared_ptr<office::IMailButton> ScriptedMailBar::AddControl(int type, bool isTemporary) {
    check();
    if (type != office::kMsoControlButton)
        throw AppError(5, QStringLiteral("Invalid procedure call or argument"));
    // The button gets a plain pointer to this bar so that its Delete can take it out of controls.
    // Its parameter is empty until SetParameter is called.
    controls.push_back(std::make_shared<ScriptedMailButton>(m_life.program, this, isTemporary));
    return controls.back();
}

void ScriptedMailBar::Delete() {
    check();
    deleted = true;
    // A second Delete throws in check(), so a bar is counted once. The bar holds no link to its
    // window, so the bars of all open windows are gone through.
    ++m_life.program.barsDeleted;
    for (const auto& i : m_life.program.inspectors)
        dropDeleted(i->commandBars);
}

std::vector<std::shared_ptr<ScriptedMailButton>>
ScriptedMailBar::buttons(const QString& parameterText) const {
    std::vector<std::shared_ptr<ScriptedMailButton>> found;
    for (const auto& b : controls)
        if (b->parameter == parameterText)
            found.push_back(b);
    return found;
}

// ---- Inspectors ------------------------------------------------------------------

std::shared_ptr<office::IMailItem> ScriptedMailInspector::CurrentItem() {
    m_life.check();
    return item;
}

int ScriptedMailInspector::CommandBarCount() const {
    m_life.check();
    return int(commandBars.size());
}

std::shared_ptr<office::IMailCommandBar> ScriptedMailInspector::CommandBar(int index) {
    m_life.check();
    if (index < 1 || index > int(commandBars.size()))
        throw badIndex(index);
    return commandBars[size_t(index - 1)];
}

std::shared_ptr<office::IMailCommandBar> ScriptedMailInspector::AddCommandBar(const QString& name,
                                                                              bool temporary) {
    m_life.check();
    // Existing names are not looked up: a second call with the same name adds another bar, and
    // bars() then returns both.
    commandBars.push_back(std::make_shared<ScriptedMailBar>(m_life.program, name, temporary));
    return commandBars.back();
}

std::vector<std::shared_ptr<ScriptedMailBar>>
ScriptedMailInspector::bars(const QString& name) const {
    std::vector<std::shared_ptr<ScriptedMailBar>> found;
    for (const auto& b : commandBars)
        if (b->name == name)
            found.push_back(b);
    return found;
}

// ---- Application -----------------------------------------------------------------

int ScriptedMailApplication::ExplorerCount() {
    m_life.check();
    return m_life.program.explorers;
}

QString ScriptedMailApplication::Version() {
    m_life.check();
    return m_life.program.version;
}

int ScriptedMailApplication::InspectorCount() {
    m_life.check();
    return int(m_life.program.inspectors.size());
}

std::shared_ptr<office::IMailInspector> ScriptedMailApplication::Inspector(int index) {
    m_life.check();
    // The life check comes first, so calls on an ended run do not use up the count. With 2 set,
    // the next two calls fail whatever their index and the third answers.
    if (m_life.program.failingInspectorCalls > 0) {
        --m_life.program.failingInspectorCalls;
        throw AppError(-2147467259, QStringLiteral("The operation failed."));
    }
    auto& all = m_life.program.inspectors;
    if (index < 1 || index > int(all.size()))
        throw badIndex(index);
    return all[size_t(index - 1)];
}

std::shared_ptr<office::IMailInspector> ScriptedMailApplication::ActiveInspector() {
    m_life.check();
    return m_life.program.active;
}

// ---- The program -----------------------------------------------------------------

std::shared_ptr<office::IMailApplication> ScriptedMailProgram::CreateApplication() {
    // Thrown before anything changes: a failed call neither starts the program nor counts as a
    // creation.
    if (!creationError.isEmpty())
        throw AppError(429, creationError, QStringLiteral("ScriptedMail"));
    if (!running) {
        running = true;
        ++startsWithoutWindow;
    }
    ++applicationsCreated;
    application = std::make_shared<ScriptedMailApplication>(*this);
    m_applications.push_back(application);
    return application;
}

void ScriptedMailProgram::StartWithWindow() {
    // Startup is raised only on a change from not running. If CreateApplication already started
    // the program, this merely gives it a main window.
    if (!running) {
        running = true;
        for (const auto& weak : m_applications)
            if (auto app = weak.lock())
                app->raiseStartup();
    }
    explorers = std::max(explorers, 1);
}

std::shared_ptr<ScriptedMailInspector>
ScriptedMailProgram::Open(std::shared_ptr<office::IMailItem> item) {
    auto inspector = std::make_shared<ScriptedMailInspector>(*this, std::move(item));
    // Every window has bars of its own.
    inspector->commandBars.push_back(
        std::make_shared<ScriptedMailBar>(*this, QStringLiteral("Menu Bar"), false));
    inspector->commandBars.push_back(
        std::make_shared<ScriptedMailBar>(*this, QStringLiteral("Standard"), false));
    // The window is listed and active before the event goes out, so a handler of NewInspector
    // already finds it through Inspector() and ActiveInspector().
    inspectors.push_back(inspector);
    active = inspector;
    for (const auto& weak : m_applications)
        if (auto app = weak.lock())
            app->raiseNewInspector(inspector);
    return inspector;
}

void ScriptedMailProgram::Activate(const std::shared_ptr<ScriptedMailInspector>& inspector) {
    active = inspector;
}

void ScriptedMailProgram::Close(const std::shared_ptr<ScriptedMailInspector>& inspector) {
    std::erase(inspectors, inspector);
    // When the active window closes, the last in the list takes over: of A, B and C with B active,
    // closing B activates C. Closing another window leaves active alone.
    if (active == inspector)
        active = inspectors.empty() ? nullptr : inspectors.back();
}

bool ScriptedMailProgram::Click(const std::shared_ptr<ScriptedMailInspector>& inspector,
                                const QString& parameter) {
    std::shared_ptr<ScriptedMailButton> clicked;
    for (const auto& bar : inspector->commandBars)
        for (const auto& b : bar->buttons(parameter))
            if (!clicked)
                clicked = b;
    if (!clicked)
        return false;
    // The event reaches every button object of the same kind in any window.
    std::vector<std::shared_ptr<ScriptedMailButton>> sameKind;
    // The buttons are collected before the first event, with shared references, so handlers can
    // delete or add buttons without disturbing these loops.
    for (const auto& i : inspectors)
        for (const auto& bar : i->commandBars)
            for (const auto& b : bar->buttons(parameter))
                sameKind.push_back(b);
    for (const auto& b : sameKind)
        b->raiseClick(clicked.get());
    return true;
}

void ScriptedMailProgram::QuitByUser() {
    if (!running)
        return;
    // Quit goes out while the run is still valid, so handlers can still call the objects; once
    // generation is raised below, those calls throw.
    for (const auto& weak : m_applications)
        if (auto app = weak.lock())
            app->raiseQuit();
    running = false;
    explorers = 0;
    ++generation;
    inspectors.clear();
    active.reset();
}
