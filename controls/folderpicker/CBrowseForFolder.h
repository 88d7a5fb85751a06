#pragma once

#include "FolderBrowseDialog.h"
#include "ShellItem.h"
#include "controls/shellpath/KnownFolders.h"

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTreeView>

#include <cstdint>
#include <memory>
#include <optional>

// The folder-browse engine: keeps the dialog's settings in public fields,
// opens the folder dialog modally, gives it its caption, initial folder,
// position and tree look, and describes the current and the chosen item.
class CBrowseForFolder : public QObject {
    Q_OBJECT
public:
    enum StartUp : int { Manual = 0, CenterOwner = 1, CenterScreen = 2, WindowsDefault = 3 };
    enum QBorderStyleConstants : int { QNone = 0, QFixedSingle = 1 };

    // The dialog is modal to this window; start-up position 1 centres on it.
    QPointer<QWidget> hWndOwner;
    bool ReturnOnlyFSDirs = false;
    bool ReturnOnlyComputers = false;
    bool ReturnOnlyPrinters = false;
    bool IncludeFiles = false;
    bool DontGoBelowDomain = false;
    bool ShowCurrentPath = true;
    bool ShowEditBox = true;
    bool ValidatePath = true;
    bool UseExtendedUI = false;
    int RootFolder = shellpath::QDesktop;
    QString Caption;
    QString Prompt;
    int StartUpPosition = WindowsDefault;
    int TopDialogPos = 0;
    int LeftDialogPos = 0;
    uint32_t ForeColor = 0x80000008;
    bool SingleSel = false;
    bool HotTracking = false;
    bool HasButtons = true;
    bool HasLines = true;
    bool LinesAtRoot = true;
    bool HideSelection = false;
    bool FullRowSelect = false;
    bool ToolTips = true;
    int BorderStyle = QFixedSingle;
    std::optional<QFont> Font;

    explicit CBrowseForFolder(QObject* parent = nullptr);
    ~CBrowseForFolder() override;

    // Shows the library's about box modally.
    void About();
    // The open dialog; null while none is open.
    QWidget* hWnd() const;
    // The dialog's tree while one is open and its tree was found.
    QTreeView* treeHandle() const { return m_tree; }
    const QString& InitialFolder() const { return m_initialFolder; }
    void setInitialFolder(const QString& folder) { m_initialFolder = folder.trimmed(); }
    const QString& RootFolderPath() const { return m_rootFolderPath; }
    void setRootFolderPath(const QString& path) { m_rootFolderPath = path.trimmed(); }
    // The same item at every read: empty until the first chosen item,
    // refilled by every OK, unchanged by Cancel.
    std::shared_ptr<ShellItem> SelectedItem() const { return m_selected; }
    // The item the open dialog refills at each selection; null when none is
    // open.
    std::shared_ptr<ShellItem> CurrentItem() const { return m_current; }

    // Opens the dialog and waits; true when the user chose an item with OK.
    bool Browse();
    // Opens the dialog without waiting and without a modal state; it stays
    // open until EndBrowse. Initialized and SelectionChanged arrive as for
    // Browse; SelectedItem is not touched. Nothing while a dialog is open.
    void BrowseModeless();
    // Presses Cancel on the dialog BrowseModeless opened and lets it go.
    void EndBrowse();
    QString GetSpecialFolderPath(int folder) const;
    // While a dialog is open: selects the path's item and focuses the dialog.
    void SetCurrentPath(const QString& sPath);
    // While a dialog is open: the text under the prompt (when it has one).
    void SetStatusText(const QString& sText);

    // The dialog flags the fields stand for.
    uint32_t BuildBrowseFlags() const;
    // The tree's top the fields stand for: the null list roots at the desktop.
    shellpath::ItemIdList BrowseRoot() const;

    // Called by the dialog's callback only.
    void OnDialogInitialized(FolderBrowseDialog* dialog);
    void OnSelectionChanged(const shellpath::ItemIdList& pidl, bool& OKEnabled);
    void OnValidationFailed(const QString& text, bool& KeepOpen);

signals:
    // The dialog is placed and styled and about to be shown.
    void Initialized();
    // CurrentItem was just refilled; a handler may clear *OKEnabled.
    void SelectionChanged(ShellItem* CurrentItem, bool* OKEnabled);
    // A typed path names nothing; a handler may clear *KeepOpen to close.
    void ValidationFailed(const QString& Path, bool* KeepOpen);

private:
    BrowseInfo MakeBrowseInfo();
    void PositionDialog();

    QString m_initialFolder;
    QString m_rootFolderPath;
    std::shared_ptr<ShellItem> m_selected = std::make_shared<ShellItem>();
    std::shared_ptr<ShellItem> m_current;
    QPointer<FolderBrowseDialog> m_dialog;
    QPointer<QTreeView> m_tree;
};

// The folder dialog's callback: turns its notifications into the engine's
// calls and answers the dialog. A failure inside a handler stays here.
int BrowseCallbackProc(FolderBrowseDialog& dialog, int message, const BrowseValue& value,
                       CBrowseForFolder* engine);
