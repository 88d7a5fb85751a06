#include "QtSysTray.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace {

// The name Qt gives the widget it draws the icon in, where the icon is a
// window of the program embedded in the tray.
bool isIconWidget(const QObject* object) {
    return object->isWidgetType() && object->objectName() == QLatin1String("QSystemTrayIconSys");
}

} // namespace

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
    // A dialog the program waits on (the login) blocks the clicks of every
    // other window of the program, the icon's too, though a click on the icon
    // is how such a dialog, minimised or hidden behind others, comes back.
    qApp->installEventFilter(this);
}

QtSysTray::~QtSysTray() {
    qApp->removeEventFilter(this);
}

void QtSysTray::SetInTray(bool inTray) {
    m_inTray = inTray;
    m_icon.setVisible(inTray);
}

QWindow* QtSysTray::iconWindow() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (isIconWidget(top))
            return top->windowHandle();
    return nullptr;
}

bool QtSysTray::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowBlocked && m_inTray) {
        // The icon's window stands under the dialog, as a window of the
        // dialog's own is not blocked by it.
        QWindow* icon = iconWindow();
        if (icon && watched == icon)
            icon->setTransientParent(QGuiApplication::modalWindow());
    }
    // A right click soon after another one on the icon comes as a double
    // click, which the icon drops: it is one more right click.
    if (event->type() == QEvent::MouseButtonDblClick && isIconWidget(watched) &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
        emit MouseUp(2);
    return SysTray::eventFilter(watched, event);
}
