/*
 * Acts out the word processor in memory. Calls on the application read and change one
 * ScriptedWordState, and failures are thrown as AppError through fail(). The office side starts,
 * quits, kills or silences the application, and each application holds a reference to the office's
 * state, so add-ins, bars and documents outlast a restart. Indexes are 1-based, so checkIndex()
 * runs before one is subtracted.
 */
#include "ScriptedWord.h"

#include "platform/core/AppError.h"

#include <QFile>

#include <utility>

namespace {

[[noreturn]] void fail(long number, const QString& text) {
    throw AppError(number, text, QStringLiteral("Word"));
}

// With three members 1 to 3 pass, while 0 and 4 throw.
void checkIndex(int index, qsizetype count) {
    if (index < 1 || index > count)
        fail(5941, QStringLiteral("The requested member of the collection does not exist."));
}

} // namespace

// Answers by returning or throwing, never with false. A caller may still hold an application that
// has quit or been killed; gone makes it fail here, and a scripted validityError takes precedence
// over the default number.
bool ScriptedWordApp::IsObjectValid() {
    if (gone || m_s.validityError)
        fail(m_s.validityError ? m_s.validityError : office::kErrNoServer,
             QStringLiteral("The remote server machine does not exist or is unavailable"));
    return true;
}

void ScriptedWordApp::SetAddInInstalled(int index, bool installed) {
    checkIndex(index, m_s.addIns.size());
    m_s.addIns[index - 1].installed = installed;
}

QString ScriptedWordApp::Version() {
    // The hook is taken out before it runs, so asking for the version again inside it cannot run
    // it twice. The version is read afterwards and shows what the hook changed.
    if (const auto meanwhile = std::exchange(m_s.whileAsked, nullptr))
        meanwhile();
    return m_s.version;
}

office::WordAddIn ScriptedWordApp::AddAddIn(const QString& fileName, bool install) {
    if (!QFile::exists(fileName))
        fail(5151, QStringLiteral("Word was unable to read this document."));
    // The name is what follows the last slash: "/a/b/Tool.dot" becomes "Tool.dot". A replaced
    // add-in keeps its position, so the other indexes stay valid.
    office::WordAddIn a{fileName.section(QLatin1Char('/'), -1), install};
    ++m_s.addInsAdded;
    // One of that name is replaced, as the office's extension manager does.
    for (auto& existing : m_s.addIns)
        if (existing.name == a.name)
            return existing = a;
    m_s.addIns << a;
    return a;
}

void ScriptedWordApp::DeleteAddIn(int index) {
    checkIndex(index, m_s.addIns.size());
    m_s.addIns.removeAt(index - 1);
}

QStringList ScriptedWordApp::CommandBarNames() {
    QStringList names;
    for (const auto& bar : m_s.bars)
        names << bar.first;
    return names;
}

void ScriptedWordApp::AddCommandBar(const QString& name) {
    ++m_s.barsAdded;
    m_s.bars.append({name, {}});
}

// The reference points into the state's list, so use it before bars are added. With duplicate
// names the first bar is found.
QList<office::WordControl>& ScriptedWordApp::bar_(const QString& name) {
    for (auto& bar : m_s.bars)
        if (bar.first == name)
            return bar.second;
    fail(5, QStringLiteral("Invalid procedure call or argument"));
}

void ScriptedWordApp::ShowControl(const QString& bar, int index, bool enabled, bool visible) {
    auto& controls = bar_(bar);
    checkIndex(index, controls.size());
    controls[index - 1].enabled = enabled;
    controls[index - 1].visible = visible;
}

void ScriptedWordApp::AddControl(const QString& bar, const office::WordControl& control) {
    ++m_s.controlsAdded;
    bar_(bar) << control;
}

void ScriptedWordApp::DeleteControl(const QString& bar, int index) {
    auto& controls = bar_(bar);
    checkIndex(index, controls.size());
    controls.removeAt(index - 1);
}

void ScriptedWordApp::ExecuteControl(int id) {
    if (id == 1764) {
        ++m_s.scansInserted;
        return;
    }
    if (m_s.printFails)
        fail(4198, QStringLiteral("Command failed"));
    // Without an open document the name lookup throws and nothing is recorded. An entry reads like
    // "/a/b.doc@Office Printer".
    m_s.printed << ActiveDocumentFullName() + QLatin1Char('@') + m_s.printer;
}

QString ScriptedWordApp::DocumentFullName(int index) {
    checkIndex(index, m_s.documents.size());
    return m_s.documents[index - 1];
}

QString ScriptedWordApp::ActiveDocumentFullName() {
    if (m_s.activeDocument == 0)
        fail(4248, QStringLiteral("This command is not available because no document is open."));
    return m_s.documents[m_s.activeDocument - 1];
}

QString ScriptedWordApp::ActiveDocumentText() {
    return QStringLiteral("Text of ") + ActiveDocumentFullName();
}

void ScriptedWordApp::SetActivePrinter(const QString& name) {
    if (!m_s.knownPrinters.contains(name))
        fail(5216, QStringLiteral("There is a printer error."));
    m_s.printer = name;
}

void ScriptedWordApp::OpenDocument(const QString& fullName) {
    m_s.documents << fullName;
    // The new document is last, so the list's size is its 1-based index. It is set before the
    // event, so that handlers already see the new document as active.
    m_s.activeDocument = int(m_s.documents.size());
    emit DocumentChange();
}

ScriptedWordApp& ScriptedWordOffice::Start() {
    running = std::make_shared<ScriptedWordApp>(state);
    // A new process number lets ProcessRuns() tell this run from earlier ones. leftAlone is not
    // touched: after StopsAnswering() a lookup finds nothing until AskAgain().
    running->run = {++lastPid, 1};
    // One process at a time: the one that quit has gone.
    lastQuit = {};
    windowExists = true;
    return *running;
}

void ScriptedWordOffice::Kill() {
    if (!running)
        return;
    running->gone = true;
    running.reset();
    windowExists = false;
}

void ScriptedWordOffice::StopsAnswering() {
    // Set before the event, so a handler that looks for the application already gets null.
    leftAlone = true;
    if (running)
        running->NoAnswer();
}

void ScriptedWordOffice::Quit(bool windowStays) {
    if (!running)
        return;
    // This copy keeps the application alive through its own quit event and the reset below. During
    // the event it is still running and valid; only afterwards does it count as gone.
    const auto app = running;
    lastQuit = app->run;
    app->QuitByUser();
    app->gone = true;
    running.reset();
    windowExists = windowStays;
}

bool ScriptedWordOffice::CopyAddInTemplate(const QString& source, const QString& target) {
    if (QFile::exists(target) && !senderChanged)
        return false;
    senderChanged = false;
    ++copies;
    // QFile::copy does not overwrite, so an old target has to go first.
    QFile::remove(target);
    if (!QFile::copy(source, target))
        fail(53, QStringLiteral("File not found"));
    return true;
}
