#pragma once

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class ComboCtl;
class IOptionsHost;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TreeCtl;
class cFoldTree;
struct OptionControl;

// The options dialog: the settings on six pages, marked as the user changes
// them; OK and Apply run the apply sequence. One class for both twins:
// F_Options_E reads left to right in English, F_Options_H right to left in
// Hebrew. One modeless instance of each.
class F_Options : public QDialog {
    Q_OBJECT
public:
    // The twin of a text direction (2 left to right, 1 right to left),
    // loading it when it is not loaded; null for another direction.
    static F_Options* Load(uint8_t direction, IOptionsHost* host);
    // The loaded twin of a direction, or null.
    static F_Options* Loaded(uint8_t direction);
    // The form's name for a direction: "F_Options_H" for 1, else "F_Options_E".
    static QString FormName(uint8_t direction);

    F_Options(uint8_t direction, IOptionsHost* host);
    ~F_Options() override;

    bool RightToLeft() const { return m_rightToLeft; }
    IOptionsHost* Host() const { return m_host; }
    // True from the start of the loading until the settings are in the
    // controls; no change is marked meanwhile.
    bool IsLoading() const { return m_loading; }

    // The change mark: the control's "Tag" holds "changed". Only the apply
    // sequence clears it.
    static bool IsMarked(const QObject* control);
    static void Mark(QObject* control);
    static void ClearMark(QObject* control);
    // The folder label's tag: the chosen FOLDER_ID as decimal text, or empty.
    QString FolderTag() const;
    void SetFolderTag(const QString& tag);
    // A control of the table by name.
    QWidget* Control(const QString& name) const;

    // The apply sequence and its parts (F_Options_apply.cpp).
    bool ApplyOptions();
    bool IsSqlConnectionChanged();
    void ApplyLogPath();
    bool ReloadMainWindowData();

    // Loading and its parts, in the order the loading runs them.
    void Form_Load();
    void LoadProvidersCombo();
    void LoadLanguagesCombo();
    void ApplyPermitRestrictions();
    void EnableConnectionFields();
    void LoadPdfPrintersCombo();
    void tvFoldChose_DefineTree();
    void tvFoldChose_LoadTree();

    // Event handlers.
    void cmdOK_Click();
    void cmdApply_Click();
    void cmdCancel_Click();
    void cbOleDbProvider_IdChanged();
    void LANGUAGE_cbo_Validate();
    void BtnSetDatabasePath_Click();
    void BtnSetLogPath_Click();
    void Btn_SetScanStoragePath_Click();
    void Btn_SetOutlkStoragePath_Click();
    void cmdShowTree_Click();
    void DropFolderChooser();
    void LiftFolderChooser();
    void tvFoldChose_NodeClick(const QString& nodeKey);

    QTabWidget* tbsOptions = nullptr;
    std::array<QWidget*, 6> picOptions{};
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdApply = nullptr;

    // 0 General
    QCheckBox* CheckAutoraise = nullptr;
    QCheckBox* CheckAutoStart = nullptr;
    QCheckBox* CheckWordToolbar = nullptr;
    QCheckBox* CheckOutlookToolbar = nullptr;
    QCheckBox* CheckContextMenu = nullptr;
    QCheckBox* CheckIEToolbarHook = nullptr;
    QCheckBox* CheckBrokenLinks = nullptr;
    QCheckBox* CheckDeleteDocWithLink = nullptr;
    QComboBox* LANGUAGE_cbo = nullptr;
    QLineEdit* OutlookStoragePath = nullptr;
    QPushButton* Btn_SetOutlkStoragePath = nullptr;
    // 1 Database
    ComboCtl* cbOleDbProvider = nullptr;
    QLineEdit* txtSqlServerName = nullptr;
    QLineEdit* txtSqlDatabaseName = nullptr;
    QLineEdit* txtSqlServerUser = nullptr;
    QLineEdit* txtSqlServerUserPassword = nullptr;
    QLineEdit* txtDatabasePath = nullptr;
    QPushButton* BtnSetDatabasePath = nullptr;
    QLineEdit* txtLogPath = nullptr;
    QPushButton* BtnSetLogPath = nullptr;
    // 2 Security
    QCheckBox* CheckLoginOnStart = nullptr;
    QCheckBox* CheckExplorerRestrict = nullptr;
    // 3 Custom Tools
    ComboCtl* cbPdfPrinter = nullptr;
    // 4 Folder Tree
    QLineEdit* txtSlashSeparator1 = nullptr;
    QLineEdit* txtSlashSeparator2 = nullptr;
    QLineEdit* txtSlashSeparator3 = nullptr;
    QLabel* lblSlashOrderExplanation = nullptr;
    QLabel* Lbl_FOLDER_NAME = nullptr;
    QPushButton* cmdShowTree = nullptr;
    TreeCtl* tvFoldChose = nullptr;
    // 5 Scanning
    QLineEdit* ScanStoragePath = nullptr;
    QPushButton* Btn_SetScanStoragePath = nullptr;
    QCheckBox* CheckStopOnEachPage = nullptr;

    // The folder chooser's tree object, made on first use.
    cFoldTree& ObjFoldTree();

    static constexpr const char* kDatabaseWarning =
        "זהירות !!!\nלא להשתמש באופציה ללא ידיעה ברורה של משימה\n"
        "יש להיזהר מרישום נתונים לבסיס נתונים לא נכון";

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void createControls();
    // The apply sequence's groups of steps, in order. The connection steps
    // test what they are given and gather the database to move to; it is
    // taken whole after the file's step, or nothing of it is.
    struct PendingSwitch;
    void applyStorageFolders();
    void applyConnection(PendingSwitch& change);
    void applyChoices();
    // True when the program moved to another database.
    bool applyDatabaseFiles(PendingSwitch& change);
    void ApplyDatabasePath(PendingSwitch& change);
    bool takeSwitch(PendingSwitch& change);
    void applyLanguageAndFolders();
    // The pages and their controls, made from the control table.
    void createPages();
    void createFolderChooser();
    QHBoxLayout* createCommandButtons();
    // The named members found among the made controls, and their clicks.
    void bindControls();
    QWidget* createControl(const OptionControl& row, QWidget* parent);
    void connectMarks(const OptionControl& row, QWidget* control);
    void showSetting(const OptionControl& row);
    // Opens the shared file dialog on the database filter; the chosen path,
    // or empty after a cancel or an error (which it shows).
    QString browseDatabaseFile();
    void browseFolder(QLineEdit* box, const char* caption, const char* prompt);
    void closeDialog();

    uint8_t m_direction;
    bool m_rightToLeft;
    IOptionsHost* m_host;
    bool m_loading = false;
    // The label's tag holds a folder the user chose rather than the setting
    // loaded; one chosen in a database switched from since names nothing,
    // or another folder, in this one.
    bool m_folderChosen = false;
    bool m_folderOfOldDatabase = false;
    std::unique_ptr<cFoldTree> m_foldTree;
    QHash<QString, QWidget*> m_controls;
};
