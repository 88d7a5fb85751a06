#pragma once

#include <QImage>
#include <QSignalBlocker>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <utility>

// Where a widget (a label, a line box) draws `text`: the first and last
// pixel columns in which its picture differs from its picture without text;
// {-1, -1} when they do not differ. Its own text and signals are kept.
template <class W> std::pair<int, int> TextInkColumns(W* widget, const QString& text) {
    const QSignalBlocker quiet(widget);
    const QString own = widget->text();
    widget->setText(text);
    const QImage with = widget->grab().toImage();
    widget->setText(QString());
    const QImage without = widget->grab().toImage();
    widget->setText(own);
    std::pair<int, int> columns{-1, -1};
    for (int x = 0; x < with.width(); ++x)
        for (int y = 0; y < with.height(); ++y)
            if (with.pixel(x, y) != without.pixel(x, y)) {
                if (columns.first < 0)
                    columns.first = x;
                columns.second = x;
                break;
            }
    return columns;
}

// A short text is drawn nearer the widget's right edge than its left one
// (a short one, so that no font fills the widget with it).
template <class W> bool TextDrawnOnTheRight(W* widget, const QString& text) {
    const auto [left, right] = TextInkColumns(widget, text);
    return left >= 0 && widget->width() - 1 - right < left;
}

// Short texts of either reading direction: a label takes its direction from
// its text, so both must keep to the side.
inline const QStringList& ShortTextsOfBothDirections() {
    static const QStringList texts = {QStringLiteral("Ab"), QString::fromUtf8("\u05d0\u05d1")};
    return texts;
}

// The picture of a widget showing `text`; its own text and signals are kept.
template <class W> QImage PictureShowing(W* widget, const QString& text) {
    const QSignalBlocker quiet(widget);
    const QString own = widget->text();
    widget->setText(text);
    const QImage picture = widget->grab().toImage();
    widget->setText(own);
    return picture;
}

// `text` as an isolated left-to-right run.
inline QString IsolatedLeftToRight(const QString& text) {
    return QChar(0x2066) + text + QChar(0x2069);
}
