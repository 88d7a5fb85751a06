#pragma once

#include "platform/filemanager/ShellMenu.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <memory>

// What a click of the file managers' items reaches in the main window.
class IShellMenuHost {
public:
    virtual ~IShellMenuHost() = default;
    // Takes the document for its card, shown once the user is free for it;
    // never waits for the user. False: not taken, and the user is told why.
    virtual bool TakeDocPathInput(const QString& path, bool StandAloneCard, int16_t ActSource) = 0;
    // Tells the user that these paths were not taken, and why.
    virtual void TellNotTaken(const QStringList& paths, const QString& why) = 0;
    virtual void ShowSearchWindow() = 0;
    virtual WId MainWindowHandle() = 0;
};

// Which of the three items a menu shows (positions 1, 2, 3).
struct ShellMenuVisibility {
    bool card = false;
    bool search = false;
    bool list = false;
    bool operator==(const ShellMenuVisibility&) const = default;
};

// The program's items in the file managers' context menus: "Tallybook Card",
// "Tallybook Search" and "Tallybook List To Excell". The file managers decide
// what to offer before their menu opens, so the items are declared the way
// the popup table shows them (the card on files and folders, the other two
// on folders); a click is checked against that table again before it acts.
class cShellMenu : public QObject {
    Q_OBJECT
public:
    explicit cShellMenu(IShellMenuHost& host, QObject* parent = nullptr);
    ~cShellMenu() override;

    int16_t ContextMenuOn = 0;

    // Raises error 429 when the items cannot be put into the menus.
    void AddTallybookMenos();
    void RemoveTallybookMenos();
    void HideTallybookMenuItem(int ItemId);
    void ShowTallybookMenuItem(int ItemId);
    bool ShellIsDirectoryTarget(const QString& Name, const QString& Targets);

    // The popup table: whether the target has a path, its name, and whether
    // it is (or a shortcut leads to) a folder.
    static ShellMenuVisibility PopupTable(bool hasTarget, const QString& Name, bool isDirectory);
    // The second name that counts as the computer itself.
    static QString ComputerNameHebrew();

    // The sender the items run, found by the program's one rule.
    static QString SenderPath();

    // The object of the items while they are present.
    filemanager::ShellMenu* ContextMenu() const { return m_contextMenu.get(); }

private:
    void ContextMenu_BeforePopup(const QString& Name, const QString& Targets);
    // Whether the click was taken; what it opens comes after the answer.
    bool ContextMenu_Click(filemanager::ShellMenuItem* Item, const QString& Name,
                           const QString& Directory, const QString& Targets);
    void ContextMenu_NotOffered(filemanager::ShellMenuItem* Item, const QStringList& Targets);
    // A shortcut's target, else the path itself.
    static QString targetOf(const QString& Targets);

    IShellMenuHost& m_host;
    std::unique_ptr<filemanager::ShellMenu> m_contextMenu;
};
