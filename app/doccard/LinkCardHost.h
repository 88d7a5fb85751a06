#pragma once

#include <memory>

class cDocLog;
class TreeCtl;

// What the document card needs of the main window, which owns the folder
// tree the card copies, the automatic card raise and the opening log.
class ILinkCardHost {
public:
    virtual ~ILinkCardHost() = default;
    // The main folder tree; null when there is none.
    virtual TreeCtl* MainFolderTree() = 0;
    virtual bool IsAutoRiseLinkCard() const = 0;
    // Keeps the setting and shows it on the tray command; the card stores it.
    virtual void SetAutoRiseLinkCard(bool raise) = 0;
    // The main window's opening log; null when there is none.
    virtual cDocLog* DocLog() = 0;
};

// Registers the card of both text directions in the card factory, serving
// the given host; null withdraws both.
void RegisterLinkCardForms(std::shared_ptr<ILinkCardHost> host);
// The host the cards serve; null before registration.
ILinkCardHost* LinkCardHost();
