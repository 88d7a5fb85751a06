/*
 * Finds captions in a window that do not fit their widgets or, for labels, lie under a sibling.
 * Three passes over the window's descendants, at any depth, compare the room each label, checkable
 * button and tab needs with the room it has. Hidden widgets are skipped, so the window must be
 * shown and laid out before the call.
 */
#include "CutCaptions.h"

#include <QAbstractButton>
#include <QLabel>
#include <QStyle>
#include <QTabBar>

namespace {

// Qt marks shortcut keys with ampersands it does not draw; left in, they would widen the measured
// text.
QString plain(QString text) {
    return text.remove(QLatin1Char('&'));
}

// Where the label's text stands inside it.
QRect textRect(const QLabel* label) {
    const QFontMetrics metrics = label->fontMetrics();
    const QRect inside = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                        -label->margin(), -label->margin());
    const QSize text = metrics.size(Qt::TextSingleLine, plain(label->text()));
    // The result may stick out of the label: right-aligned text 120 wide in a space of 100 starts
    // 20 to its left.
    return QStyle::alignedRect(label->layoutDirection(), label->alignment(), text, inside);
}

// A sibling drawn over part of the rectangle (in the parent's pixels).
bool covered(const QWidget* w, const QRect& area) {
    const QWidget* parent = w->parentWidget();
    if (!parent)
        return false;
    const auto siblings = parent->children();
    // Children are kept in stacking order, so only those after the widget can be drawn over it.
    for (qsizetype i = siblings.indexOf(w) + 1; i < siblings.size(); ++i) {
        const auto* other = qobject_cast<const QWidget*>(siblings[i]);
        if (other && other->isVisible() && !other->isWindow() && other->geometry().intersects(area))
            return true;
    }
    return false;
}

} // namespace

QStringList CutCaptions(const QWidget* window) {
    QStringList cut;
    const auto note = [&](const QWidget* w, const QString& text) {
        cut << w->objectName() + QStringLiteral(": ") + plain(text);
    };
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        // Wrapped and rich text are passed over, since the text is measured as one plain line.
        if (!label->isVisible() || label->text().isEmpty() || label->wordWrap() ||
            label->textFormat() == Qt::RichText)
            continue;
        const QRect text = textRect(label);
        // The text's place is in the label's own pixels, while siblings' geometry is in the
        // parent's, hence the shift by the label's position.
        if (!label->contentsRect().contains(text) || covered(label, text.translated(label->pos())))
            note(label, label->text());
    }
    for (const QAbstractButton* box : window->findChildren<QAbstractButton*>()) {
        if (!box->isVisible() || box->text().isEmpty() || !box->isCheckable())
            continue;
        const QSize need = box->sizeHint();
        if (need.width() > box->width() || need.height() > box->height())
            note(box, box->text());
    }
    for (const QTabBar* tabs : window->findChildren<QTabBar*>()) {
        if (!tabs->isVisible())
            continue;
        for (int i = 0; i < tabs->count(); ++i)
            if (!tabs->rect().contains(tabs->tabRect(i)))
                note(tabs, tabs->tabText(i));
    }
    return cut;
}
