#pragma once

#include "platform/office/WordApplication.h"

#include <QMap>

#include <functional>

#include <memory>

// Plays the word processor for unit tests: a scripted state that the
// program's calls read and change, and events the test raises.
struct ScriptedWordState {
    QString version = QStringLiteral("9.0");
    QString startupPath;
    QList<office::WordAddIn> addIns;
    // Bars in creation order, with their controls.
    QList<QPair<QString, QList<office::WordControl>>> bars;
    QStringList documents;
    int activeDocument = 0; // 1-based, 0 for none
    QString printer = QStringLiteral("Office Printer");
    QStringList knownPrinters{QStringLiteral("Office Printer"), QStringLiteral("Pdf Factory")};
    // What the print control printed, with the printer it used.
    QStringList printed;
    bool printFails = false;
    int scansInserted = 0;
    // The validity question fails with this error number (0: answers).
    long validityError = 0;
    int quitRequests = 0;
    int barsAdded = 0;
    int controlsAdded = 0;
    int addInsAdded = 0;
    // Runs once, while the program waits for the version's answer: what the
    // user does meanwhile.
    std::function<void()> whileAsked;
};

class ScriptedWordApp : public office::IWordApplication {
    Q_OBJECT
public:
    explicit ScriptedWordApp(ScriptedWordState& s) : m_s(s) {}

    bool IsObjectValid() override;
    void Quit() override { ++m_s.quitRequests; }
    QString Version() override;
    QString StartupPath() override { return m_s.startupPath; }
    QList<office::WordAddIn> AddIns() override { return m_s.addIns; }
    void SetAddInInstalled(int index, bool installed) override;
    office::WordAddIn AddAddIn(const QString& fileName, bool install) override;
    void DeleteAddIn(int index) override;
    QStringList CommandBarNames() override;
    void AddCommandBar(const QString& name) override;
    QList<office::WordControl> Controls(const QString& bar) override { return bar_(bar); }
    void ShowControl(const QString& bar, int index, bool enabled, bool visible) override;
    void AddControl(const QString& bar, const office::WordControl& control) override;
    void DeleteControl(const QString& bar, int index) override;
    void ShowCommandBar(const QString&, bool, int) override {}
    bool FindControl(int id) override { return id == 2521 || id == 1764; }
    void ExecuteControl(int id) override;
    int DocumentCount() override { return int(m_s.documents.size()); }
    QString DocumentFullName(int index) override;
    QString ActiveDocumentFullName() override;
    QString ActiveDocumentText() override;
    QString ActivePrinter() override { return m_s.printer; }
    void SetActivePrinter(const QString& name) override;

    // The user opens a document (a path, or a name without a folder).
    void OpenDocument(const QString& fullName);
    void QuitByUser() { emit ApplicationQuit(); }
    void NoAnswer() { emit Unanswered(); }
    office::WordProcess Process() const override { return run; }
    bool gone = false;
    office::WordProcess run;

private:
    QList<office::WordControl>& bar_(const QString& name);
    ScriptedWordState& m_s;
};

class ScriptedWordOffice : public office::IWordConnector {
public:
    ScriptedWordState state;
    // The application while one runs and answers.
    std::shared_ptr<ScriptedWordApp> running;
    bool windowExists = false;
    bool macroSupport = true;
    int lookUps = 0;
    int nudges = 0;
    int copies = 0;
    // Each start is a process of its own.
    qint64 lastPid = 0;
    office::WordProcess lastQuit;

    // The user starts the word processor.
    ScriptedWordApp& Start();
    // The word processor quits: its event, then it stops answering.
    void Quit(bool windowStays = false);
    // Its process is killed: no event, no answer, and its process is gone.
    void Kill();
    // A call into the running one ran out of time: the program lets it go,
    // and it is passed by until the user asks again.
    void StopsAnswering();
    bool leftAlone = false;
    int asksAgain = 0;

    std::shared_ptr<office::IWordApplication> GetRunningApplication() override {
        ++lookUps;
        return leftAlone ? nullptr : running;
    }
    void AskAgain() override {
        ++asksAgain;
        leftAlone = false;
    }
    bool PassesBy() override { return leftAlone && running; }
    bool MainWindowExists() override { return windowExists; }
    // A quit one whose window stays still runs.
    bool ProcessRuns(const office::WordProcess& p) override {
        return (running && running->run == p) || (windowExists && lastQuit == p);
    }
    void NudgeMainWindow() override { ++nudges; }
    bool MacroSupportInstalled(const QString&) override { return macroSupport; }
    // Writes when the target is missing or the sender changed, as the real
    // connector does.
    bool CopyAddInTemplate(const QString& source, const QString& target) override;
    bool senderChanged = false;
};
