#pragma once

#include "IOptionsApplyHost.h"

class QWidget;
class TreeCtl;

// What the options dialog needs of the main window.
class IOptionsHost : public IOptionsApplyHost {
public:
    virtual ~IOptionsHost() = default;
    // The window the left-to-right dialog belongs to (which keeps it out of
    // the taskbar); null for none.
    virtual QWidget* OwnerWindow() = 0;
    // The main folder tree the folder chooser copies; null when there is none.
    virtual TreeCtl* MainFolderTree() = 0;
};
