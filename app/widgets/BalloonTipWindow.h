#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>

// The small frameless window a balloon tip shows: an optional title line
// with its icon above the text, on a rectangle or on a rounded balloon whose
// tail points up at the anchor. Right-to-left it is mirrored. A click closes it.
class BalloonTipWindow : public QWidget {
    Q_OBJECT
public:
    // Title icons: 0 none, 1 information, 2 warning, 3 error.
    explicit BalloonTipWindow(QWidget* owner, bool balloon);

    void SetText(const QString& text);
    QString Text() const { return m_text; }
    void SetTitle(int icon, const QString& title);
    QString Title() const { return m_title; }
    int TitleIcon() const { return m_icon; }
    // An invalid colour keeps the system's tip colours.
    void SetTextColor(const QColor& colour);
    void SetBackgroundColor(const QColor& colour);
    QColor TextColor() const;
    QColor BackgroundColor() const;
    bool IsBalloon() const { return m_balloon; }

    // Shows the tip with its tail (or its near corner) at the anchor.
    void ShowAt(QPoint anchor);

    // Where the parts lie, in the window: the body, the icon, the text.
    QRect BodyRect() const;
    QRect IconRect() const;
    QRect TextRect() const;
    // The tail's tip, in the window.
    QPoint TailPoint() const;

signals:
    void Closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void relayout();
    QSize textSize() const;

    QWidget* m_owner;
    bool m_balloon;
    QString m_text;
    QString m_title;
    int m_icon = 0;
    QColor m_textColor;
    QColor m_backColor;
};
