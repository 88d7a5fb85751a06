#include "ControlLogo.h"

#include <QPainter>

QPixmap FolderControlsLogo() {
    QPixmap logo(32, 32);
    logo.fill(Qt::transparent);
    QPainter p(&logo);
    // An open folder with a tree's three branches on it, in plain colours.
    p.setPen(QColor(0x80, 0x80, 0x00));
    p.setBrush(QColor(0xFF, 0xFF, 0x00));
    p.drawRect(2, 8, 27, 19);
    p.drawRect(2, 5, 10, 3);
    p.setPen(QColor(0x00, 0x00, 0x80));
    p.drawLine(9, 12, 9, 23);
    for (int y : {12, 17, 23})
        p.drawLine(9, y, 15, y);
    p.setBrush(QColor(0x00, 0x80, 0x00));
    for (int y : {12, 17, 23})
        p.drawRect(16, y - 2, 8, 4);
    return logo;
}
