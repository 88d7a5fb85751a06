#pragma once

#include "DatabaseSession.h"

#include <QDialog>

#include <memory>
#include <vector>

class ComboCtl;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// What the connection dialog needs of the main window.
class DbConnectHost {
public:
    virtual ~DbConnectHost() = default;
    // False on the start-up road, before the main window is shown.
    virtual bool MainWindowVisible() const = 0;
    virtual void ClearLinkList() = 0;
    // Clears the folder tree and loads it again from the database.
    virtual void ReloadFolderTree() = 0;
    virtual void EndProgram() = 0;
    // The "RestrExplorer" setting as the main window read it.
    virtual bool RestrictExplorer() const = 0;
};

// The host of the start-up road: no main window yet; ending the program asks
// the application to quit.
std::unique_ptr<DbConnectHost> makeStartupDbConnectHost();

// The connection settings dialog: provider, server settings and database
// file; it tests them and stores what passed.
class f_DbConnect : public QDialog {
    Q_OBJECT
public:
    // Loads the dialog and runs it modally; it is gone when this returns.
    static void ShowModal(std::unique_ptr<DbConnectHost> host = makeStartupDbConnectHost(),
                          QWidget* parent = nullptr);
    // Loads the dialog (made on the heap: closing it deletes it).
    explicit f_DbConnect(std::unique_ptr<DbConnectHost> host = makeStartupDbConnectHost(),
                         QWidget* parent = nullptr);

    QFrame* picOptions;
    QGroupBox* Frame3;
    QLabel* PROVIDER_lbl;
    ComboCtl* cbOleDbProvider;
    QGroupBox* Frame8;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLineEdit* txtSqlServerName;
    QLineEdit* txtSqlDatabaseName;
    QLineEdit* txtSqlServerUser;
    QLineEdit* txtSqlServerUserPassword;
    QGroupBox* Frame1;
    QLineEdit* txtDatabasePath;
    QPushButton* BtnSetDatabasePath;
    QGroupBox* Frame2;
    QLineEdit* txtLogPath;
    QPushButton* BtnSetLogPath;
    QPushButton* cmdOK;

    // True when the control carries the "changed" mark.
    static bool IsMarked(const QWidget* control);
    // True when a server field is marked, or the provider is marked and is a
    // server provider.
    bool IsSqlConnectionChanged() const;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void Load();
    void LoadProvidersCombo();
    void EnableConnectionFields();
    bool SaveConnectionSettings();
    // Tests the changed settings and stores what passed; false while the
    // dialog stays open or once it has closed itself.
    bool saveTestedSettings();
    struct SettingsCheck;
    struct SettingStore;
    // The steps of saveTestedSettings; each false stops the saving.
    bool testNewDatabaseFile(SettingsCheck& check);
    void testServerSettings(SettingsCheck& check);
    bool collectStores(const SettingsCheck& check, std::vector<SettingStore>& stores);
    bool storeInOrder(const std::vector<SettingStore>& stores);
    bool finishSaving(const SettingsCheck& check);
    void browseFile(QLineEdit* target);
    void okClicked();
    void mark(QWidget* control);
    void closeDialog();

    std::unique_ptr<DbConnectHost> m_host;
    // The database the stored settings name once the stores ran; the session
    // moves there after them.
    DatabaseSession::Place m_next;
    bool m_loading = false;
    // Set once the dialog has been closed by a save on the start-up road.
    bool m_closed = false;
};
