#include "QtSysTray.h"

QtSysTray::QtSysTray(QObject* parent) : SysTray(parent) {
    connect(&m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                switch (reason) {
                case QSystemTrayIcon::Context:
                    emit MouseUp(2);
                    break;
                case QSystemTrayIcon::Trigger:
                case QSystemTrayIcon::DoubleClick:
                    emit MouseDblClick(1);
                    break;
                default:
                    break;
                }
            });
}

void QtSysTray::SetInTray(bool inTray) {
    m_inTray = inTray;
    m_icon.setVisible(inTray);
}
