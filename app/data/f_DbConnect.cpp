#include "f_DbConnect.h"

#include "ConnectionGlobals.h"
#include "StartupConnection.h"

#include "app/controls/ComboCtl.h"
#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/FormHelpers.h"
#include "app/foundation/RegistrySettings.h"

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

namespace {

const char* const kTag = "Tag";
const QString kChanged = QStringLiteral("changed");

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
    box->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1;%2 }")
            .arg(enabled ? QStringLiteral("#FFFFFF") : QStringLiteral("#C0C0C0"), echo));
}

} // namespace

std::unique_ptr<DbConnectHost> makeStartupDbConnectHost() {
    return std::make_unique<StartupHost>();
}

void f_DbConnect::ShowModal(std::unique_ptr<DbConnectHost> host, QWidget* parent) {
    QPointer<f_DbConnect> dialog = new f_DbConnect(std::move(host), parent);
    dialog->exec();
    if (dialog)
        UnloadForm(dialog);
}

f_DbConnect::f_DbConnect(std::unique_ptr<DbConnectHost> host, QWidget* parent)
    : QDialog(parent), m_host(std::move(host)) {
    setObjectName(QStringLiteral("f_DbConnect"));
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
    cbOleDbProvider->setListValue(Variant(RegGetOleDbProvider()));
    txtSqlServerName->setText(RegGetServerName());
    txtSqlDatabaseName->setText(RegGetSqlDbName());
    txtSqlServerUser->setText(RegGetSqlUserName());
    txtSqlServerUserPassword->setText(RegGetSqlParam());
    m_loading = false;
    EnableConnectionFields();
    if (m_host->RestrictExplorer()) {
        BtnSetDatabasePath->setEnabled(false);
        BtnSetLogPath->setEnabled(false);
    }
}

void f_DbConnect::LoadProvidersCombo() {
    try {
        cbOleDbProvider->Clear();
        FillProviderList();
        for (int i = 1; i < gProviderNames.size() && !gProviderNames[i].isEmpty(); ++i)
            cbOleDbProvider->AddItem(Variant(int32_t(i)), gProviderNames[i]);
    } catch (const AppError& e) {
        MsgBox(e.Description());
    }
}

void f_DbConnect::EnableConnectionFields() {
    const bool server = IsSqlProvider(cbOleDbProvider->Text());
    for (QLineEdit* box :
         {txtSqlServerName, txtSqlDatabaseName, txtSqlServerUser, txtSqlServerUserPassword})
        setFieldEnabled(box, server);
    setFieldEnabled(txtDatabasePath, !server);
    setFieldEnabled(txtLogPath, !server);
    BtnSetDatabasePath->setEnabled(!server);
    BtnSetLogPath->setEnabled(!server);
}

bool f_DbConnect::IsSqlConnectionChanged() const {
    for (const QLineEdit* box :
         {txtSqlServerName, txtSqlDatabaseName, txtSqlServerUser, txtSqlServerUserPassword})
        if (IsMarked(box))
            return true;
    return IsMarked(cbOleDbProvider) && IsSqlProvider(cbOleDbProvider->Text());
}

void f_DbConnect::browseFile(QLineEdit* target) {
    SetWindowTopmost(this, false);
    try {
        CommonDialog& dialog = F_ACTIVEX::instance().CmnDLG;
        dialog.CancelError = true;
        dialog.Flags = cdlOFNHideReadOnly;
        dialog.Filter = QStringLiteral("All Files (*.*)|*.*|") +
                        QStringLiteral("Access Database Files (*.mdb)|*.mdb|") +
                        QStringLiteral("SQLite Database Files (*.db *.sqlite)|*.db;*.sqlite|");
        // The program's databases are SQLite files.
        dialog.FilterIndex = 3;
        dialog.ShowOpen(this);
        target->setText(dialog.FileName);
        mark(target);
    } catch (const AppError& e) {
        if (e.Number() != cdlCancel)
            MsgBox(e.Description());
    }
    SetWindowTopmost(this, true);
}

void f_DbConnect::okClicked() {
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
    bool saved = false;
    // A field whose value failed its test keeps the dialog open.
    bool refused = false;
    const QString provider = cbOleDbProvider->Text();

    if (TestSqlConnection(provider, txtSqlServerName->text(), txtSqlDatabaseName->text(),
                          txtSqlServerUser->text(), txtSqlServerUserPassword->text())) {
        struct Field {
            QLineEdit* box;
            bool (*store)(const QString&);
            QString* global;
        };
        const Field fields[] = {
            {txtSqlServerName, RegSetServerName, &gSqlServerName},
            {txtSqlDatabaseName, RegSetSqlDbName, &gSqlDatabaseName},
            {txtSqlServerUser, RegSetSqlUserName, &gSqlUserName},
            {txtSqlServerUserPassword, RegSetSqlParam, &gSqlUserPwd},
        };
        for (const Field& f : fields) {
            if (!IsMarked(f.box))
                continue;
            f.store(f.box->text());
            *f.global = f.box->text();
            f.box->setProperty(kTag, QString());
            saved = true;
        }
    }

    if (IsMarked(cbOleDbProvider)) {
        if (TestProviderConnection(provider)) {
            RegSetOleDbProvider(provider);
            cbOleDbProvider->setProperty(kTag, QString());
            saved = true;
        } else {
            MsgBox(QStringLiteral("The provider \"") + provider +
                       QStringLiteral("\" failed its connection test and was not saved."),
                   vbExclamation);
            refused = true;
        }
    }

    if (IsMarked(txtDatabasePath)) {
        if (ApplyDatabasePath() || m_closed) {
            if (!m_closed)
                txtDatabasePath->setProperty(kTag, QString());
            saved = true;
        } else {
            MsgBox(QStringLiteral("The database \"") + txtDatabasePath->text() +
                       QStringLiteral("\" opens with none of the providers; its location was "
                                      "not saved."),
                   vbExclamation);
            refused = true;
        }
    }

    if (!m_closed && IsMarked(txtLogPath)) {
        if (ApplyLogPath()) {
            txtLogPath->setProperty(kTag, QString());
            saved = true;
        } else {
            refused = true;
        }
    }

    QApplication::restoreOverrideCursor();
    if (m_closed)
        return saved;
    return saved && !refused;
}

bool f_DbConnect::ApplyDatabasePath() {
    const QString path = txtDatabasePath->text();
    if (TestDatabase(path, cbOleDbProvider->Text())) {
        RegSetDbLocation(path);
        gDbPath = path;
        if (!m_host->MainWindowVisible()) {
            MsgBox(QStringLiteral("Connection saved Please Restart The Application"));
            closeDialog();
            return false;
        }
        m_host->ClearLinkList();
    } else {
        const QString found = FindWorkingProvider(path);
        if (found.isEmpty())
            return false;
        RegSetOleDbProvider(found);
        RegSetDbLocation(path);
        gDbPath = path;
        MsgBox(QStringLiteral("Connection Testing Subroutine Success"));
        if (!m_host->MainWindowVisible()) {
            MsgBox(QStringLiteral("Restart The Application"));
            closeDialog();
            m_host->EndProgram();
            return false;
        }
        m_host->ClearLinkList();
    }
    m_host->ReloadFolderTree();
    return true;
}

bool f_DbConnect::ApplyLogPath() {
    const QString path = txtLogPath->text();
    if (!TestDatabase(path, cbOleDbProvider->Text())) {
        MsgBox(QStringLiteral("The log database \"") + path +
                   QStringLiteral("\" could not be opened; its location was not saved."),
               vbExclamation);
        return false;
    }
    return SetLogLocation(path);
}
