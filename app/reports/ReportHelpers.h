#pragma once

class QWidget;

// What the report windows share.

// Places a control at a rectangle given in twips.
void PlaceTwips(QWidget* control, int left, int top, int width, int height);
