/*
 * Paints the check box through a style painter switched to the widget's own layout direction
 * before the style draws anything.
 */
#include "CheckBoxCtl.h"

#include <QStyleOptionButton>
#include <QStylePainter>

CheckBoxCtl::CheckBoxCtl(const QString& text, QWidget* parent) : QCheckBox(text, parent) {}

void CheckBoxCtl::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    painter.setLayoutDirection(layoutDirection());
    QStyleOptionButton option;
    initStyleOption(&option);
    painter.drawControl(QStyle::CE_CheckBox, option);
}
