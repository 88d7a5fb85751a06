/*
 * Keeps the main window and passes pop-up requests to its menu form, doing nothing without an
 * F_MAIN.
 */
#include "PopMenusPort.h"

#include "F_MAIN.h"
#include "F_PopMenus.h"

void PopMenusPort::Init(QWidget* host) {
    m_main = qobject_cast<F_MAIN*>(host);
}

void PopMenusPort::PopupMenu(const QString& menuName, const QPoint& globalPos) {
    if (m_main)
        F_PopMenus::Load(m_main)->PopupMenu(menuName, globalPos);
}
