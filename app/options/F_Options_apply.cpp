// The apply sequence of the options dialog: only what carries a change mark
// is saved; connection settings are tested before they are kept; the
// integrations are switched at once through the main window.

#include "F_Options.h"

#include "IOptionsHost.h"

#include "app/data/ConfigTable.h"
#include "app/data/ConnectionGlobals.h"
#include "app/data/DatabaseSession.h"
#include "app/data/DatabaseSettings.h"
#include "app/data/StartupConnection.h"
#include "app/data/dbUpdate.h"
#include "app/docmodel/F_Folder.h"
#include "app/docmodel/LinkListStore.h"
#include "app/docmodel/cLinkList.h"
#include "app/foundation/F_dlgOk.h"
#include "app/foundation/FormHelpers.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/OpenArgs.h"
#include "app/foundation/RegistrySettings.h"
#include "app/foundation/SessionScope.h"
#include "app/foundation/ShellRoutines.h"
#include "app/users/UserRights.h"
#include "app/widgets/ComboCtl.h"
#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>

#include <cmath>
#include <exception>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

Q_LOGGING_CATEGORY(lcOptionsApply, "tallybook.options.apply", QtWarningMsg)

namespace {

const QString kStoragePathInvalid = QStringLiteral("Storage path invalid");
const QString kConnectionTestSuccess = QStringLiteral("Connection Testing Subroutine Success");
const QString kQuickScanFolderGone = QStringLiteral(
    "The folder chosen for quick scans is not in the database open now: the database was "
    "switched, or the folder deleted, since it was chosen. It was not stored. Choose it again.");

// One check box of the dialog: the value it stores and what it switches in
// the running program, in the order the sequence takes them.
struct CheckBoxSetting {
    QCheckBox* F_Options::*box;
    bool (*store)(bool on);
    // The held copy, the main window's state or the integration it switches.
    void (*apply)(IOptionsHost& host, bool on);
    // A security option: written only by whom the rights allow.
    bool security = false;
};

bool storeAutoShowLinkCard(bool on) {
    return RegSetAutoShowLinkCard(on ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE"));
}

const CheckBoxSetting kCheckBoxes[] = {
    {&F_Options::CheckAutoraise, storeAutoShowLinkCard,
     [](IOptionsHost& host, bool on) { host.SetAutoRiseLinkCard(on); }},
    {&F_Options::CheckAutoStart, RegSetRunAtWindowsStart,
     [](IOptionsHost& host, bool on) { host.SetAutoStartChecked(on); }},
    {&F_Options::CheckWordToolbar, RegSetMsWordToolbar,
     [](IOptionsHost& host, bool on) {
         if (on)
             host.WordSubclassOn();
         else
             host.WordSubclassOff();
     }},
    {&F_Options::CheckOutlookToolbar, RegSetMsOutlToolbar,
     [](IOptionsHost& host, bool on) { host.SetOutlookToolbarOn(on); }},
    {&F_Options::CheckContextMenu, RegSetContextMenu,
     [](IOptionsHost& host, bool on) { host.SwitchContextMenu(on); }},
    {&F_Options::CheckLoginOnStart, RegSetLoginOnStart, [](IOptionsHost&, bool) {}, true},
    {&F_Options::CheckBrokenLinks, RegSetCheckBrokenLinks,
     [](IOptionsHost&, bool on) { gCheckBrokenLinks = on; }},
    {&F_Options::CheckDeleteDocWithLink, RegSetDeleteFileWithLink,
     [](IOptionsHost&, bool on) { gDeleteFileWithLink = on; }},
    {&F_Options::CheckExplorerRestrict, RegSetRestrExplorer,
     [](IOptionsHost&, bool on) { gRestrictExplorer = on; }, true},
    {&F_Options::CheckStopOnEachPage, RegSetStopMultiScanAfterEachPage,
     [](IOptionsHost& host, bool on) { host.SetStopMultiScanAfterEachPage(on); }},
    {&F_Options::CheckIEToolbarHook, RegSetHookIeToolbar,
     [](IOptionsHost& host, bool on) {
         if (on)
             host.HookIeButtonMessages();
         else
             host.UnhookIeButtonMessages();
     }},
};

// One SQL box, its stored value and the connection value the program holds.
struct SqlBoxSetting {
    QLineEdit* F_Options::*box;
    bool (*store)(const QString& value);
    QString* held;
};

// Runs one step; an error that escapes it is shown and the sequence goes on.
template <class Step> void runStep(const char* name, Step&& step) {
    try {
        step();
    } catch (const AppError& e) {
        qCWarning(lcOptionsApply) << "step" << name << "failed:" << e.Number();
        MsgBoxError(e, QString(), vbOKOnly);
    } catch (const std::exception& e) {
        qCWarning(lcOptionsApply) << "step" << name << "failed";
        MsgBox(QString::fromUtf8(e.what()), vbOKOnly);
    }
}

// The folder id of the label's tag, when the tag holds a number that is one.
bool folderIdOfTag(const QString& tag, int32_t* id) {
    bool ok = false;
    const double value = tag.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return false;
    const double rounded = std::nearbyint(value);
    if (rounded < std::numeric_limits<int32_t>::min() ||
        rounded > std::numeric_limits<int32_t>::max())
        return false;
    *id = static_cast<int32_t>(rounded);
    return true;
}

// The sequence's own messages: the common OK box, right to left in both
// twins, modal over the dialog.
void showOkBox(QWidget* owner, const QString& text) {
    gDialogText = text;
    gDialogRightToLeft = -1;
    F_dlgOk* box = F_dlgOk::Load(owner);
    FillDialogMessage(box->lblMessage);
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
    WaitWhileFormLoaded(QStringLiteral("F_dlgOk"));
}

} // namespace

bool F_Options::IsSqlConnectionChanged() {
    for (QWidget* box :
         {static_cast<QWidget*>(txtSqlServerName), static_cast<QWidget*>(txtSqlDatabaseName),
          static_cast<QWidget*>(txtSqlServerUser), static_cast<QWidget*>(txtSqlServerUserPassword)})
        if (IsMarked(box))
            return true;
    return IsMarked(cbOleDbProvider) && IsSqlProvider(cbOleDbProvider->ListValue().toString());
}

// What the connection steps passed: the database the program moves to and
// the settings that name it, stored only once the switch is taken.
struct F_Options::PendingSwitch {
    DatabaseSession::Place place = DatabaseSession::InUse();
    std::vector<std::function<void()>> stores;
    // Cleared once stored; a switch not taken keeps them for the next Apply.
    std::vector<QObject*> marks;
};

bool F_Options::ApplyOptions() {
    SetWindowTopmost(this, false);
    applyStorageFolders();
    PendingSwitch change;
    applyConnection(change);
    applyChoices();
    const bool switched = applyDatabaseFiles(change);
    applyLanguageAndFolders();
    if (switched)
        runStep("reload", [&] { ReloadMainWindowData(); });
    return true;
}

void F_Options::applyStorageFolders() {
    runStep("scan folder", [&] {
        if (!IsMarked(ScanStoragePath))
            return;
        if (DirectoryExists(ScanStoragePath->text()))
            RegSetScanToFolder(ScanStoragePath->text());
        else
            showOkBox(this, LangText(46));
    });

    runStep("mail folder", [&] {
        if (!IsMarked(OutlookStoragePath))
            return;
        if (DirectoryExists(OutlookStoragePath->text()))
            RegSetMsOutlookStorage(OutlookStoragePath->text());
        else
            showOkBox(this, kStoragePathInvalid);
    });
}

namespace {

// A database a newer build brought further is not switched to: the box says
// so and the program stays on the database it has.
bool refusedAsNewer(const QString& refusal) {
    if (refusal.isEmpty())
        return false;
    MsgBox(refusal, vbExclamation);
    return true;
}

} // namespace

void F_Options::applyConnection(PendingSwitch& change) {
    runStep("server connection", [&] {
        if (!IsSqlConnectionChanged())
            return;
        const QString provider = cbOleDbProvider->ListValue().toString();
        DatabaseSession::Place tried = change.place;
        tried.provider = provider;
        tried.server = txtSqlServerName->text();
        tried.database = txtSqlDatabaseName->text();
        tried.user = txtSqlServerUser->text();
        tried.password = txtSqlServerUserPassword->text();
        if (!DatabaseSession::Test(tried))
            return;
        if (IsSqlProvider(provider) &&
            refusedAsNewer(NewerServerRefusal(provider, tried.server, tried.database, tried.user,
                                              tried.password)))
            return;
        const SqlBoxSetting boxes[] = {
            {&F_Options::txtSqlServerName, RegSetServerName, &change.place.server},
            {&F_Options::txtSqlDatabaseName, RegSetSqlDbName, &change.place.database},
            {&F_Options::txtSqlServerUser, RegSetSqlUserName, &change.place.user},
            {&F_Options::txtSqlServerUserPassword, RegSetSqlParam, &change.place.password},
        };
        for (const SqlBoxSetting& setting : boxes) {
            QLineEdit* box = this->*setting.box;
            if (!IsMarked(box))
                continue;
            *setting.held = box->text();
            change.stores.push_back([store = setting.store, text = box->text()] { store(text); });
            change.marks.push_back(box);
        }
    });

    runStep("provider", [&] {
        if (!IsMarked(cbOleDbProvider))
            return;
        const QString provider = cbOleDbProvider->ListValue().toString();
        // A file provider chosen with a new database file is tried on that
        // file, by the file's step.
        if (!IsSqlProvider(provider) && IsMarked(txtDatabasePath))
            return;
        DatabaseSession::Place tried = change.place;
        tried.provider = provider;
        const bool passed =
            DatabaseSession::Test(tried) &&
            !(IsSqlProvider(provider)
                  ? refusedAsNewer(NewerServerRefusal(provider, tried.server, tried.database,
                                                      tried.user, tried.password))
                  : refusedAsNewer(NewerFileRefusal(tried.path, provider)));
        if (!passed) {
            ClearMark(cbOleDbProvider);
            return;
        }
        change.place.provider = provider;
        change.stores.push_back([provider] { RegSetOleDbProvider(provider); });
        change.marks.push_back(cbOleDbProvider);
    });
}

void F_Options::applyChoices() {
    runStep("PDF printer", [&] {
        if (!IsMarked(cbPdfPrinter))
            return;
        RegSetPdfPrinter(cbPdfPrinter->Text());
        ClearMark(cbPdfPrinter);
    });

    // Asked when a security option is about to be written, once per apply.
    std::optional<bool> securityAllowed;
    for (const CheckBoxSetting& setting : kCheckBoxes) {
        QCheckBox* box = this->*setting.box;
        runStep("check box", [&] {
            if (!IsMarked(box) || box->checkState() == Qt::PartiallyChecked)
                return;
            if (setting.security && !securityAllowed)
                securityAllowed = UserRights::Ask(RightsCommand::SaveSecurityOptions);
            if (setting.security && !*securityAllowed)
                return;
            const bool on = box->checkState() == Qt::Checked;
            setting.store(on);
            if (m_host)
                setting.apply(*m_host, on);
        });
    }
}

bool F_Options::applyDatabaseFiles(PendingSwitch& change) {
    runStep("database file", [&] {
        if (IsMarked(txtDatabasePath))
            ApplyDatabasePath(change);
    });
    bool switched = false;
    runStep("switch", [&] { switched = takeSwitch(change); });

    runStep("log file", [&] {
        if (!IsMarked(txtLogPath))
            return;
        ApplyLogPath();
        ClearMark(txtLogPath);
    });
    return switched;
}

bool F_Options::takeSwitch(PendingSwitch& change) {
    if (change.stores.empty())
        return false;
    const bool moves = change.place != DatabaseSession::InUse();
    // Typed work of a window the switch would close is its user's to give up.
    if (moves && !SessionScope::MayEnd(SessionScope::Change::Database))
        return false;
    if (moves)
        SessionScope::DatabaseSwitching();
    for (const auto& store : change.stores)
        store();
    for (QObject* marked : change.marks)
        ClearMark(marked);
    if (!moves)
        return false;
    DatabaseSession::Renew(change.place);
    // Brought to this build's schema as a start brings it (its own box
    // names a step that failed), then read as a start reads it.
    UpgradeDatabaseSchema();
    LoadCharPrefix();
    return true;
}

void F_Options::applyLanguageAndFolders() {
    runStep("language", [&] {
        if (!IsMarked(LANGUAGE_cbo) || LANGUAGE_cbo->currentText().isEmpty())
            return;
        SetLanguageSetting(LANGUAGE_cbo->currentText());
        showOkBox(this, LangText(135));
    });

    QLineEdit* const separators[] = {txtSlashSeparator1, txtSlashSeparator2, txtSlashSeparator3};
    for (int level = 1; level <= 3; ++level) {
        QLineEdit* box = separators[level - 1];
        runStep("separator", [&] {
            if (!IsMarked(box))
                return;
            RegSetFolderOrderSeparator(box->text(), level);
            if (m_host)
                m_host->SetFolderOrderSeparator(level, box->text());
            ClearMark(box);
        });
    }

    runStep("quick-scan folder", [&] {
        int32_t folderId = 0;
        if (!folderIdOfTag(FolderTag(), &folderId))
            return;
        SetFolderTag(QString());
        m_folderChosen = false;
        const bool ofOldDatabase = std::exchange(m_folderOfOldDatabase, false);
        const int32_t stored = DatabaseSettings::Folder(DatabaseSettings::kQuickScanFolder);
        if (stored == folderId)
            return;
        // The number means a folder of the database open now only.
        if (ofOldDatabase || !LinkListStore::FolderTakesLinks(Variant(folderId))) {
            MsgBox(kQuickScanFolderGone, vbExclamation);
            tvFoldChose_LoadTree();
            Lbl_FOLDER_NAME->setText(ObjFoldTree().getFolderPath(stored));
            return;
        }
        // The whole id: a folder numbered above 32767 keeps its number.
        DatabaseSettings::SetFolder(DatabaseSettings::kQuickScanFolder, folderId);
    });
}

void F_Options::ApplyDatabasePath(PendingSwitch& change) {
    const QString path = txtDatabasePath->text();
    const QString provider = cbOleDbProvider->ListValue().toString();
    // A provider chosen with the file goes with it, or with nothing.
    const bool providerChosen = IsMarked(cbOleDbProvider) && !IsSqlProvider(provider);
    const auto refused = [&] {
        ClearMark(txtDatabasePath);
        if (providerChosen)
            ClearMark(cbOleDbProvider);
    };
    QString opens = provider;
    if (!TestDatabase(path, provider)) {
        opens = FindWorkingProvider(path);
        if (opens.isEmpty())
            return refused();
    }
    if (refusedAsNewer(NewerFileRefusal(path, opens)))
        return refused();
    // A provider found for the file goes with it, at once.
    if (opens != provider)
        MsgBox(kConnectionTestSuccess, vbOKOnly);
    if (opens != change.place.provider) {
        change.place.provider = opens;
        change.stores.push_back([opens] { RegSetOleDbProvider(opens); });
    }
    change.place.path = path;
    change.stores.push_back([path] { RegSetDbLocation(path); });
    change.marks.push_back(txtDatabasePath);
    if (providerChosen)
        change.marks.push_back(cbOleDbProvider);
}

void F_Options::ApplyLogPath() {
    const QString path = txtLogPath->text();
    if (!TestDatabase(path, cbOleDbProvider->ListValue().toString()))
        return;
    SetLogLocation(path);
    if (m_host)
        m_host->SetDocLogLocation(path);
}

bool F_Options::ReloadMainWindowData() {
    if (m_host) {
        m_host->ReloadPanes();
        m_host->LogOffUser();
    }
    return true;
}
