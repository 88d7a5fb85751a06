/*
 * Sizes, places and paints a small tip window whose layout follows from its current text, title,
 * icon and font. The setters for text and title run relayout, which resizes the window; the colour
 * setters only repaint. BodyRect, IconRect, TextRect and TailPoint derive their positions from
 * that size, and paintEvent and ShowAt build on them, so relayout has to run first. A click hides
 * the window, and hideEvent then emits Closed.
 */
#include "BalloonTipWindow.h"

#include "platform/ui/BidiText.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <algorithm>

namespace {

constexpr int kMargin = 8;
constexpr int kIconSize = 16;
constexpr int kGap = 6;
constexpr int kTail = 10;      // height of a balloon's tail
constexpr int kTailInset = 18; // the tail's distance from the near side
constexpr int kRadius = 7;
constexpr int kTextWidth = 300; // longer texts wrap

QFont titleFont(const QFont& base) {
    QFont f = base;
    f.setBold(true);
    return f;
}

} // namespace

BalloonTipWindow::BalloonTipWindow(QWidget* owner, bool balloon)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint), m_owner(owner), m_balloon(balloon) {
    setObjectName(QStringLiteral("tooltips_window"));
    // Without this the corners outside the painted path would show as an opaque rectangle.
    setAttribute(Qt::WA_TranslucentBackground);
    // Keeps the keyboard focus where it is when the tip appears.
    setAttribute(Qt::WA_ShowWithoutActivating);
    relayout();
}

void BalloonTipWindow::SetText(const QString& text) {
    m_text = text;
    relayout();
}

void BalloonTipWindow::SetTitle(int icon, const QString& title) {
    m_icon = icon;
    m_title = title;
    relayout();
}

void BalloonTipWindow::SetTextColor(const QColor& colour) {
    m_textColor = colour;
    update();
}

void BalloonTipWindow::SetBackgroundColor(const QColor& colour) {
    m_backColor = colour;
    update();
}

QColor BalloonTipWindow::TextColor() const {
    // Looked up at each call, so a tip without its own colour follows a changed application
    // palette at its next paint.
    return m_textColor.isValid() ? m_textColor
                                 : QApplication::palette().color(QPalette::ToolTipText);
}

QColor BalloonTipWindow::BackgroundColor() const {
    return m_backColor.isValid() ? m_backColor
                                 : QApplication::palette().color(QPalette::ToolTipBase);
}

QSize BalloonTipWindow::textSize() const {
    const QFontMetrics fm(font());
    // The height of 10000 leaves wrapped text room to grow; only the width limits it. relayout and
    // TextRect both measure here, so the text fits the space kept for it.
    const QRect r = fm.boundingRect(QRect(0, 0, kTextWidth, 10000), Qt::TextWordWrap, m_text);
    return r.size();
}

void BalloonTipWindow::relayout() {
    if (m_owner)
        setLayoutDirection(m_owner->layoutDirection());
    const QSize text = textSize();
    int titleWidth = 0;
    if (m_icon != 0)
        titleWidth += kIconSize + kGap;
    if (!m_title.isEmpty())
        titleWidth += QFontMetrics(titleFont(font())).horizontalAdvance(m_title);
    // At least two tail insets wide, so the tail stays on the body. A balloon text of 100 by 16
    // pixels without title gives 100 + 16 = 116 wide and 10 + 8 + 0 + 16 + 8 = 42 high. The title
    // is not wrapped and can widen the window past kTextWidth.
    const int width = std::max({text.width(), titleWidth, 2 * kTailInset}) + 2 * kMargin;
    const int top = m_balloon ? kTail : 0;
    const int titleHeight =
        titleWidth > 0 ? std::max(kIconSize, QFontMetrics(titleFont(font())).height()) + kGap : 0;
    resize(width, top + kMargin + titleHeight + text.height() + kMargin);
    update();
}

QRect BalloonTipWindow::BodyRect() const {
    const int top = m_balloon ? kTail : 0;
    return QRect(0, top, width(), height() - top);
}

QRect BalloonTipWindow::IconRect() const {
    if (m_icon == 0)
        return {};
    const int y = BodyRect().top() + kMargin;
    const int x = isRightToLeft() ? width() - kMargin - kIconSize : kMargin;
    return QRect(x, y, kIconSize, kIconSize);
}

QRect BalloonTipWindow::TextRect() const {
    const QSize text = textSize();
    int y = BodyRect().top() + kMargin;
    if (m_icon != 0 || !m_title.isEmpty())
        y += std::max(kIconSize, QFontMetrics(titleFont(font())).height()) + kGap;
    const int x = isRightToLeft() ? width() - kMargin - text.width() : kMargin;
    return QRect(x, y, text.width(), text.height());
}

QPoint BalloonTipWindow::TailPoint() const {
    if (!m_balloon)
        return isRightToLeft() ? QPoint(width() - 1, 0) : QPoint(0, 0);
    return isRightToLeft() ? QPoint(width() - kTailInset, 0) : QPoint(kTailInset, 0);
}

void BalloonTipWindow::ShowAt(QPoint anchor) {
    // The mirrored TailPoint depends on the width, so the size is settled before the move. At a
    // width of 116 the tip is at x = 18, or 98 right-to-left; an anchor at x = 200 puts the window
    // at 182 or 102.
    relayout();
    move(anchor - TailPoint());
    show();
}

void BalloonTipWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Half a pixel inward puts the one-pixel outline on pixel centres and keeps it inside the
    // window.
    const QRectF body = QRectF(BodyRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    if (m_balloon) {
        p.setRenderHint(QPainter::Antialiasing);
        path.addRoundedRect(body, kRadius, kRadius);
        const QPointF tip = TailPoint();
        const qreal dir = isRightToLeft() ? -1 : 1; // the tail leans to the near side
        QPainterPath tail;
        tail.moveTo(tip + QPointF(0, 0.5));
        // The tail's base lies one pixel inside the body, so united merges both into one outline
        // with no line between them.
        tail.lineTo(tip.x() + dir * 12, body.top() + 1);
        tail.lineTo(tip.x() + dir * 2, body.top() + 1);
        tail.closeSubpath();
        path = path.united(tail);
    } else {
        path.addRect(body);
    }
    p.setPen(TextColor());
    p.setBrush(BackgroundColor());
    p.drawPath(path);
    p.setRenderHint(QPainter::Antialiasing, false);
    const int align = int(ui::SideAlignment(isRightToLeft()));
    if (m_icon != 0 || !m_title.isEmpty()) {
        static constexpr QStyle::StandardPixmap kIcons[] = {QStyle::SP_MessageBoxInformation,
                                                            QStyle::SP_MessageBoxWarning,
                                                            QStyle::SP_MessageBoxCritical};
        QRect titleRect(kMargin, BodyRect().top() + kMargin, width() - 2 * kMargin,
                        std::max(kIconSize, QFontMetrics(titleFont(font())).height()));
        // Other non-zero icons draw nothing, though relayout and TextRect still keep the title
        // line for them. The check also guards the index into kIcons.
        if (m_icon >= 1 && m_icon <= 3) {
            const QRect icon = IconRect();
            p.drawPixmap(icon, style()->standardIcon(kIcons[m_icon - 1]).pixmap(kIconSize));
            titleRect = isRightToLeft() ? titleRect.adjusted(0, 0, -(kIconSize + kGap), 0)
                                        : titleRect.adjusted(kIconSize + kGap, 0, 0, 0);
        }
        p.setFont(titleFont(font()));
        p.drawText(titleRect, align | Qt::AlignVCenter, m_title);
        p.setFont(font());
    }
    p.drawText(TextRect(), align | Qt::TextWordWrap, m_text);
}

void BalloonTipWindow::mousePressEvent(QMouseEvent* event) {
    event->accept();
    hide();
}

void BalloonTipWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    emit Closed();
}
