#pragma once

#include "SubsystemPorts.h"

#include <QPointer>

class F_MAIN;

// The main window's road to its context menus: the pop-up menu form of the
// window, loaded the first time a menu pops up.
class PopMenusPort : public IF_PopMenus {
public:
    void Init(QWidget* host) override;
    void PopupMenu(const QString& menuName, const QPoint& globalPos) override;

private:
    QPointer<F_MAIN> m_main;
};
