/*
 * Sets a widget's geometry, in its parent's coordinates, from twips.
 */
#include "ReportHelpers.h"

#include "platform/ui/Twips.h"

#include <QWidget>

void PlaceTwips(QWidget* control, int left, int top, int width, int height) {
    control->setGeometry(ui::RectFromTwips(left, top, width, height));
}
