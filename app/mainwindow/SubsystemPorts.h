#pragma once

#include "platform/core/Variant.h"

#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <cstdint>

class QAction;
class QFont;

// Call sites of the main window into subsystems that are built later. Each
// interface is named after the class it stands for; the pending versions do
// nothing, so the program runs without those subsystems.

// Custom fields of the document card: preloaded behind the splash window.
class ICustomFieldPreload {
public:
    virtual ~ICustomFieldPreload() = default;
    virtual void PreloadCustomFieldDefs() = 0;
};

// The program's items in the file manager's context menu.
class IcShellMenu {
public:
    virtual ~IcShellMenu() = default;
    // The main window hands itself over when it makes the object.
    virtual void Init(QWidget* host) { (void)host; }
    virtual void AddTallybookMenos() = 0;
    virtual void RemoveTallybookMenos() = 0;
};

// The receiver of the web browser's button.
class IIeButtonReceiver {
public:
    virtual ~IIeButtonReceiver() = default;
    // The window's handle in the program's chain of procedures.
    virtual void HookIeButtonMessages(int32_t hWnd) = 0;
    virtual void UnhookIeButtonMessages(int32_t hWnd) = 0;
};

// The menu skin that draws the menus with icons.
class IctlMenuSkin {
public:
    virtual ~IctlMenuSkin() = default;
    // The skin goes onto its host form once the form's menus exist.
    virtual void Init(QWidget* host) { (void)host; }
    virtual void SetBitmap(QAction* item, const QPixmap& picture) = 0;
    virtual void SetFont(const QFont& font) = 0;
};

// The search window twins: F_LinkFindR (left-to-right) and F_LinkFindH
// (right-to-left), shown modeless.
class IF_LinkFind {
public:
    virtual ~IF_LinkFind() = default;
    // 2 shows F_LinkFindR, 1 F_LinkFindH.
    virtual void Show(uint8_t direction) = 0;
};

// The pop-up menu form F_PopMenus: its menus pop up at a point of the screen.
class IF_PopMenus {
public:
    virtual ~IF_PopMenus() = default;
    // The main window hands itself over once its menus exist.
    virtual void Init(QWidget* host) { (void)host; }
    // menuName: "PopMenu_LinkSpace", "PopMenu_SinglLink", "PopMenu_MultiLinks".
    virtual void PopupMenu(const QString& menuName, const QPoint& globalPos) = 0;
};
