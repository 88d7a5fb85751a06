/*
 * Measures texts through size hints, font metrics and the style, and shifts the boundary between a
 * caption and its box so that a cut text gets more room. FitCaption gives the caption pixels at
 * the box's expense; FitBoxToText widens the box and pushes the caption aside. Both work on copies
 * of the geometry, in the parent's coordinates, and keep nothing between calls. QRect's right()
 * and bottom() are the last pixel inside, hence the ones added and subtracted at shared edges.
 */
#include "CaptionFit.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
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
        // Only the edge facing the caption moves: when the caption ends at 79, a box on its right
        // starts at 80 or later.
        QRect given = box->geometry();
        if (given.x() < place.x())
            given.setRight(std::min(given.right(), place.left() - 1));
        else
            given.setLeft(std::max(given.left(), place.right() + 1));
        box->setGeometry(given);
    }
    // Extra height goes downward if the parent has room for all of it, otherwise upward, stopping
    // at the parent's top.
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

int BoxWidthForText(const QLineEdit* box) {
    QStyleOptionFrame option;
    option.initFrom(box);
    option.lineWidth =
        box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    // The line edit keeps 2 pixels on each side of its text, and one for
    // the cursor after the last letter.
    constexpr int kOwnMargins = 2 * 2 + 1;
    const QMargins margins = box->textMargins();
    const int text = box->fontMetrics().horizontalAdvance(box->text()) + kOwnMargins +
                     margins.left() + margins.right();
    return box->style()
        ->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(text, box->height()), box)
        .width();
}

void FitBoxToText(QLineEdit* box, QWidget* caption) {
    const int lack = BoxWidthForText(box) - box->width();
    const QWidget* parent = box->parentWidget();
    // The two rectangles are compared directly, so both widgets must have the same parent.
    if (lack <= 0 || !caption || !parent || caption->parentWidget() != parent)
        return;
    QRect place = box->geometry();
    QRect label = caption->geometry();
    const bool captionLeft = label.x() < place.x();
    // How far the caption may move: to the next control of its row, or the edge.
    int room = captionLeft ? label.left() : parent->width() - 1 - label.right();
    for (const QObject* child : parent->children()) {
        const auto* other = qobject_cast<const QWidget*>(child);
        // isVisibleTo also counts children of a parent not yet shown, so neighbours are respected
        // before the window opens.
        if (!other || other == box || other == caption || !other->isVisibleTo(parent) ||
            other->isWindow())
            continue;
        const QRect at = other->geometry();
        if (at.bottom() < label.top() || at.top() > label.bottom())
            continue;
        if (captionLeft && at.right() < label.left())
            room = std::min(room, label.left() - at.right() - 1);
        else if (!captionLeft && at.left() > label.right())
            room = std::min(room, at.left() - label.right() - 1);
    }
    const int slack = std::max(0, label.width() - caption->sizeHint().width());
    // The caption's spare width is used before it moves. With the caption at 40 to 99 needing 50
    // pixels, the box from 100, a lack of 30 and room of 15, slack is 10, grow 25 and move 15: the
    // box starts at 75 and the caption spans 25 to 74, still 50 wide.
    const int grow = std::min(lack, slack + std::max(0, room));
    const int move = std::max(0, grow - slack);
    if (captionLeft) {
        place.setLeft(place.left() - grow);
        label.setLeft(label.left() - move);
        label.setRight(std::min(label.right(), place.left() - 1));
    } else {
        place.setRight(place.right() + grow);
        label.setRight(label.right() + move);
        label.setLeft(std::max(label.left(), place.right() + 1));
    }
    box->setGeometry(place);
    caption->setGeometry(label);
}
