#include "clsWord.h"

#include "MSwordSubClass.h"
#include "WordWaitNotice.h"

#include "app/foundation/ShellRoutines.h"
#include "platform/core/AppError.h"
#include "platform/core/SwallowedError.h"
#include "platform/ui/MsgBox.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>

#include <array>
#include <utility>

Q_LOGGING_CATEGORY(lcWord, "tallybook.word", QtWarningMsg)

namespace {

struct ButtonDef {
    const char* caption;
    const char* tag;
    int faceId;
    const char* macro;
    const char* tooltip;
    bool pdfFace;
};

const std::array<ButtonDef, 3> kButtons{{
    {"Document Card", "Tallybook Button", 343, "OnCardButtonClicked",
     "The button created by Tallybook Document management system", false},
    {"Print to Pdf Factory", "PdfFactoryButton", 547, "OnPdffButtonClicked",
     "Print Word document to Pdf file using Pdf factory", true},
    {"Insert Scanned Image", "ScannImageButton", 1764, "OnScanButtonClicked",
     "Insert Image From scanner to current document", false},
}};

struct VersionName {
    const char* version;
    const char* label;
};

const std::array<VersionName, 4> kLabels{{
    {"8.0", "MS Word 97"},
    {"9.0", "MS Word 2000"},
    {"10.0", "MS Word XP"},
    {"11.0", "MS Word 2003"},
}};

constexpr int kPrintControl = 2521;
constexpr int kScanControl = 1764;
constexpr int kControlButton = 1;
constexpr int kStyleIconAndCaption = 3;
constexpr int kBarTop_clsWord = 1;
// An event heard while a call waits is taken up again after this.
constexpr int kRetryEventMs = 50;

// Runs a step whose failure the attach and the detach skip.
template <class F> void ignoringErrors(const char* step, F&& f) {
    try {
        f();
    } catch (const AppError& e) {
        qCInfo(lcWord).noquote() << step << "skipped:" << e.Description();
    }
}

} // namespace

// Marks a call into the word processor; the outermost one, on its way out,
// runs what was asked meanwhile and had to wait.
class clsWord::InWord {
public:
    explicit InWord(clsWord& word) : m_word(word) { ++m_word.m_depth; }
    ~InWord() {
        if (--m_word.m_depth == 0)
            m_word.runPending();
    }
    InWord(const InWord&) = delete;
    InWord& operator=(const InWord&) = delete;

private:
    clsWord& m_word;
};

clsWord::UserCommand::UserCommand(clsWord& word)
    : m_word(word), m_outer(word.m_notice->HoldsInput()) {
    m_word.m_notice->SetUserCommand(true);
    m_word.m_connector->AskAgain();
}

clsWord::UserCommand::~UserCommand() {
    m_word.m_notice->SetUserCommand(m_outer);
}

clsWord::clsWord(std::shared_ptr<office::IWordConnector> connector, QObject* parent)
    : QObject(parent), m_connector(std::move(connector)),
      m_notice(std::make_unique<WordWaitNotice>()),
      m_programFolder(QCoreApplication::applicationDirPath()) {
    m_connector->SetWaitNotice(m_notice.get());
}

clsWord::~clsWord() {
    m_connector->SetWaitNotice(nullptr);
    UnSubclassWord();
}

void clsWord::runPending() {
    if (m_pendingDetach) {
        const bool remove = m_pendingRemove;
        m_pendingDetach = m_pendingRemove = false;
        UnSubclassWord(remove);
    }
}

bool clsWord::deferredWhileWaiting(const char* what) {
    if (m_depth == 0)
        return false;
    // The attach poll asks every 50 ms: not worth a line each time.
    qCDebug(lcWord) << what << "waits: the word processor has not answered the program yet";
    return true;
}

bool clsWord::retriedAfterCall(const std::function<void()>& again) {
    if (m_depth == 0)
        return false;
    QTimer::singleShot(kRetryEventMs, this, again);
    return true;
}

void clsWord::tellOnce(const QString& text) {
    if (m_told)
        return;
    m_told = true;
    qCWarning(lcWord).noquote() << text;
    MsgBox(text, vbExclamation);
}

QString clsWord::ProductLabel(const QString& version) {
    for (const auto& v : kLabels)
        if (version == QLatin1String(v.version))
            return QString::fromLatin1(v.label);
    return QStringLiteral("Unknown Word Version");
}

void clsWord::SetParent(int32_t hWnd) {
    m_parent = hWnd;
    MSwordSubClass::SetWordObjPtr(hWnd, this);
    MSwordSubClass::WordHostWindowProc(hWnd, MSwordSubClass::kMsgBindObject, 0, 0);
}

int32_t clsWord::SubclassForm() {
    MSwordSubClass::SubclassForm(m_parent);
    return 0;
}

int32_t clsWord::UnSubclassForm() {
    MSwordSubClass::UnSubclassForm(m_parent);
    return 0;
}

bool clsWord::WordWindowExists() {
    if (!m_quitRun.Known())
        return m_connector->MainWindowExists();
    return quitRunStillThere();
}

bool clsWord::quitRunStillThere() {
    // Told apart by their processes, a word processor started at once after
    // the last one ended is never taken for it.
    if (!m_quitRun.Known() || !m_connector->ProcessRuns(m_quitRun))
        return false;
    const office::WordProcess listening = m_connector->ListeningProcess();
    return !listening.Known() || listening == m_quitRun;
}

clsWord::Refusal clsWord::TakeClick(int16_t button, const QString& document) {
    if (button < 1 || button > 3)
        return Refusal::UnknownButton;
    // The user's click: a word processor passed by since it did not answer
    // is looked for again (the poll attaches it once the macro has its
    // answer).
    m_connector->AskAgain();
    // The macro waits for this answer on the word processor's main thread,
    // which every call into it needs: nothing here may call it.
    dropGoneWord();
    // The card needs only the document the macro named, and is made while
    // the program looks for the word processor (the one held just went, the
    // next is not attached yet); printing and scanning are done by the word
    // processor.
    if (!m_word && (button != 1 || !m_looking))
        return Refusal::NotAttached;
    if (button != 1 && m_depth == 0 && !m_vbeInstalled)
        return Refusal::NoMacros;
    if (document.isEmpty())
        return Refusal::NoDocument;
    if (button == 1) {
        const Refusal why = CardRefusal(document);
        if (why != Refusal::None)
            return why;
    }
    m_clicked[size_t(button)] = document;
    return Refusal::None;
}

clsWord::Refusal clsWord::CardRefusal(const QString& document) {
    if (document.isEmpty())
        return Refusal::NoDocument;
    // A document opened from a web address has no file here: its card is
    // the address's, as another program's request for it gets.
    const bool absolute = QFileInfo(document).isAbsolute();
    if (!absolute && document.contains(QLatin1String("://")))
        return Refusal::None;
    // A document never saved is named by its title alone: there is no file
    // to make a card of, and a click that came to nothing would look lost.
    if (!absolute)
        return Refusal::NotSaved;
    if (!IsValidPathText(document))
        return Refusal::PathNotTaken;
    if (IsInInternetCache(document))
        return Refusal::InBrowserCache;
    // A file moved, renamed or deleted while it was open has no card to
    // show: the user learns it where the click was.
    if (!QFileInfo(document).isFile())
        return Refusal::FileGone;
    return Refusal::None;
}

void clsWord::dropGoneWord() {
    if (!m_word)
        return;
    const office::WordProcess run = m_word->Process();
    if (!run.Known() || m_connector->ProcessRuns(run))
        return;
    qCInfo(lcWord) << "the word processor held (process" << run.pid << ") is gone";
    // A call still waiting on it gives up; the next look lets it go.
    if (m_depth > 0) {
        m_connector->StopWaiting();
        return;
    }
    // Its objects are only let go: there is nobody to tell. The handler stays
    // in the window's chain, so a click of the next one is still heard.
    dropWord();
    m_quitRun = run;
    if (m_parent)
        MSwordSubClass::SetTimer(m_parent, MSwordSubClass::TimerAttachPoll);
}

QString clsWord::RefusalText(Refusal why) {
    switch (why) {
    case Refusal::NotAttached:
        return QStringLiteral("Tallybook has not connected to this Writer yet (Writer has just "
                              "started, or Tallybook's Writer buttons are off in its Options). "
                              "Click the button again in a moment.");
    case Refusal::NoMacros:
        return QStringLiteral("Tallybook cannot act on Writer's buttons: Writer's Python macro "
                              "support is not installed.");
    case Refusal::NoDocument:
        return QStringLiteral("Tallybook sees no open document in this Writer yet. Click the "
                              "button again once the document is open.");
    case Refusal::NotSaved:
        return QStringLiteral("This document has not been saved yet, so it has no file to make a "
                              "card of. Save it, then click the button again.");
    case Refusal::UnknownButton:
        return QStringLiteral("Tallybook has no such Writer button; only the card, PDF and "
                              "scan buttons are its own.");
    case Refusal::FileGone:
        return QStringLiteral("This document's file is no longer where Writer opened it from: "
                              "it was moved, renamed or deleted while the document was open. "
                              "Save the document again (File > Save As), then click the button "
                              "again.");
    case Refusal::PathNotTaken:
        return QStringLiteral("Tallybook takes no path that holds | * ? \" < or >, and this "
                              "document's path does. Save the document under another name (File "
                              "> Save As), then click the button again.");
    case Refusal::InBrowserCache:
        return QStringLiteral("This document lies in the web browser's cache, which the browser "
                              "empties by itself. Save it in a folder of your own (File > Save "
                              "As), then click the button again.");
    case Refusal::None:
        break;
    }
    return {};
}

void clsWord::takeWord(std::shared_ptr<office::IWordApplication> word) {
    dropWord();
    m_word = std::move(word);
    if (!m_word)
        return;
    connect(m_word.get(), &office::IWordApplication::DocumentChange, this,
            &clsWord::oWord_DocumentChange);
    connect(m_word.get(), &office::IWordApplication::ApplicationQuit, this, &clsWord::oWord_Quit);
    const office::IWordApplication* app = m_word.get();
    connect(m_word.get(), &office::IWordApplication::Unanswered, this,
            [this, app] { oWord_Unanswered(app); });
}

void clsWord::dropWord() {
    if (m_word)
        m_word->disconnect(this);
    m_word.reset();
    m_holdsDoc = false;
}

void clsWord::holdActiveDocument() {
    // The document's close needs no answer here: the add-in's settings are
    // kept by the extension manager, not in the document.
    m_holdsDoc = m_word && m_word->DocumentCount() > 0;
}

bool clsWord::SubClassWordApplication() {
    if (m_parent == 0)
        return false;
    m_looking = true;
    if (deferredWhileWaiting("attach"))
        return false;
    // A word processor on its way out gets no new connection: one made
    // during its exit can hold that exit for good.
    if (!m_word && quitRunStillThere()) {
        MSwordSubClass::SetTimer(m_parent, MSwordSubClass::TimerAttachPoll);
        return false;
    }
    const InWord inWord(*this);
    bool failed = false;
    if (!m_word) {
        takeWord(m_connector->GetRunningApplication());
        failed = !m_word;
    } else {
        bool valid = false;
        try {
            valid = m_word->IsObjectValid();
        } catch (const AppError& e) {
            // A word processor that went away is only let go: telling it to
            // quit could close documents unsaved.
            qCInfo(lcWord).noquote()
                << "held word processor gone:" << e.Number() << e.Description();
        }
        if (!valid) {
            dropWord();
            takeWord(m_connector->GetRunningApplication());
            failed = !m_word;
        }
    }
    if (failed) {
        dropWord();
        if (m_connector->MainWindowExists()) {
            m_connector->NudgeMainWindow();
            takeWord(m_connector->GetRunningApplication());
        }
    }
    if (!m_word) {
        // A word processor passed by since it did not answer may come back:
        // its click is heard, and asks again.
        if (m_connector->PassesBy())
            SubclassForm();
        MSwordSubClass::SetTimer(m_parent, MSwordSubClass::TimerAttachPoll);
        return false;
    }
    try {
        m_vbeInstalled = IsVbeInstalled(m_word->Version());
    } catch (const AppError&) {
        noteSwallowed(lcWord);
        m_vbeInstalled = true;
    }
    bool copied = false;
    try {
        copied = CopyAddInTemplate();
    } catch (const AppError& e) {
        // Without its copy the buttons would do nothing: the user learns why,
        // once a run. An office that does not answer was told by the wait.
        if (e.Number() == office::kErrNoServer)
            qCInfo(lcWord).noquote() << "add-in not copied:" << e.Description();
        else
            tellOnce(e.Description());
        copied = true;
    }
    if (copied && m_word)
        InstallAddInTemplate();
    if (!m_word)
        return false;
    ignoringErrors("version", [&] { Version = ProductLabel(m_word->Version()); });
    ignoringErrors("command bar", [&] { CreateWordToolbar(); });
    SubclassForm();
    ignoringErrors("active document", [&] { holdActiveDocument(); });
    ignoringErrors("document list", [&] { refreshOpenDocList(); });
    return true;
}

void clsWord::AttachInBackground() {
    if (m_parent == 0)
        return;
    m_looking = true;
    MSwordSubClass::SetTimer(m_parent, MSwordSubClass::TimerAttachPoll);
}

bool clsWord::IsVbeInstalled(const QString& version) {
    return m_connector->MacroSupportInstalled(version);
}

bool clsWord::CopyAddInTemplate() {
    m_addInRewritten = false;
    if (!m_word)
        return false;
    const QString target =
        m_word->StartupPath() + QLatin1Char('/') + QString::fromLatin1(kAddInFile);
    // A copy that names another sender or pipe than this program's would
    // send its clicks nowhere: the connector writes it again then.
    m_addInRewritten = m_connector->CopyAddInTemplate(
        m_programFolder + QLatin1Char('/') + QString::fromLatin1(kAddInFile), target);
    return QFileInfo::exists(target);
}

bool clsWord::InstallAddInTemplate() {
    if (!m_word)
        return false;
    bool result = false;
    ignoringErrors("add-in", [&] {
        const auto addIns = m_word->AddIns();
        for (int i = 0; i < addIns.size(); ++i) {
            if (addIns[i].name != QLatin1String(kAddInFile))
                continue;
            // A copy written anew replaces the installed one.
            if (m_addInRewritten)
                m_word->AddAddIn(addInPath(), true);
            else if (!addIns[i].installed)
                m_word->SetAddInInstalled(i + 1, true);
            AddInInstalled = true;
            result = true;
            return;
        }
        result = m_word->AddAddIn(addInPath(), true).installed;
    });
    return result;
}

QString clsWord::addInPath() {
    QString folder = m_word->StartupPath();
    if (folder.isEmpty())
        folder = m_programFolder;
    return folder + QLatin1Char('/') + QString::fromLatin1(kAddInFile);
}

void clsWord::UninstallAddInTemplate() {
    if (!AddInInstalled || !m_word)
        return;
    const auto addIns = m_word->AddIns();
    for (int i = 0; i < addIns.size(); ++i) {
        if (addIns[i].name != QLatin1String(kAddInFile))
            continue;
        if (addIns[i].installed)
            m_word->DeleteAddIn(i + 1);
        AddInInstalled = false;
        return;
    }
}

void clsWord::CreateWordToolbar() {
    if (!m_word)
        return;
    const QString bar = QString::fromLatin1(kBarName);
    if (!m_word->CommandBarNames().contains(bar))
        m_word->AddCommandBar(bar);
    std::array<bool, kButtons.size()> present{};
    const auto controls = m_word->Controls(bar);
    for (int i = 0; i < controls.size(); ++i) {
        for (size_t b = 0; b < kButtons.size(); ++b) {
            if (controls[i].tag != QLatin1String(kButtons[b].tag))
                continue;
            m_word->ShowControl(bar, i + 1, true, true);
            present[b] = true;
        }
    }
    for (size_t b = 0; b < kButtons.size(); ++b) {
        if (present[b])
            continue;
        const ButtonDef& def = kButtons[b];
        office::WordControl c;
        c.type = kControlButton;
        c.caption = QString::fromLatin1(def.caption);
        c.tag = QString::fromLatin1(def.tag);
        c.faceId = def.faceId;
        c.style = kStyleIconAndCaption;
        c.tooltip = QString::fromLatin1(def.tooltip);
        // A new control is enabled and shown.
        c.enabled = true;
        c.visible = true;
        // The face is set directly: the user's clipboard is left alone.
        if (def.pdfFace && !pdfIcon.isNull())
            c.face = pdfIcon.toImage();
        c.onAction = QString::fromLatin1(def.macro);
        m_word->AddControl(bar, c);
    }
    m_word->ShowCommandBar(bar, true, kBarTop_clsWord);
}

void clsWord::DeleteWordToolbarButtons() {
    if (!m_word)
        return;
    const QString bar = QString::fromLatin1(kBarName);
    if (!m_word->CommandBarNames().contains(bar))
        return;
    for (int n = int(m_word->Controls(bar).size()); n > 0; --n)
        m_word->DeleteControl(bar, n);
}

void clsWord::RefreshOpenDocList() {
    if (!m_word || deferredWhileWaiting("document list"))
        return;
    const InWord inWord(*this);
    refreshOpenDocList();
}

void clsWord::refreshOpenDocList() {
    if (!m_word)
        return;
    const int count = m_word->DocumentCount();
    if (count == m_OpenDocItems.size())
        return;
    m_OpenDocItems.clear();
    for (int i = 1; i <= count; ++i) {
        const QString name = m_word->DocumentFullName(i);
        // A collection keyed by name takes every key once.
        if (m_OpenDocItems.contains(name))
            throw AppError(457, QStringLiteral("This key is already associated with an element "
                                               "of this collection"));
        m_OpenDocItems << name;
    }
    emit OpenDocListChanged();
}

void clsWord::UnSubclassWord(bool removeAddIn) {
    if (m_depth > 0) {
        // Detached once the call being waited for has given up.
        m_pendingDetach = true;
        m_pendingRemove = m_pendingRemove || removeAddIn;
        m_connector->StopWaiting();
        return;
    }
    const InWord inWord(*this);
    m_looking = false;
    if (m_parent) {
        MSwordSubClass::KillTimer(m_parent, MSwordSubClass::TimerAttachPoll);
        // Switched off while waiting for the window to go: no poll follows.
        MSwordSubClass::KillTimer(m_parent, MSwordSubClass::TimerWaitWindowGone);
    }
    ignoringErrors("document list", [&] { refreshOpenDocList(); });
    // The extension stays unless the option goes off: a word processor
    // started later still opens the program's pipe.
    if (removeAddIn)
        ignoringErrors("add-in", [&] { UninstallAddInTemplate(); });
    m_holdsDoc = false;
    ignoringErrors("command bar", [&] { DeleteWordToolbarButtons(); });
    dropWord();
    UnSubclassForm();
}

void clsWord::FireEvent(int32_t eventID, const QString& parString) {
    switch (eventID) {
    case 0: {
        int16_t code = 0;
        if (parString == QLatin1String("card"))
            code = 1;
        else if (parString == QLatin1String("pdf"))
            code = 2;
        else if (parString == QLatin1String("scan"))
            code = 3;
        if (code)
            raiseButton(code);
        break;
    }
    case 1:
        emit StatusChanged(parString);
        break;
    case 2:
        emit OpenDocListChanged();
        break;
    default:
        break;
    }
}

void clsWord::raiseButton(int16_t code) {
    // A click heard while a call waits (the attach, at the program's start)
    // would find no document; the card of a document the macro named needs
    // nothing of the word processor and comes at once.
    const bool named = code == 1 && !m_clicked[size_t(code)].isEmpty();
    if (!named && retriedAfterCall([this, code] { raiseButton(code); }))
        return;
    const QString document = std::exchange(m_clicked[size_t(code)], QString());
    Variant button(code);
    emit CustomWordButtonClicked(button, document);
}

int16_t clsWord::OpenDocCount() {
    if (!m_word || deferredWhileWaiting("document count"))
        return 0;
    const InWord inWord(*this);
    try {
        return static_cast<int16_t>(m_word->DocumentCount());
    } catch (const AppError&) {
        noteSwallowed(lcWord);
        return 0;
    }
}

QString clsWord::ActiveDocPath() {
    if (!m_word || deferredWhileWaiting("active document"))
        return {};
    const InWord inWord(*this);
    try {
        if (m_word->DocumentCount() > 0)
            return m_word->ActiveDocumentFullName();
    } catch (const AppError&) {
        noteSwallowed(lcWord);
    }
    return {};
}

QString clsWord::getActiveDocText() {
    if (!m_word || deferredWhileWaiting("document text"))
        return {};
    const InWord inWord(*this);
    try {
        return m_word->ActiveDocumentText();
    } catch (const AppError&) {
        noteSwallowed(lcWord);
        return {};
    }
}

void clsWord::ExecutePrintButton(const QString& usePrinter) {
    if (!m_word || deferredWhileWaiting("print"))
        return;
    const UserCommand command(*this);
    const InWord inWord(*this);
    const auto word = m_word;
    QString remembered;
    bool swapped = false;
    try {
        if (!word->FindControl(kPrintControl))
            return;
        remembered = word->ActivePrinter();
        word->SetActivePrinter(usePrinter);
        swapped = true;
        word->ExecuteControl(kPrintControl);
        word->SetActivePrinter(remembered);
    } catch (const AppError& e) {
        // The user's printer comes back on every path.
        if (swapped)
            ignoringErrors("printer", [&] { word->SetActivePrinter(remembered); });
        MsgBox(e.Description(), vbOKOnly);
    }
}

void clsWord::ExecuteInsertFromScanner() {
    if (!m_word || deferredWhileWaiting("scan"))
        return;
    const UserCommand command(*this);
    const InWord inWord(*this);
    const auto word = m_word;
    try {
        if (word->FindControl(kScanControl))
            word->ExecuteControl(kScanControl);
    } catch (const AppError& e) {
        MsgBox(e.Description(), vbOKOnly);
    }
}

void clsWord::oWord_DocumentChange() {
    // Heard while a call waits: handled once it is over.
    if (retriedAfterCall([this] { oWord_DocumentChange(); }))
        return;
    const InWord inWord(*this);
    ignoringErrors("document change", [&] {
        QString text;
        if (!m_vbeInstalled)
            text = QStringLiteral("Active document changed, however, ") + Version +
                   QStringLiteral(" doesn't support automation now.");
        else if (m_word && m_word->DocumentCount() > 0)
            text =
                QStringLiteral("Active document changed to: ") + m_word->ActiveDocumentFullName();
        else
            text = QStringLiteral("Active document changed: all documents closed!");
        emit StatusChanged(text);
        refreshOpenDocList();
        if (m_parent)
            MSwordSubClass::SetTimer(m_parent, MSwordSubClass::TimerDocList);
        m_holdsDoc = false;
        holdActiveDocument();
    });
}

void clsWord::oWord_Quit() {
    if (retriedAfterCall([this] { oWord_Quit(); }))
        return;
    // A failing refresh ends the handler before the detach.
    try {
        refreshOpenDocList();
    } catch (const AppError& e) {
        qCInfo(lcWord).noquote() << "quit not followed:" << e.Description();
        return;
    }
    const office::WordProcess run = m_word ? m_word->Process() : office::WordProcess{};
    UnSubclassWord();
    m_quitRun = run;
    if (m_parent) {
        emit StatusChanged(Version + QStringLiteral(" quited."));
        MSwordSubClass::SetTimer(m_parent, MSwordSubClass::TimerWaitWindowGone);
    }
}

void clsWord::oWord_Unanswered(const office::IWordApplication* app) {
    if (retriedAfterCall([this, app] { oWord_Unanswered(app); }))
        return;
    // Only the one that did not answer: a later one may be held by now.
    if (!m_word || m_word.get() != app)
        return;
    qCInfo(lcWord) << "the word processor did not answer: left alone until it ends or the user "
                      "asks again";
    dropWord();
    if (m_parent && m_looking)
        MSwordSubClass::SetTimer(m_parent, MSwordSubClass::TimerAttachPoll);
}
