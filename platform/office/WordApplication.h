#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The word processor as the program drives it: its running instance, add-ins,
// command bars, documents and printer. Every call may throw AppError with the
// word processor's error number and text.
namespace office {

// Error of a held application object whose process went away.
constexpr long kErrNoServer = 429;
// Error of a call the word processor refused.
constexpr long kErrAutomation = 5;

struct WordControl {
    int type = 1;
    QString caption;
    QString tag;
    int faceId = 0;
    int style = 0;
    QString tooltip;
    bool enabled = true;
    bool visible = true;
    // A picture set as the face instead of the face identifier's.
    QImage face;
    QString onAction;
};

struct WordAddIn {
    QString name;
    bool installed = false;
};

// One run of the word processor: its process and when that started. A new
// process that got an old one's id is another run.
struct WordProcess {
    qint64 pid = 0;
    quint64 started = 0;
    bool Known() const { return pid > 0; }
    bool operator==(const WordProcess&) const = default;
};

class IWordApplication : public QObject {
    Q_OBJECT
public:
    ~IWordApplication() override = default;

    virtual bool IsObjectValid() = 0;
    // The run this object reaches; unknown where the layer cannot tell.
    virtual WordProcess Process() const { return {}; }
    virtual void Quit() = 0;
    virtual QString Version() = 0;
    virtual QString StartupPath() = 0;

    // Add-ins in their order; indexes count from 1.
    virtual QList<WordAddIn> AddIns() = 0;
    virtual void SetAddInInstalled(int index, bool installed) = 0;
    // The new add-in's state.
    virtual WordAddIn AddAddIn(const QString& fileName, bool install) = 0;
    virtual void DeleteAddIn(int index) = 0;

    // Command bars by name; controls count from 1.
    virtual QStringList CommandBarNames() = 0;
    virtual void AddCommandBar(const QString& name) = 0;
    virtual QList<WordControl> Controls(const QString& bar) = 0;
    virtual void ShowControl(const QString& bar, int index, bool enabled, bool visible) = 0;
    virtual void AddControl(const QString& bar, const WordControl& control) = 0;
    virtual void DeleteControl(const QString& bar, int index) = 0;
    virtual void ShowCommandBar(const QString& bar, bool visible, int position) = 0;
    // The built-in control of that identifier.
    virtual bool FindControl(int id) = 0;
    virtual void ExecuteControl(int id) = 0;

    // Open documents; indexes count from 1.
    virtual int DocumentCount() = 0;
    virtual QString DocumentFullName(int index) = 0;
    virtual QString ActiveDocumentFullName() = 0;
    virtual QString ActiveDocumentText() = 0;

    virtual QString ActivePrinter() = 0;
    // Refuses a printer the system does not know.
    virtual void SetActivePrinter(const QString& name) = 0;

signals:
    void DocumentChange();
    void ApplicationQuit();
    // The active document closes.
    void DocumentClose();
    // A call into this word processor ran out of time or was given up: the
    // program asks it nothing more, and the connector passes it by until it
    // has ended or the user's own command asks again (AskAgain).
    void Unanswered();
};

// Where a call into the word processor is waited for: the call runs on
// another thread while the program's windows go on painting; for a call the
// user's own command asked, what it waits for is shown and the user may give
// it up.
class IWordWaitNotice {
public:
    virtual ~IWordWaitNotice() = default;
    // Runs call off this thread and returns once it has ended; stop, called
    // from this thread (perhaps more than once), makes the call give up.
    // what says what the program waits for, in the user's words.
    virtual void Await(const QString& what, const std::function<void()>& call,
                       const std::function<void()>& stop) = 0;
    // The wait holds the user's input (the user's own command asked): its
    // call ends in the usual time. One that holds nobody is given longer.
    virtual bool HoldsInput() const { return true; }
};

// Finds the running word processor; never starts one.
class IWordConnector {
public:
    virtual ~IWordConnector() = default;
    // The running instance, or null when none answers.
    virtual std::shared_ptr<IWordApplication> GetRunningApplication() = 0;
    // A main window of the word processor exists.
    virtual bool MainWindowExists() = 0;
    // The run that holds the program's pipe now; unknown when none does.
    virtual WordProcess ListeningProcess() { return {}; }
    // That run still goes on.
    virtual bool ProcessRuns(const WordProcess&) { return false; }
    // Asks a running instance that does not answer to make itself reachable.
    virtual void NudgeMainWindow() = 0;
    // The macro support the add-in's buttons need is installed.
    virtual bool MacroSupportInstalled(const QString& version) = 0;
    // Writes the add-in from the program's copy to target unless the copy
    // there already names what this program would write into it (its sender,
    // its pipe, the same source). True when it wrote; throws on failure.
    virtual bool CopyAddInTemplate(const QString& source, const QString& target) = 0;

    // A call is waiting for the word processor's answer. Meanwhile the
    // program's events go on; a second call is refused.
    virtual bool Busy() const { return false; }
    // Gives up the call being waited for: it fails with error 429.
    virtual void StopWaiting() {}
    // The user's own command asks again: a word processor passed by since it
    // did not answer is reached at the next look for one.
    virtual void AskAgain() {}
    // A word processor that did not answer runs and is passed by.
    virtual bool PassesBy() { return false; }
    // Where calls made on the program's main thread are waited for; with
    // none, that thread blocks until the call ends or its time is up.
    virtual void SetWaitNotice(IWordWaitNotice* notice) {}
};

} // namespace office
