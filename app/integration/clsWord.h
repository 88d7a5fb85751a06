#pragma once

#include "platform/core/Variant.h"
#include "platform/office/WordApplication.h"

#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

// Attaches to a running word processor and puts the program into it: the
// add-in whose macros message the main window, the "Tallybook" command bar
// with its three buttons, and handlers of the word processor's events. It
// never starts the word processor: while none runs it polls, and when one
// quits it waits for its window to go and polls again.
class WordWaitNotice;

class clsWord : public QObject {
    Q_OBJECT
public:
    explicit clsWord(std::shared_ptr<office::IWordConnector> connector, QObject* parent = nullptr);
    ~clsWord() override;

    // Product label of the word processor attached last.
    QString Version;
    // Full names of the open documents, in the word processor's order.
    QStringList m_OpenDocItems;
    // Face of the PDF button when that button is created.
    QPixmap pdfIcon;

    void RefreshOpenDocList();
    // Detaches. The extension stays in the word processor, so that one
    // started later opens the program's pipe, unless removeAddIn is given
    // (the option switched off). Asked while a call waits for the word
    // processor, it stops that wait and detaches once the call has ended.
    void UnSubclassWord(bool removeAddIn = false);
    void FireEvent(int32_t eventID, const QString& parString);
    bool SubClassWordApplication();
    // Looks for the word processor from the window's attach poll, so that
    // the caller (the program's start) waits on nothing, not even on a word
    // processor that does not answer.
    void AttachInBackground();
    bool VBEInstalled() const { return m_vbeInstalled; }
    int16_t OpenDocCount();
    bool IsWordSubclassed() const { return m_word != nullptr; }
    QString ActiveDocPath();
    // The main window: timers run and the message handler goes on it.
    void SetParent(int32_t hWnd);
    int32_t Parent() const { return m_parent; }
    int32_t SubclassForm();
    int32_t UnSubclassForm();
    void ExecuteInsertFromScanner();
    void ExecutePrintButton(const QString& usePrinter);
    QString getActiveDocText();

    // The word processor that quit still holds on (the wait after a quit):
    // its own process still runs and no other has taken the program's pipe.
    // Where the layer cannot tell processes apart, any main window counts.
    bool WordWindowExists();

    // Calls into the word processor made while one lives were started by the
    // user's own command: their wait may hold the program's input (it names
    // what it waits for and offers Cancel), and a word processor passed by
    // since it did not answer is asked again. Every other call is waited for
    // without a window and without holding the user.
    class UserCommand {
    public:
        explicit UserCommand(clsWord& word);
        ~UserCommand();
        UserCommand(const UserCommand&) = delete;
        UserCommand& operator=(const UserCommand&) = delete;

    private:
        clsWord& m_word;
        bool m_outer;
    };

    // Why a click of the toolbar cannot be acted on now.
    enum class Refusal {
        None,
        NotAttached,
        NoMacros,
        NoDocument,
        NotSaved,
        UnknownButton,
        FileGone,
        PathNotTaken,
        InBrowserCache
    };
    // A click of button 1 (card), 2 (PDF) or 3 (scan) on the document the
    // macro named (its path, or its title), answered while the macro waits in
    // the word processor: decided without asking the word processor
    // anything. A click taken is raised a moment later with that document.
    Refusal TakeClick(int16_t button, const QString& document);
    static QString RefusalText(Refusal why);
    // Why the card of the document a click named cannot be made (None when it
    // can): the card road's own tests, asked before the click is answered so
    // that the word processor is told, and again by the card road.
    static Refusal CardRefusal(const QString& document);
    // The folder holding the program's add-in file.
    void SetProgramFolder(const QString& folder) { m_programFolder = folder; }

    // The product label of a version text.
    static QString ProductLabel(const QString& version);

    // A call into the word processor is under way (its answer is awaited on
    // another thread while the program's timers and messages go on): the
    // object must not go before it ends.
    bool InCall() const { return m_depth > 0; }

    static constexpr const char* kAddInFile = "WordAddIn3.oxt";
    static constexpr const char* kBarName = "Tallybook";

signals:
    void OpenDocListChanged();
    // The document the click's macro named; empty when a caller of FireEvent
    // named none.
    void CustomWordButtonClicked(Variant& button, const QString& document);
    void StatusChanged(const QString& text);

private:
    class InWord;

    bool IsVbeInstalled(const QString& version);
    bool CopyAddInTemplate();
    bool InstallAddInTemplate();
    void UninstallAddInTemplate();
    void CreateWordToolbar();
    void DeleteWordToolbarButtons();
    void takeWord(std::shared_ptr<office::IWordApplication> word);
    void dropWord();
    // Lets go of a held word processor whose process ended or was replaced,
    // without a call into it, and looks for the next one.
    void dropGoneWord();
    // The word processor that quit last still runs and holds the pipe.
    bool quitRunStillThere();
    void holdActiveDocument();
    void raiseButton(int16_t code);
    void oWord_DocumentChange();
    void oWord_Quit();
    // The word processor did not answer a call: let go without a call into
    // it, and looked for again (the connector passes it by until it ends or
    // the user asks again). The receiver stays, so its next click is heard.
    void oWord_Unanswered(const office::IWordApplication* app);
    void oDoc_Close();
    void refreshOpenDocList();
    QString addInPath();
    // True, after noting it, when a call into the word processor is under way.
    bool deferredWhileWaiting(const char* what);
    // An event heard while a call waits is handled once it is over: true,
    // with again asked for a little later, while a call is under way.
    bool retriedAfterCall(const std::function<void()>& again);
    void runPending();
    void tellOnce(const QString& text);

    std::shared_ptr<office::IWordConnector> m_connector;
    // Awaits each call off the window's thread under a window that says what
    // it waits for and lets the user give it up.
    std::unique_ptr<WordWaitNotice> m_notice;
    std::shared_ptr<office::IWordApplication> m_word;
    // The active document at the last attach or change; its close is heard.
    bool m_holdsDoc = false;
    int32_t m_parent = 0;
    bool m_vbeInstalled = false;
    bool AddInInstalled = false;
    QString m_programFolder;
    // The connector wrote the add-in anew at the last attach.
    bool m_addInRewritten = false;
    int m_depth = 0;
    bool m_pendingDetach = false;
    bool m_pendingRemove = false;
    // A failure that leaves the buttons dead was told.
    bool m_told = false;
    // The run of the word processor that quit last.
    office::WordProcess m_quitRun;
    // Attached, or looking for the word processor to attach (not switched
    // off).
    bool m_looking = false;
    // The document of the last click taken, per button (index 1 to 3).
    std::array<QString, 4> m_clicked;
};
