#pragma once

#include "SubsystemPorts.h"

#include <QPointer>

class ctlMenuSkin;

// The main window's menu skin: the skin control, made on the host form when
// the form hands itself over; the form owns it.
class MenuSkinPort : public IctlMenuSkin {
public:
    void Init(QWidget* host) override;
    void SetBitmap(QAction* item, const QPixmap& picture) override;
    void SetFont(const QFont& font) override;

private:
    QPointer<ctlMenuSkin> m_skin;
};
