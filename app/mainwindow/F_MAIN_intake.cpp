// Document intake: paths from the shell watcher, the word processor, the
// mail program and other programs end in the card of their link, or of a new
// document in the watch folder that is stored when the card is confirmed.

#include "F_MAIN.h"
#include "MainWindowLog.h"
#include "NewFileIntake.h"
#include "ProgramConstants.h"

#include "app/cards/cDocLog.h"
#include "app/doccard/PendingOutlookItem.h"
#include "app/docmodel/DocCardForms.h"
#include "app/docmodel/WatchFolder.h"
#include "app/docmodel/cFoldTree.h"
#include "app/docmodel/cLinkList.h"
#include "app/docmodel/cRecent.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/RegistrySettings.h"
#include "app/foundation/ShellRoutines.h"
#include "app/foundation/SystemHelpers.h"
#include "app/foundation/ValueConversions.h"
#include "app/integration/clsWord.h"
#include "app/integration/mIeButtonSupport.h"
#include "app/users/CurrentUser.h"
#include "controls/interproc/InterProc.h"
#include "platform/core/AppError.h"
#include "platform/core/FileNames.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QDir>

namespace {

enum : int16_t { kSourceOther = 0, kSourceWatcher = 1, kSourceWord = 2 };
constexpr int32_t kShowCardRequest = mIeButtonSupport::kQueuedCardRequest;
constexpr int kNoteLength = 1000;

const QString kNoStorage = QStringLiteral("Please define Outlook mail items storage directory");

// An error that reaches the boundary of an intake road is shown there; the
// road that raised it ends, the program goes on.
template <class Work> void atBoundary(const char* road, Work work) {
    try {
        work();
    } catch (const AppError& e) {
        if (!e.FollowsFailure())
            MsgBoxError(e, QString::fromLatin1(road) + QStringLiteral(": "), vbOKOnly);
    } catch (const std::exception& e) {
        MsgBox(QString::fromLatin1(road) + QStringLiteral(": ") + QString::fromUtf8(e.what()),
               vbOKOnly);
    }
}

// Where mails and attachments are kept: the setting, else the documents
// folder; empty when neither is known.
QString outlookStorageFolder() {
    const QString folder = RegGetMsOutlookStorage();
    if (!folder.trimmed().isEmpty())
        return folder;
    // The documents folder is only the default: made when it is missing, so
    // that the card's file can be written there. A folder the user set is
    // never made: a wrong setting is reported when the file is written.
    const QString documents = GetMyDocumentsPath();
    if (!documents.isEmpty())
        QDir().mkpath(documents);
    return documents;
}

} // namespace

void F_MAIN::connectIntake() {
    connect(InterProc1, &InterProc::DataReceived, this, &F_MAIN::InterProc1_DataReceived);
    connect(&TimerEventProcessor, &QTimer::timeout, this, &F_MAIN::TimerEventProcessor_Timer);
    connect(&TimerWatchOutlook, &QTimer::timeout, this, &F_MAIN::TimerWatchOutlook_Timer);
    m_cardServe.setSingleShot(true);
    m_cardServe.setInterval(0);
    connect(&m_cardServe, &QTimer::timeout, this, &F_MAIN::serveWaitingCard);
    m_notTaken = new NotTakenNotice(this);
}

void F_MAIN::tellNoWatchFolder() {
    // Every language but Hebrew reads the English text, so the user always
    // learns why nothing happened.
    const QString text = gLanguage == 2 ? QStringLiteral("לא הוגדרה תיקיית ברירת מחדל, פעולה בוטלה")
                                        : QStringLiteral("Not Defined Default Folder, Operation "
                                                         "Canceled");
    MsgBox(text, vbExclamation);
}

int32_t F_MAIN::ResponceToDocPathInput(const Variant& path, bool StandAloneCard, int16_t ActSource,
                                       std::shared_ptr<IOutlookMailItem> ActObject) {
    if (!HasNoNulChar(path) || !HasValue(path) || IsBlankString(path))
        return 0;
    // The open card keeps its record and its mail item; this document waits
    // for its own card.
    if (IsDocCardLoaded()) {
        // The same document again (the browser receiver and the queue both
        // take another program's message) only brings its card forward.
        if (!ActObject && path.toString() == m_cardDocument && m_cardOfDocument &&
            m_cardOfDocument == LoadedDocCardForm(cardDirection())) {
            m_cardOfDocument->show();
            m_cardOfDocument->raise();
            m_cardOfDocument->activateWindow();
            return 0;
        }
        queueCardRequest({path.toString(), StandAloneCard, ActSource, std::move(ActObject)});
        return 0;
    }
    int32_t result = 0;
    atBoundary("ResponceToDocPathInput", [&] {
        const QString docPath = path.toString();
        // A road can arrive before the start-up bound the panes.
        if (!O_LinkList().lvLinks)
            bindPanes();
        cLinkList& links = O_LinkList();
        // The path travels as a bound value; the quote is no longer needed.
        // An attachment is a new file whatever its name (a taken name is
        // numbered when it is written): it never opens a stored link's card.
        const int32_t linkId =
            ActSource == kActSourceAttachment ? 0 : links.IsExistInVisibleScope(Variant(docPath));
        // A new document has nowhere to go without the watch folder.
        if (linkId == 0 && gWatchFolderId == 0) {
            tellNoWatchFolder();
            return;
        }
        if (StandAloneCard)
            showMinimized();
        gActObject = std::move(ActObject);
        gActSource = ActSource;
        if ((ActSource == kActSourceMail || ActSource == kActSourceAttachment) && gActObject)
            links.ForceLinkSave = true;
        m_cardDocument = docPath;
        if (linkId != 0) {
            if (!links.ShowStoredLinkCard(Variant(linkId), this)) {
                // No card took the pending mail item: it is given up as a
                // closed card gives it up.
                gActObject.reset();
                gActSource = 0;
                return;
            }
            m_cardOfDocument = LoadedDocCardForm(cardDirection());
            return;
        }
        fillNewDocument(docPath, ActSource);
        links.ShowLinkCard(this);
        m_cardOfDocument = LoadedDocCardForm(cardDirection());
        result = NzNumber(ToDbValue(links.LINK_ID, false)).toInt();
    });
    return result;
}

bool F_MAIN::TakeDocPathInput(const QString& path, bool StandAloneCard, int16_t ActSource) {
    if (!queueCardRequest({path, StandAloneCard, ActSource, {}}))
        return false;
    if (!m_unloaded)
        m_cardServe.start();
    return true;
}

bool F_MAIN::queueCardRequest(CardRequestQueue::Request request) {
    const QString path = request.path;
    if (m_cardRequests.Append(std::move(request)) == CardRequestQueue::Admission::Full) {
        const auto waiting = static_cast<qulonglong>(CardRequestQueue::kMaxWaiting);
        TellNotTaken({path}, gLanguage == 2
                                 ? QStringLiteral("%1 מסמכים כבר ממתינים לכרטיס שלהם; "
                                                  "בחרו בהם שוב כשימתינו פחות")
                                       .arg(waiting)
                                 : QStringLiteral("%1 documents wait for their card already; "
                                                  "choose these again once fewer wait")
                                       .arg(waiting));
        return false;
    }
    ShowDocCardWaiting(static_cast<int>(m_cardRequests.Count()));
    return true;
}

void F_MAIN::TellNotTaken(const QStringList& paths, const QString& why) {
    m_notTaken->Add(paths, why);
}

void F_MAIN::fillNewDocument(const QString& path, int16_t ActSource) {
    cLinkList& links = O_LinkList();
    links.ClearFields();
    links.FOLDER_ID = Variant(gWatchFolderId);
    links.No = Variant(links.MaxNO() + 1);
    links.path = Variant(path);
    // A file's name may hide characters that turn how it reads.
    links.Name = Variant(filenames::DropFormatCharacters(GetFileBaseName(Variant(path))));
    links.DATE_OPEN = Variant(m_services.now());
    links.User = Variant(gUserName);
    links.MACHINE = GetMachineName();
    links.Kind = Variant(int32_t(0));
    links.IsShared = Variant(int32_t(0));
    const Variant selected = O_FoldTree().SelectedFoldID();
    links.RefreshOnNewLink = HasValue(selected) && NzNumber(selected).toInt() == gWatchFolderId;
    if (ActSource == kActSourceMail || ActSource == kActSourceAttachment) {
        const QString body = gActObject ? gActObject->Body() : QString();
        links.NOTE = body.isEmpty() ? Variant::null() : Variant(body.left(kNoteLength));
    }
    if (ActSource == kActSourceAttachment)
        links.ACTION = 4;
}

void F_MAIN::ResponceToItemCreated(const QString& path, bool ForceCard, int16_t ActSource) {
    // A forced card is the user's request (the word processor's button): it
    // ends in the card, or in a box that says why there is none. What the
    // watcher reports is passed by in silence.
    if (ForceCard) {
        const clsWord::Refusal why = clsWord::CardRefusal(path);
        if (why != clsWord::Refusal::None) {
            MsgBox(clsWord::RefusalText(why), vbExclamation);
            return;
        }
    } else if (!IsValidPathText(path) || IsInInternetCache(path)) {
        return;
    }
    cRecent& recent = O_RecentDoc();
    recent.ClearRecentLogArrOldItems();
    if (!ForceCard && recent.IsInRecentArray(path))
        return;
    recent.AddEvent(Variant(path));
    // The forced card's document was found above; a web address has no file.
    if (!ForceCard && !FileExists(path))
        return;
    if (ActSource != kSourceWord) {
        // The shared writer's event fields are set as for any row; the row
        // itself is written with the others of the run.
        cDocLog& log = O_DocLog();
        log.path = path;
        log.DATE_ID = Variant(m_services.now());
        log.User = gWindowsUserName.toString();
        log.MACHINE = gComputerName.toString();
        newFileIntake().Log({log.LINK_ID, log.path, log.DATE_ID, log.User, log.MACHINE, log.NOTE});
    }
    if (!ForceCard && !newFileIntake().IsCaptured(GetFileExtension(Variant(path))))
        return;
    if (!ForceCard && IsFileOlderThanTenMinutes(path, m_services.now()))
        return;
    AddLinkBySpy(path, ForceCard, ActSource);
}

NewFileIntake& F_MAIN::newFileIntake() {
    if (!m_newFileIntake)
        m_newFileIntake =
            std::make_unique<NewFileIntake>([this]() -> cDocLog& { return O_DocLog(); });
    return *m_newFileIntake;
}

int32_t F_MAIN::AddLinkBySpy(const QString& path, bool ForceCard, int16_t ActSource) {
    if (!ForceCard && IsAutoRiseLinkCard == 0)
        return 0;
    if (gWatchFolderId == 0) {
        tellNoWatchFolder();
        return 0;
    }
    return ResponceToDocPathInput(Variant(path), true, ActSource, {});
}

// ---- Word processor ---------------------------------------------------------------

namespace {

constexpr const char* kNoPdfPrinter =
    "No PDF printer is set for Writer's \"Print to Pdf Factory\" button. Choose one in "
    "Options, on the page \"Custom Tools\", under \"Chose PDF Printer for Word toolbar "
    "button\".";

} // namespace

void F_MAIN::oWordDocs_CustomWordButtonClicked(int16_t id, const QString& document) {
    clsWord* word = m_word.get();
    if (!word)
        return;
    // The user's click: a wait for the word processor may stand over the
    // windows, with its Cancel.
    const clsWord::UserCommand command(*word);
    atBoundary("CustomWordButtonClicked", [&] {
        // The macro named its document: the card needs nothing of the word
        // processor, which may be slow, busy or gone by now.
        if (id == 1 && !document.isEmpty()) {
            ResponceToItemCreated(document, true, kSourceWord);
            return;
        }
        if (word->OpenDocCount() <= 0 || !word->VBEInstalled())
            return;
        switch (id) {
        case 1:
            ResponceToItemCreated(word->ActiveDocPath(), true, kSourceWord);
            break;
        case 2: {
            const QString printer = RegGetPdfPrinter();
            // Writer would only say that it knows no printer named "".
            if (printer.trimmed().isEmpty()) {
                MsgBox(QString::fromLatin1(kNoPdfPrinter), vbExclamation);
                break;
            }
            word->ExecutePrintButton(printer);
            break;
        }
        case 3:
            word->ExecuteInsertFromScanner();
            break;
        default:
            break;
        }
    });
}

void F_MAIN::oWordDocs_OpenDocListChanged() {}

void F_MAIN::oWordDocs_StatusChanged(const QString& /*text*/) {}

// ---- Mail program -----------------------------------------------------------------

void F_MAIN::objOutlookHolder_MailItemBtnClick(
    const std::shared_ptr<IOutlookMailItem>& ActiveOlMailItem) {
    if (!gHasOutlook2000 || !gOutlookToolbarOn || !ActiveOlMailItem)
        return;
    atBoundary("MailItemBtnClick", [&] {
        const QString property = QStringLiteral("path");
        if (!ActiveOlMailItem->HasUserProperty(property))
            ActiveOlMailItem->AddUserProperty(property, 1);
        QString path = ActiveOlMailItem->UserPropertyValue(property);
        if (path.trimmed().isEmpty()) {
            QString folder = outlookStorageFolder();
            if (folder.trimmed().isEmpty()) {
                MsgBox(kNoStorage, vbOKOnly);
                return;
            }
            path = GetFreeNumberedFileName(folder, QStringLiteral("Mail"), QStringLiteral("eml"));
            if (path.isEmpty())
                return;
        }
        ResponceToDocPathInput(Variant(path), true, kActSourceMail, ActiveOlMailItem);
    });
}

void F_MAIN::objOutlookHolder_MailAtchBtnClick(const std::shared_ptr<IOutlookMailItem>& oMailItem) {
    if (!oMailItem)
        return;
    atBoundary("MailAtchBtnClick", [&] {
        const int count = oMailItem->AttachmentCount();
        if (count <= 0)
            return;
        if (count > 1) {
            gActObject = oMailItem;
            if (m_services.showOutlookAttachments)
                m_services.showOutlookAttachments();
            return;
        }
        const QString folder = outlookStorageFolder();
        if (folder.trimmed().isEmpty()) {
            MsgBox(kNoStorage, vbOKOnly);
            return;
        }
        // The mail names its attachment as its sender chose: only the base
        // name is kept, so the file stays inside the storage folder, and the
        // whole name is cut to what a file name may hold, keeping its
        // extension.
        const QString name = filenames::FitFileName(
            m_services.now().date().toString(QStringLiteral("dd-MM-yyyy")) + QLatin1Char('~') +
            KeepAlphaNumeric(oMailItem->Text()) + QLatin1Char('~') +
            AttachmentBaseName(oMailItem->AttachmentFileName(1)));
        const QString path = AddBackslash(Variant(folder)) + name;
        ResponceToDocPathInput(Variant(path), true, kActSourceAttachment, oMailItem);
    });
}

// ---- Other programs and the timers ------------------------------------------------

void F_MAIN::InterProc1_DataReceived(int32_t /*SenderHandle*/, const QString& /*SenderCaption*/,
                                     int32_t LongData, const QString& StringData) {
    clsShellMessage message;
    message.SetCommand(LongData, StringData);
    message.received = m_services.now();
    m_shellMessages.Append(message);
}

Qt::LayoutDirection F_MAIN::cardDirection() {
    return gUiDirection == 1 ? Qt::RightToLeft : Qt::LeftToRight;
}

void F_MAIN::serveWaitingCard() {
    if (IsDocCardLoaded())
        return;
    std::optional<CardRequestQueue::Request> next = m_cardRequests.TakeNext();
    if (!next)
        return;
    ResponceToDocPathInput(Variant(next->path), next->standAlone, next->source,
                           std::move(next->mailItem));
    ShowDocCardWaiting(static_cast<int>(m_cardRequests.Count()));
}

void F_MAIN::TimerEventProcessor_Timer() {
    if (m_unloaded)
        return;
    serveWaitingCard();
    m_shellMessages.Serve(
        [this](const clsShellMessage& message) {
            if (message.ShellParam != kShowCardRequest)
                return false;
            ResponceToDocPathInput(Variant(message.path), false, kSourceOther, {});
            return true;
        },
        m_services.now());
}

void F_MAIN::TimerWatchOutlook_Timer() {
    QApplication::processEvents();
    if (m_unloaded || !gHasOutlook2000 || !gOutlookToolbarOn)
        return;
    atBoundary("TimerWatchOutlook", [&] {
        if (!m_outlook)
            CreateOutlookHolder();
        if (m_outlook)
            m_outlook->QueryOutlookItems();
    });
}
