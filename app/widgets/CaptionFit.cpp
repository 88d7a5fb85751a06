#include "CaptionFit.h"

#include <QWidget>

#include <algorithm>

int CaptionShortfall(const QWidget* caption) {
    return std::max(0, caption->sizeHint().width() - caption->width());
}

void FitCaption(QWidget* caption, QWidget* box) {
    QRect place = caption->geometry();
    const int lack = CaptionShortfall(caption);
    if (lack > 0) {
        // Alone, it grows where its text ends: leftward when read right to left.
        const bool towardLeft = box ? box->x() < place.x() : caption->isRightToLeft();
        const QWidget* parent = caption->parentWidget();
        if (towardLeft)
            place.setLeft(std::max(0, place.left() - lack));
        else
            place.setRight(parent ? std::min(parent->width() - 1, place.right() + lack)
                                  : place.right() + lack);
    }
    // The box never lies over its caption.
    if (box) {
        QRect given = box->geometry();
        if (given.x() < place.x())
            given.setRight(std::min(given.right(), place.left() - 1));
        else
            given.setLeft(std::max(given.left(), place.right() + 1));
        box->setGeometry(given);
    }
    const int high = caption->sizeHint().height() - place.height();
    if (high > 0) {
        const QWidget* parent = caption->parentWidget();
        const bool room = !parent || place.bottom() + high < parent->height();
        if (room)
            place.setBottom(place.bottom() + high);
        else
            place.setTop(std::max(0, place.top() - high));
    }
    caption->setGeometry(place);
}
