#pragma once

class QLineEdit;
class QWidget;

// Captions placed from a design made for one language are widened to the
// text of another, measured with their own font.

// How many pixels the caption (a label or a check box) lacks for its text.
int CaptionShortfall(const QWidget* caption);

// Widens the caption toward its box, which gives up as much on its near
// side; taller too when its text is. Without a box, it grows where its
// text ends, within its parent.
void FitCaption(QWidget* caption, QWidget* box = nullptr);

// The width a one-line box needs to show its whole text.
int BoxWidthForText(const QLineEdit* box);

// Widens a one-line box whose text is cut toward its caption: the caption
// first gives up the room its own text leaves on that side, then moves along
// as far as the other controls of its row and its parent's edge allow.
void FitBoxToText(QLineEdit* box, QWidget* caption);
