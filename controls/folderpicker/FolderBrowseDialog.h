#pragma once

#include "controls/shellpath/ItemIdList.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <variant>

class QLabel;
class QLineEdit;
class QMenu;
class QMimeData;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// Flag bits of the folder dialog, with the shell's numbers.
enum BrowseFlags : uint32_t {
    BIF_RETURNONLYFSDIRS = 0x0001,
    BIF_DONTGOBELOWDOMAIN = 0x0002,
    BIF_STATUSTEXT = 0x0004,
    BIF_RETURNFSANCESTORS = 0x0008,
    BIF_EDITBOX = 0x0010,
    BIF_VALIDATE = 0x0020,
    BIF_NEWDIALOGSTYLE = 0x0040,
    BIF_BROWSEFORCOMPUTER = 0x1000,
    BIF_BROWSEFORPRINTER = 0x2000,
    BIF_BROWSEINCLUDEFILES = 0x4000,
};

// What the dialog tells its callback.
enum BrowseNotification : int {
    BFFM_INITIALIZED = 1,
    BFFM_SELCHANGED = 2,
    BFFM_VALIDATEFAILED = 3,
};

class FolderBrowseDialog;

// The notification's value: the new selection, or the text typed in the
// edit box.
using BrowseValue = std::variant<std::monostate, shellpath::ItemIdList, QString>;
using BrowseCallback =
    std::function<int(FolderBrowseDialog& dialog, int message, const BrowseValue& value)>;

// How a folder dialog opens.
struct BrowseInfo {
    QWidget* hwndOwner = nullptr;
    // Top of the tree; the null list means the desktop.
    shellpath::ItemIdList pidlRoot;
    // Shown above the tree.
    QString lpszTitle;
    uint32_t ulFlags = 0;
    BrowseCallback lpfn;
};

// The folder dialog: a tree of the namespace under a root, with an optional
// status text, edit box and new-folder button. It reports to its callback
// and takes the callback's answers through SetStatusText, EnableOK and
// SetSelection.
class FolderBrowseDialog : public QDialog {
    Q_OBJECT
public:
    explicit FolderBrowseDialog(const BrowseInfo& info);

    void SetStatusText(const QString& text);
    void EnableOK(bool enable);
    // Selects the item, opening the tree down to it; the null list or an
    // item outside the root leaves the selection as it is.
    void SetSelection(const shellpath::ItemIdList& pidl);

    // Sends the first notification and selects the root unless the callback
    // chose an item; run before exec().
    void initialize();

    shellpath::ItemIdList selectedItem() const;
    // What OK chose; nothing after Cancel.
    const std::optional<shellpath::ItemIdList>& result() const { return m_result; }

    QTreeWidget* tree() const { return m_tree; }
    QLineEdit* editBox() const { return m_edit; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLabel* errorLabel() const { return m_error; }
    QPushButton* newFolderButton() const { return m_newFolder; }
    // Why the last new folder or rename failed; empty when it did not.
    QString errorText() const;

    // Makes "New Folder" (numbered when taken) in the selected folder,
    // selects it and opens its name for editing.
    void makeNewFolder();
    // Opens the item's name for editing in place, when it can be renamed.
    void renameItem(QTreeWidgetItem* item);
    // Reads the namespace again: what was opened stays open where it still
    // exists, and the selection stays on its folder or, when that is gone,
    // moves to the nearest folder above it that is left.
    void Refresh();
    // The item's menu: open or close it, a new folder in it, rename, refresh.
    // The caller shows it.
    QMenu* contextMenuFor(QTreeWidgetItem* item);
    // Copies (or, for Qt::MoveAction, moves) the dropped files and folders
    // into the folder of item; false, with the reason in errorText, when
    // the folder takes no files or one of them cannot go there. What went
    // before a failure stays.
    bool dropFiles(QTreeWidgetItem* item, const QMimeData& data, Qt::DropAction action);

    void accept() override;

signals:
    // A new folder, a rename or a drop failed (text), or the last one worked
    // (empty text).
    void ErrorShown(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString folderOf(const QTreeWidgetItem* item) const;
    void refill(QTreeWidgetItem* item);
    QTreeWidgetItem* addItem(QTreeWidgetItem* parent, const shellpath::ItemIdList& pidl);
    void fill(QTreeWidgetItem* item);
    void selectionChanged(QTreeWidgetItem* current);
    void renamed(QTreeWidgetItem* item);
    void applyOwnOkRule(const shellpath::ItemIdList& pidl);
    int notify(int message, const BrowseValue& value);
    void showError(const QString& text);

    BrowseInfo m_info;
    QLabel* m_prompt = nullptr;
    QLabel* m_status = nullptr;
    QTreeWidget* m_tree = nullptr;
    QLineEdit* m_edit = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_newFolder = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    std::optional<shellpath::ItemIdList> m_result;
    bool m_filling = false;
};

// Opens the dialog modally and waits; the chosen item, or nothing.
std::optional<shellpath::ItemIdList> BrowseForFolder(const BrowseInfo& info);
