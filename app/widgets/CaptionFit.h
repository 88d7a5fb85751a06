#pragma once

class QWidget;

// Captions placed from a design made for one language are widened to the
// text of another, measured with their own font.

// How many pixels the caption (a label or a check box) lacks for its text.
int CaptionShortfall(const QWidget* caption);

// Widens the caption toward its box, which gives up as much on its near
// side; taller too when its text is. Without a box, it grows where its
// text ends, within its parent.
void FitCaption(QWidget* caption, QWidget* box = nullptr);
