#pragma once

#include "SysTray.h"

#include <QSystemTrayIcon>

class QWindow;

// The tray icon of the desktop session.
class QtSysTray : public SysTray {
    Q_OBJECT
public:
    explicit QtSysTray(QObject* parent = nullptr);
    ~QtSysTray() override;

    bool InTray() const override { return m_inTray; }
    void SetInTray(bool inTray) override;
    QIcon TrayIcon() const override { return m_icon.icon(); }
    void SetTrayIcon(const QIcon& icon) override { m_icon.setIcon(icon); }
    QString TrayTip() const override { return m_icon.toolTip(); }
    void SetTrayTip(const QString& tip) override { m_icon.setToolTip(tip); }
    bool TrayHostPresent() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }
    QRect IconGeometry() const override { return m_icon.geometry(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window the icon is drawn in, where the icon is a window of the
    // program embedded in the tray; none where the tray talks over the bus.
    static QWindow* iconWindow();

    QSystemTrayIcon m_icon;
    bool m_inTray = false;
};
