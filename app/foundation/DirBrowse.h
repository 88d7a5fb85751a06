#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QWidget;

// The item a folder browse hands back. Name is the folder's path.
class DirBrowseItem {
public:
    const QString& Name() const { return m_name; }
    void fill(const QString& name) { m_name = name; }

private:
    QString m_name;
};

// Folder-browse object on the shared controls form. It keeps the interface
// every caller of the folder picker uses (set Caption, Prompt,
// InitialFolder, StartUpPosition; call Browse; read SelectedItem()->Name())
// over the folder controls' browse engine.
class DirBrowse : public QObject {
    Q_OBJECT
public:
    // Start-up positions: manual, centred on the owner, centred on the
    // screen, where the system puts it.
    enum StartUp : int { Manual = 0, CenterOwner = 1, CenterScreen = 2, WindowsDefault = 3 };

    explicit DirBrowse(QObject* parent = nullptr);

    const QString& Caption() const { return m_caption; }
    void setCaption(const QString& caption) { m_caption = caption; }
    const QString& Prompt() const { return m_prompt; }
    void setPrompt(const QString& prompt) { m_prompt = prompt; }
    // Stored without leading and trailing blanks.
    const QString& InitialFolder() const { return m_initialFolder; }
    void setInitialFolder(const QString& folder) { m_initialFolder = folder.trimmed(); }
    const QString& RootFolderPath() const { return m_rootFolderPath; }
    void setRootFolderPath(const QString& path) { m_rootFolderPath = path.trimmed(); }
    int StartUpPosition() const { return m_startUpPosition; }
    void setStartUpPosition(int position) { m_startUpPosition = position; }
    int LeftDialogPos() const { return m_left; }
    void setLeftDialogPos(int left) { m_left = left; }
    int TopDialogPos() const { return m_top; }
    void setTopDialogPos(int top) { m_top = top; }
    // The window the dialog is modal to (and centred on, for position 1).
    QWidget* hWndOwner() const { return m_owner; }
    void setHWndOwner(QWidget* owner) { m_owner = owner; }
    // The open dialog while Browse runs; null otherwise.
    QWidget* hWnd() const { return m_dialog; }

    // Opens the dialog and waits; true when the user chose a folder with OK.
    bool Browse();
    // The same item on every read: empty until the first confirmed Browse,
    // refilled by each confirmed one, unchanged by a cancelled one.
    std::shared_ptr<DirBrowseItem> SelectedItem() const { return m_selected; }

signals:
    // The dialog is placed and about to show; hWnd() is the dialog.
    void Initialized();

private:
    QString m_caption;
    QString m_prompt;
    QString m_initialFolder;
    QString m_rootFolderPath;
    int m_startUpPosition = WindowsDefault;
    int m_left = 0;
    int m_top = 0;
    QWidget* m_owner = nullptr;
    QWidget* m_dialog = nullptr;
    std::shared_ptr<DirBrowseItem> m_selected = std::make_shared<DirBrowseItem>();
};
