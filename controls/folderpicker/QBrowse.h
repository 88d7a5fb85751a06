#pragma once

#include "CBrowseForFolder.h"
#include "ControlMember.h"
#include "ShellItem.h"
#include "controls/shellpath/KnownFolders.h"

#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

class PropertyBag;
class QLabel;

// The folder dialog as a control placed on a form: the form sets the
// dialog's options on it and calls Browse; the control copies them into its
// engine, relays the engine's events and keeps the chosen folder. Its face
// is the library's logo.
class QBrowse : public QWidget {
    Q_OBJECT
public:
    // The forms runtime's start-up positions.
    enum StartUp : int { Manual = 0, CenterOwner = 1, CenterScreen = 2, WindowsDefault = 3 };

    explicit QBrowse(QWidget* parent = nullptr);
    ~QBrowse() override;

    // Members with their identifiers, in the interface's order; events
    // count from 1 in their declared order.
    static const std::vector<ControlMember>& Members();
    static const std::vector<ControlMember>& Events();

    // Not persisted; the dialog's owner is the form the control loaded on.
    QWidget* hWndOwner() const { return m_hWndOwner; }
    void setHWndOwner(QWidget* owner) { m_hWndOwner = owner; }
    bool ReturnOnlyFSDirs() const { return m_returnOnlyFSDirs; }
    void setReturnOnlyFSDirs(bool on) { m_returnOnlyFSDirs = on; }
    bool ReturnOnlyComputers() const { return m_returnOnlyComputers; }
    void setReturnOnlyComputers(bool on) { m_returnOnlyComputers = on; }
    bool ReturnOnlyPrinters() const { return m_returnOnlyPrinters; }
    void setReturnOnlyPrinters(bool on) { m_returnOnlyPrinters = on; }
    bool IncludeFiles() const { return m_includeFiles; }
    void setIncludeFiles(bool on) { m_includeFiles = on; }
    bool DontGoBelowDomain() const { return m_dontGoBelowDomain; }
    void setDontGoBelowDomain(bool on) { m_dontGoBelowDomain = on; }
    bool ShowCurrentPath() const { return m_showCurrentPath; }
    void setShowCurrentPath(bool on) { m_showCurrentPath = on; }
    bool ShowEditBox() const { return m_showEditBox; }
    void setShowEditBox(bool on) { m_showEditBox = on; }
    bool ValidatePath() const { return m_validatePath; }
    void setValidatePath(bool on) { m_validatePath = on; }
    bool UseExtendedUI() const { return m_useExtendedUI; }
    void setUseExtendedUI(bool on) { m_useExtendedUI = on; }
    int RootFolder() const { return m_rootFolder; }
    void setRootFolder(int folder) { m_rootFolder = folder; }
    const QString& Caption() const { return m_caption; }
    void setCaption(const QString& caption) { m_caption = caption; }
    const QString& Prompt() const { return m_prompt; }
    void setPrompt(const QString& prompt) { m_prompt = prompt; }
    int StartUpPosition() const { return m_startUpPosition; }
    void setStartUpPosition(int position) { m_startUpPosition = position; }
    int TopDialogPos() const { return m_topDialogPos; }
    void setTopDialogPos(int top) { m_topDialogPos = top; }
    int LeftDialogPos() const { return m_leftDialogPos; }
    void setLeftDialogPos(int left) { m_leftDialogPos = left; }
    uint32_t ForeColor() const { return m_foreColor; }
    void setForeColor(uint32_t color) { m_foreColor = color; }
    bool SingleSel() const { return m_singleSel; }
    void setSingleSel(bool on) { m_singleSel = on; }
    bool HotTracking() const { return m_hotTracking; }
    void setHotTracking(bool on) { m_hotTracking = on; }
    bool HasButtons() const { return m_hasButtons; }
    void setHasButtons(bool on) { m_hasButtons = on; }
    bool HasLines() const { return m_hasLines; }
    void setHasLines(bool on) { m_hasLines = on; }
    bool LinesAtRoot() const { return m_linesAtRoot; }
    void setLinesAtRoot(bool on) { m_linesAtRoot = on; }
    bool HideSelection() const { return m_hideSelection; }
    void setHideSelection(bool on) { m_hideSelection = on; }
    bool FullRowSelect() const { return m_fullRowSelect; }
    void setFullRowSelect(bool on) { m_fullRowSelect = on; }
    bool ToolTips() const { return m_toolTips; }
    void setToolTips(bool on) { m_toolTips = on; }
    int BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(int style) { m_borderStyle = style; }
    // The tree's font (QWidget's own font() and setFont() stay the face's).
    const QFont& Font() const { return m_font; }
    void SetFont(const QFont& font) { m_font = font; }
    // Stored without leading and trailing blanks.
    const QString& InitialFolder() const { return m_initialFolder; }
    void setInitialFolder(const QString& folder) { m_initialFolder = folder.trimmed(); }
    const QString& RootFolderPath() const { return m_rootFolderPath; }
    void setRootFolderPath(const QString& path) { m_rootFolderPath = path.trimmed(); }

    // The dialog of the running Browse, from its Initialized on; null once
    // it closed, since the dialog is gone then.
    QWidget* hWnd() const { return m_hWnd; }
    // Null until the control loaded in run mode; after a confirmed Browse
    // the engine's own result item.
    std::shared_ptr<ShellItem> SelectedItem() const { return m_selectedItem; }
    // The engine; null until the control loaded in run mode.
    CBrowseForFolder* BrowseObj() const { return m_browseObj.get(); }

    void About();
    // Throws AppError 91 while the control has no engine.
    QString GetSpecialFolderPath(int folder) const;
    // Act only from a handler of this control's events during Browse.
    void SetCurrentPath(const QString& sPath);
    void SetStatusText(const QString& sText);
    // Copies the options into the engine and shows the dialog; true when a
    // folder was chosen with OK, and SelectedItem then describes it.
    bool Browse();

    // A newly placed control: the defaults, the tree font the host's font.
    void InitProperties();
    // Loads saved state. In run mode (userMode) the control gets its engine,
    // an empty SelectedItem and the host form as the dialog's owner first.
    void ReadProperties(const PropertyBag& bag, bool userMode = true);
    // Values equal to their defaults are left out.
    void WriteProperties(PropertyBag& bag) const;

    QLabel* picLogo() const { return m_picLogo; }

signals:
    void Initialized();
    void SelectionChanged(ShellItem* CurrentItem, bool* OKEnabled);
    void ValidationFailed(const QString& Path, bool* KeepOpen);

private:
    CBrowseForFolder& engine() const;
    QFont ambientFont() const;
    // Without a computer or printer option the dialog chooses a folder on
    // disk, and callers take the result as a path.
    bool returnsPaths() const { return !m_returnOnlyComputers && !m_returnOnlyPrinters; }

    QPointer<QWidget> m_hWndOwner;
    bool m_returnOnlyFSDirs = false;
    bool m_returnOnlyComputers = false;
    bool m_returnOnlyPrinters = false;
    bool m_includeFiles = false;
    bool m_dontGoBelowDomain = false;
    bool m_showCurrentPath = true;
    bool m_showEditBox = true;
    bool m_validatePath = true;
    bool m_useExtendedUI = false;
    int m_rootFolder = shellpath::QDesktop;
    QString m_caption;
    QString m_prompt;
    int m_startUpPosition = WindowsDefault;
    int m_topDialogPos = 0;
    int m_leftDialogPos = 0;
    uint32_t m_foreColor = 0x80000008;
    bool m_singleSel = false;
    bool m_hotTracking = false;
    bool m_hasButtons = true;
    bool m_hasLines = true;
    bool m_linesAtRoot = true;
    bool m_hideSelection = false;
    bool m_fullRowSelect = false;
    bool m_toolTips = true;
    int m_borderStyle = CBrowseForFolder::QFixedSingle;
    QFont m_font;
    QString m_initialFolder;
    QString m_rootFolderPath;

    QPointer<QWidget> m_hWnd;
    std::shared_ptr<ShellItem> m_selectedItem;
    std::unique_ptr<CBrowseForFolder> m_browseObj;
    QLabel* m_picLogo;
};
