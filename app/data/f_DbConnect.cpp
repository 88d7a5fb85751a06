/*
 * Runs the dialog that chooses the provider, the server login or database file, and the log file,
 * and stores changes only after their tests pass. An edit marks its control as changed; OK turns
 * the marks into tests, then into an ordered list of store actions, and each action that succeeds
 * clears its mark. Values the session needs are gathered in m_next, from which the session is
 * renewed. The host tells whether the main window is up: if so, a switched database is upgraded at
 * once, otherwise the dialog closes and asks for a restart.
 */
#include "f_DbConnect.h"

#include "ConnectionGlobals.h"
#include "Installation.h"
#include "StartupConnection.h"
#include "dbUpdate.h"

#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/FormHelpers.h"
#include "app/foundation/RegistrySettings.h"
#include "app/foundation/SessionScope.h"
#include "app/widgets/ComboCtl.h"

#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Name of the dynamic property that carries the mark. A property that was never set reads as an
// empty string, which means unchanged.
const char* const kTag = "Tag";
const QString kChanged = QStringLiteral("changed");

// Stands in for the main window before there is one. Reporting it as not visible sends a save down
// the restart road and skips the closing of old data and the upgrade; there is no link list or
// folder tree to refresh yet.
class StartupHost : public DbConnectHost {
public:
    bool MainWindowVisible() const override { return false; }
    void ClearLinkList() override {}
    void ReloadFolderTree() override {}
    void EndProgram() override { QCoreApplication::quit(); }
    bool RestrictExplorer() const override { return false; }
};

// Places a control by its measures in twips.
template <class W> W* place(W* w, int left, int top, int width, int height) {
    // Positions count from the control's parent, so a control inside a group box is measured from
    // that box, not from the dialog.
    w->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
                   TwipsToPixels(height));
    return w;
}

QFont tahoma() {
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);
    return font;
}

void setFieldEnabled(QLineEdit* box, bool enabled) {
    box->setEnabled(enabled);
    // Password boxes show "*" for every character.
    const QString echo = box->echoMode() == QLineEdit::Password
                             ? QStringLiteral(" lineedit-password-character: 42;")
                             : QString();
    // Setting a style sheet replaces the one before, so the password character has to be written
    // again at every switch between enabled and disabled.
    box->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1;%2 }")
            .arg(enabled ? QStringLiteral("#FFFFFF") : QStringLiteral("#C0C0C0"), echo));
}

} // namespace

std::unique_ptr<DbConnectHost> makeStartupDbConnectHost() {
    return std::make_unique<StartupHost>();
}

void f_DbConnect::ShowModal(std::unique_ptr<DbConnectHost> host, QWidget* parent) {
    // The dialog can be unloaded from inside exec, by OK or by its close button. QPointer turns
    // null if it was destroyed there, so only a dialog that still exists is unloaded below.
    QPointer<f_DbConnect> dialog = new f_DbConnect(std::move(host), parent);
    dialog->exec();
    if (dialog)
        UnloadForm(dialog);
}

f_DbConnect::f_DbConnect(std::unique_ptr<DbConnectHost> host, QWidget* parent)
    : QDialog(parent), m_host(std::move(host)) {
    setObjectName(QStringLiteral("f_DbConnect"));
    // It chooses the database: a switch it makes leaves it open.
    SessionScope::KeepAcrossSessions(this);
    setWindowTitle(QStringLiteral("Tallybook Connect to Database"));
    setFixedSize(TwipsToPixels(5835), TwipsToPixels(4875));

    picOptions = place(new QFrame(this), 75, 75, 5655, 4260);
    picOptions->setObjectName(QStringLiteral("picOptions"));

    Frame3 = place(new QGroupBox(picOptions), 90, 30, 5415, 615);
    Frame3->setLayoutDirection(Qt::RightToLeft);
    PROVIDER_lbl = place(new QLabel(QStringLiteral("Con.provider"), Frame3), 105, 225, 1335, 285);
    PROVIDER_lbl->setFont(tahoma());
    cbOleDbProvider = place(new ComboCtl(Frame3), 1140, 195, 4230, 300);
    cbOleDbProvider->setObjectName(QStringLiteral("cbOleDbProvider"));
    cbOleDbProvider->setLayoutDirection(Qt::LeftToRight);

    Frame8 = place(new QGroupBox(QStringLiteral("SQL server connection definitions"), picOptions),
                   90, 720, 5415, 1830);
    // The arrays run in step: index 1 gives the "Database name:" label at left 90 and top 660, and
    // the box txtSqlDatabaseName at top 645. A further row needs an entry in each of them and a
    // higher loop bound.
    const char* labels[] = {
        "Server Name Or IP addr:", "Database name:", "User (login) name:", "Sql user Password:"};
    const int labelLefts[] = {105, 90, 90, 75};
    const int tops[] = {300, 660, 1050, 1425};
    const int boxTops[] = {270, 645, 1020, 1395};
    QLabel** labelSlots[] = {&Label1, &Label2, &Label3, &Label4};
    QLineEdit** boxSlots[] = {&txtSqlServerName, &txtSqlDatabaseName, &txtSqlServerUser,
                              &txtSqlServerUserPassword};
    const char* boxNames[] = {"txtSqlServerName", "txtSqlDatabaseName", "txtSqlServerUser",
                              "txtSqlServerUserPassword"};
    for (int i = 0; i < 4; ++i) {
        *labelSlots[i] = place(new QLabel(QString::fromLatin1(labels[i]), Frame8), labelLefts[i],
                               tops[i], 2025, 285);
        (*labelSlots[i])->setFont(tahoma());
        *boxSlots[i] = place(new QLineEdit(Frame8), 2160, boxTops[i], 3180, 285);
        (*boxSlots[i])->setObjectName(QString::fromLatin1(boxNames[i]));
    }
    // Has to be set before the first setFieldEnabled call, which asks for the echo mode to decide
    // on the password character.
    txtSqlServerUserPassword->setEchoMode(QLineEdit::Password);

    Frame1 = place(new QGroupBox(QStringLiteral("Database location (Ms Access mdb)"), picOptions),
                   90, 2625, 5415, 675);
    txtDatabasePath = place(new QLineEdit(Frame1), 75, 270, 4935, 285);
    txtDatabasePath->setObjectName(QStringLiteral("txtDatabasePath"));
    BtnSetDatabasePath = place(new QPushButton(QStringLiteral("..."), Frame1), 5025, 270, 255, 285);
    BtnSetDatabasePath->setObjectName(QStringLiteral("BtnSetDatabasePath"));

    Frame2 =
        place(new QGroupBox(QStringLiteral("File opening events log location  (Ms Access mdb)"),
                            picOptions),
              90, 3375, 5415, 750);
    txtLogPath = place(new QLineEdit(Frame2), 75, 330, 4935, 285);
    txtLogPath->setObjectName(QStringLiteral("txtLogPath"));
    BtnSetLogPath = place(new QPushButton(QStringLiteral("..."), Frame2), 5025, 330, 255, 285);
    BtnSetLogPath->setObjectName(QStringLiteral("BtnSetLogPath"));

    cmdOK = place(new QPushButton(QStringLiteral("OK"), this), 2235, 4425, 1095, 375);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // Enter in a field presses OK, not the "..." button next to it.
    cmdOK->setDefault(true);
    for (QPushButton* browse : {BtnSetDatabasePath, BtnSetLogPath})
        browse->setAutoDefault(false);

    // textChanged also fires when code sets the text, so m_loading keeps the values filled in by
    // Load from being marked as the user's changes.
    for (QLineEdit* box : {txtSqlServerName, txtSqlDatabaseName, txtSqlServerUser,
                           txtSqlServerUserPassword, txtDatabasePath, txtLogPath})
        connect(box, &QLineEdit::textChanged, this, [this, box] {
            if (!m_loading)
                mark(box);
        });
    connect(cbOleDbProvider, &ComboCtl::IdChanged, this, [this] {
        if (m_loading)
            return;
        mark(cbOleDbProvider);
        EnableConnectionFields();
    });
    connect(BtnSetDatabasePath, &QPushButton::clicked, this,
            [this] { browseFile(txtDatabasePath); });
    connect(BtnSetLogPath, &QPushButton::clicked, this, [this] { browseFile(txtLogPath); });
    connect(cmdOK, &QPushButton::clicked, this, &f_DbConnect::okClicked);

    // Comes last because it fills and enables the controls made above.
    Load();
}

bool f_DbConnect::IsMarked(const QWidget* control) {
    return control->property(kTag).toString() == kChanged;
}

void f_DbConnect::mark(QWidget* control) {
    control->setProperty(kTag, kChanged);
}

void f_DbConnect::Load() {
    m_loading = true;
    CenterOnScreen(this);
    LoadProvidersCombo();
    txtDatabasePath->setText(GetDbLocation());
    txtLogPath->setText(GetLogLocation());
    // A stored name that is not in the list leaves nothing selected.
    cbOleDbProvider->setListValue(Variant());
    // The stored provider must be selected before EnableConnectionFields runs, since that reads
    // the combo's text.
    cbOleDbProvider->setListValue(Variant(RegGetOleDbProvider()));
    txtSqlServerName->setText(RegGetServerName());
    txtSqlDatabaseName->setText(RegGetSqlDbName());
    txtSqlServerUser->setText(RegGetSqlUserName());
    txtSqlServerUserPassword->setText(RegGetSqlParam());
    m_loading = false;
    EnableConnectionFields();
    // Must follow EnableConnectionFields, which sets both buttons by the provider and would undo
    // this.
    if (m_host->RestrictExplorer()) {
        BtnSetDatabasePath->setEnabled(false);
        BtnSetLogPath->setEnabled(false);
    }
}

void f_DbConnect::LoadProvidersCombo() {
    try {
        cbOleDbProvider->Clear();
        FillProviderList();
        // The item's id is its index in gProviderNames. Index 0 is not offered and the first empty
        // name ends the list: names at 1 and 2 with an empty one at 3 give the ids 1 and 2.
        for (int i = 1; i < gProviderNames.size() && !gProviderNames[i].isEmpty(); ++i)
            cbOleDbProvider->AddItem(Variant(int32_t(i)), gProviderNames[i]);
    } catch (const AppError& e) {
        MsgBox(e.Description());
    }
}

void f_DbConnect::EnableConnectionFields() {
    // Either the four server boxes or the file fields are on, never both. A box that is switched
    // off keeps its text and its mark, so changing the provider back loses no input.
    const bool server = IsSqlProvider(cbOleDbProvider->Text());
    for (QLineEdit* box :
         {txtSqlServerName, txtSqlDatabaseName, txtSqlServerUser, txtSqlServerUserPassword})
        setFieldEnabled(box, server);
    setFieldEnabled(txtDatabasePath, !server);
    setFieldEnabled(txtLogPath, !server);
    BtnSetDatabasePath->setEnabled(!server);
    BtnSetLogPath->setEnabled(!server);
}

// A marked server box counts under any provider. A changed provider counts only when the new one
// is a server provider.
bool f_DbConnect::IsSqlConnectionChanged() const {
    for (const QLineEdit* box :
         {txtSqlServerName, txtSqlDatabaseName, txtSqlServerUser, txtSqlServerUserPassword})
        if (IsMarked(box))
            return true;
    return IsMarked(cbOleDbProvider) && IsSqlProvider(cbOleDbProvider->Text());
}

void f_DbConnect::browseFile(QLineEdit* target) {
    // Taken off so that the file dialog can come in front, and put back below whether a file was
    // chosen, the choice was cancelled or an error came.
    SetWindowTopmost(this, false);
    try {
        CommonDialog& dialog = F_ACTIVEX::instance().CmnDLG;
        // Makes Cancel arrive as an AppError numbered cdlCancel. The text and mark of the target
        // then stay as they were, and the handler shows no box for it.
        dialog.CancelError = true;
        dialog.Flags = cdlOFNHideReadOnly;
        // Entries are counted from 1, so the FilterIndex of 3 means the SQLite pair and has to
        // change with the order here.
        dialog.Filter = QStringLiteral("All Files (*.*)|*.*|") +
                        QStringLiteral("Access Database Files (*.mdb)|*.mdb|") +
                        QStringLiteral("SQLite Database Files (*.db *.sqlite)|*.db;*.sqlite|");
        // The program's databases are SQLite files.
        dialog.FilterIndex = 3;
        dialog.ShowOpen(this);
        target->setText(dialog.FileName);
        // Choosing the same file again does not change the text and so sends no textChanged; the
        // mark set here still gets it tested and stored.
        mark(target);
    } catch (const AppError& e) {
        if (e.Number() != cdlCancel)
            MsgBox(e.Description());
    }
    SetWindowTopmost(this, true);
}

void f_DbConnect::okClicked() {
    // False keeps the dialog open after a failed test or store. It also comes back when
    // finishSaving has closed the dialog itself, and m_closed guards against closing it twice.
    if (SaveConnectionSettings() && !m_closed)
        closeDialog();
}

void f_DbConnect::closeDialog() {
    m_closed = true;
    UnloadForm(this);
}

void f_DbConnect::closeEvent(QCloseEvent* e) {
    e->accept();
    closeDialog();
}

bool f_DbConnect::SaveConnectionSettings() {
    QApplication::setOverrideCursor(Qt::BusyCursor);
    SetWindowTopmost(this, false);
    // The tests and stores return early at many points; kept in one call, they leave a single
    // place where the busy cursor is taken off again.
    const bool saved = saveTestedSettings();
    QApplication::restoreOverrideCursor();
    return saved;
}

// What the changed settings are and how their tests went.
struct f_DbConnect::SettingsCheck {
    QString provider;
    bool server = false;
    // Set only for a marked path under a file provider, so newPath and server are never both true.
    bool newPath = false;
    bool newLog = false;
    QString path;
    // The provider the new database file opens with.
    QString fileProvider;
    // Set when the new file opens with another provider than the selected one; the provider that
    // was found is then stored with the file.
    bool providerFound = false;
    // Covers more than servers: with a file provider it tells how the test of the database file
    // went, and for a new file it is simply true because that file was tested before.
    bool serverPassed = false;
    // Set when the box said already that the server settings were not saved.
    bool serverRefused = false;
};

// One setting that passed, and how it is stored.
struct f_DbConnect::SettingStore {
    // The control whose mark is cleared once the store succeeds; the list of stores is also
    // searched by it to see what kind of change is coming.
    QWidget* control;
    // Returns false when the write failed. It runs after collectStores has returned, so it must
    // capture that function's locals by value.
    std::function<bool()> store;
};

bool f_DbConnect::saveTestedSettings() {
    SettingsCheck check;
    check.provider = cbOleDbProvider->Text();
    check.server = IsSqlProvider(check.provider);
    // The file fields are off under a server provider: their marks wait.
    check.newPath = !check.server && IsMarked(txtDatabasePath);
    check.newLog = !check.server && IsMarked(txtLogPath);
    check.path = txtDatabasePath->text().trimmed();

    // This test has to come first, because the later ones rely on the provider it settles in
    // check.fileProvider.
    if (!testNewDatabaseFile(check))
        return false;
    testServerSettings(check);
    std::vector<SettingStore> stores;
    // Nothing has been written up to this point, so a refusal leaves the stored settings and the
    // running session as they were.
    if (!collectStores(check, stores))
        return false;
    // While the program runs, what the old database filled closes first;
    // the database it then works on is brought to this build's schema as a
    // start brings it (one a newer build brought further was refused above).
    // A provider waits for the next start.
    const QString before = DatabaseSession::Name(DatabaseSession::InUse());
    const bool running = m_host->MainWindowVisible();
    // A list with only the log path or the provider does not change the database in use, so
    // nothing is closed for it.
    if (running && std::any_of(stores.begin(), stores.end(), [this](const SettingStore& s) {
            return s.control != txtLogPath && s.control != cbOleDbProvider;
        }))
        SessionScope::DatabaseSwitching();
    // Starts from the session in use, so settings that were not changed keep their values. It has
    // to come before storeInOrder, whose actions write single fields of m_next; the pointers taken
    // in collectStores stay valid because the member is assigned in place.
    m_next = DatabaseSession::InUse();
    const bool stored = storeInOrder(stores);
    // What was stored is taken whole, also when a later store failed.
    if (m_next != DatabaseSession::InUse())
        DatabaseSession::Renew(m_next);
    if (!stored)
        return false;
    // Compares names taken before and after the stores, so saving settings that lead to the same
    // database does not start an upgrade.
    if (running && DatabaseSession::Name(DatabaseSession::InUse()) != before)
        UpgradeDatabaseSchema();
    return finishSaving(check);
}

bool f_DbConnect::testNewDatabaseFile(SettingsCheck& check) {
    // A new database file is tested first, and every other setting against
    // it: the file in use may be the one that failed at start-up.
    check.fileProvider = check.provider;
    if (check.newPath) {
        const QString refusal = DatabaseRefusal(check.path, check.provider);
        if (!refusal.isEmpty()) {
            // The selected provider could not open the file, so the others get a chance. If one
            // opens it, the refusal text is dropped and that provider is used; only when none does
            // is the refusal shown.
            check.fileProvider = FindWorkingProviderQuietly(check.path);
            if (check.fileProvider.isEmpty()) {
                MsgBox(refusal + QStringLiteral(" Its location was not saved."), vbExclamation);
                return false;
            }
        }
    }
    // If A is selected but only B opens the new file, fileProvider is B and this is true. Without
    // a new path it stays false.
    check.providerFound = check.newPath && check.fileProvider != check.provider;
    return true;
}

void f_DbConnect::testServerSettings(SettingsCheck& check) {
    // Tested on every press, against the server or, with a file provider,
    // against the database file.
    if (check.newPath) {
        // testNewDatabaseFile has already passed this file, and the caller stops before this point
        // when it did not.
        check.serverPassed = true;
        return;
    }
    // Under a file provider with no new path the test falls on the file in use, and here there is
    // none. The false result makes collectStores refuse marked server fields and a marked
    // provider.
    if (!check.server && gDbPath.trimmed().isEmpty()) {
        MsgBox(QStringLiteral("No database file is chosen: choose the program's database file "
                              "with \"...\"."),
               vbExclamation);
        check.serverPassed = false;
        return;
    }
    check.serverPassed =
        TestSqlConnection(check.provider, txtSqlServerName->text(), txtSqlDatabaseName->text(),
                          txtSqlServerUser->text(), txtSqlServerUserPassword->text());
    // The further check needs a server that answered, and it concerns server databases only.
    if (!check.serverPassed || !check.server)
        return;
    // A server database the program would fail on at every action.
    const QString refusal =
        ServerDatabaseRefusal(check.provider, txtSqlServerName->text(), txtSqlDatabaseName->text(),
                              txtSqlServerUser->text(), txtSqlServerUserPassword->text());
    if (!refusal.isEmpty()) {
        MsgBox(refusal + QStringLiteral(" The server settings were not saved."), vbExclamation);
        check.serverPassed = false;
        // Keeps collectStores from showing a second box about the provider for the same failure.
        check.serverRefused = true;
    }
}

bool f_DbConnect::collectStores(const SettingsCheck& check, std::vector<SettingStore>& stores) {
    // A change that failed its test stores nothing of the others: the user
    // corrects it, or closes the dialog.
    bool refused = false;
    // Ties a server box to the function that stores its text and to the field of m_next that takes
    // the same value.
    struct Field {
        QLineEdit* box;
        bool (*store)(const QString&);
        QString* next;
    };
    const Field fields[] = {
        {txtSqlServerName, RegSetServerName, &m_next.server},
        {txtSqlDatabaseName, RegSetSqlDbName, &m_next.database},
        {txtSqlServerUser, RegSetSqlUserName, &m_next.user},
        {txtSqlServerUserPassword, RegSetSqlParam, &m_next.password},
    };
    for (const Field& f : fields) {
        if (!IsMarked(f.box))
            continue;
        // The four values were tested together as one login, so a failure refuses each marked one,
        // even if only the password was wrong.
        if (!check.serverPassed) {
            refused = true;
            continue;
        }
        // The value reaches m_next only after its write succeeded, so the renewed session does not
        // use a setting that was not stored.
        stores.push_back({f.box, [f] {
                              if (!f.store(f.box->text()))
                                  return false;
                              *f.next = f.box->text();
                              return true;
                          }});
    }
    if (check.newPath) {
        // The file passed with this provider: it goes with the file.
        if (IsMarked(cbOleDbProvider) || check.providerFound)
            stores.push_back({cbOleDbProvider, [provider = check.fileProvider] {
                                  return RegSetOleDbProvider(provider);
                              }});
        // Queued after the provider. storeInOrder stops at the first failure, so the path is not
        // stored when the provider it needs could not be.
        stores.push_back({txtDatabasePath, [this, path = check.path] {
                              if (!RegSetDbLocation(path))
                                  return false;
                              m_next.path = path;
                              return true;
                          }});
    } else if (IsMarked(cbOleDbProvider)) {
        // The test above tried this provider already, on the server or on
        // the database file in use.
        if (check.serverPassed) {
            stores.push_back({cbOleDbProvider, [provider = check.provider] {
                                  return RegSetOleDbProvider(provider);
                              }});
        } else {
            if (!check.serverRefused)
                MsgBox(QStringLiteral("The provider \"") + check.provider +
                           QStringLiteral("\" failed its connection test and was not saved."),
                       vbExclamation);
            refused = true;
        }
    }
    // The log may open with any provider, not just the selected one. DatabaseRefusal is asked only
    // after none worked, to supply the sentence for the box.
    if (check.newLog) {
        const QString log = txtLogPath->text().trimmed();
        // An empty location turns the opening log off.
        const QString refusal = log.isEmpty() || !FindWorkingProviderQuietly(log).isEmpty()
                                    ? QString()
                                    : DatabaseRefusal(log, kInstalledProvider);
        if (refusal.isEmpty()) {
            stores.push_back({txtLogPath, [log] { return SetLogLocation(log); }});
        } else {
            MsgBox(QStringLiteral("The log database: ") + refusal +
                       QStringLiteral(" Its location was not saved."),
                   vbExclamation);
            refused = true;
        }
    }
    // The list may already hold entries when this is false, so the caller has to drop it without
    // running them.
    return !refused;
}

// An empty list gives false, so pressing OK with nothing changed leaves the dialog open.
bool f_DbConnect::storeInOrder(const std::vector<SettingStore>& stores) {
    // In the order they are stored; the first write that fails (its box
    // names why) stops the rest.
    if (stores.empty())
        return false;
    for (const SettingStore& s : stores) {
        if (!s.store())
            return false;
        // Cleared one at a time, so after a failure the next OK retries only what is not stored
        // yet. finishSaving also reads the path's cleared mark as the sign that it was stored.
        s.control->setProperty(kTag, QString());
    }
    return true;
}

bool f_DbConnect::finishSaving(const SettingsCheck& check) {
    // newPath was taken from the mark before the stores ran, so a mark that is gone now means the
    // new path was written.
    const bool pathStored = check.newPath && !IsMarked(txtDatabasePath);
    if (pathStored && check.providerFound)
        MsgBox(QStringLiteral("Connection Testing Subroutine Success"));
    if (!m_host->MainWindowVisible()) {
        // Start-up road: the program ends when the dialog closes, so it says
        // that the new settings wait for the next start.
        if (pathStored && check.providerFound) {
            MsgBox(QStringLiteral("Restart The Application"));
            closeDialog();
            m_host->EndProgram();
        } else {
            MsgBox(QStringLiteral("Connection saved Please Restart The Application"));
            closeDialog();
        }
        // False although the settings were saved: the dialog has been closed above, and okClicked
        // must not close it again.
        return false;
    }
    // Only a newly stored database file makes the main window drop its links and load its folder
    // tree again; a changed log or provider does not.
    if (pathStored) {
        m_host->ClearLinkList();
        m_host->ReloadFolderTree();
    }
    return true;
}
