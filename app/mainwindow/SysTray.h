#pragma once

#include <QIcon>
#include <QObject>
#include <QRect>
#include <QString>

// The notification-area icon of the main window. The desktop's tray host may
// be missing (a bare X server, a test), so the window talks to this interface.
class SysTray : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether the icon is shown in the tray.
    virtual bool InTray() const = 0;
    virtual void SetInTray(bool inTray) = 0;
    virtual QIcon TrayIcon() const = 0;
    virtual void SetTrayIcon(const QIcon& icon) = 0;
    virtual QString TrayTip() const = 0;
    virtual void SetTrayTip(const QString& tip) = 0;
    // Whether the desktop has a tray to show the icon in; without one a
    // hidden window could never be shown again.
    virtual bool TrayHostPresent() const { return true; }
    // Where the icon stands on the screen; empty when the host does not say.
    virtual QRect IconGeometry() const { return {}; }

signals:
    // Mouse-button codes: 1 left, 2 right. A right click raises MouseUp (the
    // window's menu road); a left click or double click raises MouseDblClick
    // (the window's show road).
    void MouseUp(int button);
    void MouseDblClick(int button);
};
