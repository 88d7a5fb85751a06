#pragma once

#include "SysTray.h"

#include <QSystemTrayIcon>

// The tray icon of the desktop session.
class QtSysTray : public SysTray {
    Q_OBJECT
public:
    explicit QtSysTray(QObject* parent = nullptr);

    bool InTray() const override { return m_inTray; }
    void SetInTray(bool inTray) override;
    QIcon TrayIcon() const override { return m_icon.icon(); }
    void SetTrayIcon(const QIcon& icon) override { m_icon.setIcon(icon); }
    QString TrayTip() const override { return m_icon.toolTip(); }
    void SetTrayTip(const QString& tip) override { m_icon.setToolTip(tip); }
    bool TrayHostPresent() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }
    QRect IconGeometry() const override { return m_icon.geometry(); }

private:
    QSystemTrayIcon m_icon;
    bool m_inTray = false;
};
