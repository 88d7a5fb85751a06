#pragma once

#include <QString>

// What applying the options switches at once in the main window. A host
// without a main window (a test of the form alone) switches nothing.
class IOptionsApplyHost {
public:
    virtual ~IOptionsApplyHost() = default;
    // The automatic card raise and the check of its tray item.
    virtual void SetAutoRiseLinkCard(bool on) {}
    // The check of the tray item of the automatic start.
    virtual void SetAutoStartChecked(bool on) {}
    // The word processor's toolbar: attach (or start waiting for one), detach.
    virtual void WordSubclassOn() {}
    virtual void WordSubclassOff() {}
    // The mail program's buttons, put on by the window's next watch tick.
    virtual void SetOutlookToolbarOn(bool on) {}
    // The file managers' items, without storing the choice.
    virtual void SwitchContextMenu(bool on) {}
    // The web browser button's receiver.
    virtual void HookIeButtonMessages() {}
    virtual void UnhookIeButtonMessages() {}
    // Whether feeder runs pause after each page.
    virtual void SetStopMultiScanAfterEachPage(bool on) {}
    // The separator of folder-order level 1 to 3 of the main tree's model.
    virtual void SetFolderOrderSeparator(int level, const QString& separator) {}
    // The opening log's database file, taken at once.
    virtual void SetDocLogLocation(const QString& path) {}
    // The folder tree and the link list cleared and the tree read again.
    virtual void ReloadPanes() {}
    // The current user logged off to General User rights (the user-added
    // roles cleared first); no login is asked for.
    virtual void LogOffUser() {}
};
