/*
 * Draws a button into an off-screen image and turns mouse, focus and shortcut input into signals.
 * Property setters and event handlers end in Redraw, which paints face, picture and caption in
 * that order into m_surface; paintEvent only copies the result. m_drawnState holds the state last
 * painted, so that setters can repaint it and mouse handlers can tell what changed. A timer
 * started by mouse moves notices when the pointer has left. At the end, a table of properties
 * drives the defaults, loading and saving through the same setters.
 */
#include "ButtonEx.h"

#include "platform/core/PropertyBag.h"

#include "platform/ui/InputCodes.h"
#include "platform/ui/Twips.h"

#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// The high bit marks these as indexes of system colours, not RGB values, so they have to pass
// through colour() before painting.
constexpr ui::OleColor kGrayText = 0x80000011;
constexpr ui::OleColor kButtonShadow = 0x80000010;
constexpr ui::OleColor kButtonHighlight = 0x80000014;
constexpr ui::OleColor kDarkShadow = 0x80000015;
constexpr ui::OleColor kLight3d = 0x80000016;

// The scratch surfaces of the silhouette drawing: 1215 x 495 twips.
const QSize kScratchSize(ui::PixelsFromTwips(1215), ui::PixelsFromTwips(495));

QColor colour(ui::OleColor c) {
    return ui::TranslateColor(c);
}

// A picture can be unset or set to an empty pixmap, and InitProperties produces the latter; both
// count as no image here.
bool hasImage(const ButtonEx::Picture& p) {
    return p && !p->isNull();
}

// One-pixel frame lines: top and left in one colour, bottom and right in another.
void frame(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    p.setPen(topLeft);
    p.drawLine(r.left(), r.top(), r.right() - 1, r.top());
    p.drawLine(r.left(), r.top(), r.left(), r.bottom() - 1);
    p.setPen(bottomRight);
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
}

enum class Edge { Raised, Sunken };

// A three-dimensional edge of two one-pixel rings.
void drawEdge(QPainter& p, QRect r, Edge edge) {
    if (edge == Edge::Raised) {
        frame(p, r, colour(kButtonHighlight), colour(kDarkShadow));
        frame(p, r.adjusted(1, 1, -1, -1), colour(kLight3d), colour(kButtonShadow));
    } else {
        frame(p, r, colour(kButtonShadow), colour(kButtonHighlight));
        frame(p, r.adjusted(1, 1, -1, -1), colour(kDarkShadow), colour(kLight3d));
    }
}

// The image with every pixel of the key colour made transparent.
QImage keyedOut(const QImage& source, QRgb key) {
    // The fixed 32-bit format is what lets a scan line be read as QRgb below. Alpha is left out of
    // the comparison, so a pixel of the key colour goes whatever its opacity.
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0x00FFFFFF) == (key & 0x00FFFFFF))
                line[x] = 0;
    }
    return image;
}

// The picture's silhouette: every pixel that differs from its top-left
// pixel in one colour, the rest transparent; cut to the scratch surface.
QImage silhouette(const QImage& source, const QColor& colour) {
    const QImage src = source.convertToFormat(QImage::Format_ARGB32);
    const QSize size = src.size().boundedTo(kScratchSize);
    QImage out(size, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    // Reads a pixel, so the source must not be empty; DrawStatePicture returns before this for an
    // empty picture. Unlike in keyedOut, alpha counts in the comparison.
    const QRgb background = src.pixel(0, 0);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if (src.pixel(x, y) != background)
                out.setPixelColor(x, y, colour);
    return out;
}

// The width and height in pixels a skin gives the control: its size in
// HIMETRIC divided by 1.76 makes twips, as the stored forms were sized.
QSize skinSize(const QPixmap& skin) {
    // The two factors make about 15.03 twips of a pixel. At 15 twips to the pixel, 100 pixels
    // become 2646 HIMETRIC, 1503.4 twips and so 100 pixels again, while 500 become 501: a wide
    // skin can give a control slightly larger than its image.
    auto himetric = [](int pixels) { return std::round(pixels * 2540.0 / 96.0); };
    return {ui::PixelsFromTwips(himetric(skin.width()) / 1.76),
            ui::PixelsFromTwips(himetric(skin.height()) / 1.76)};
}

// Gives the caption as it appears on screen, for measuring its width: "&Save && Exit" becomes
// "Save & Exit", and a lone & at the end is dropped.
QString withoutPrefix(const QString& caption) {
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&'))
                out += caption.at(++i);
            continue;
        }
        out += caption.at(i);
    }
    return out;
}

} // namespace

ButtonEx::ButtonEx(QWidget* parent) : QWidget(parent), m_caption(QStringLiteral("ButtonEx1")) {
    m_font = parent ? parent->font() : QApplication::font();
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
    // The timer stays off until the first mouse move; from then on exitTick looks for the pointer
    // every millisecond.
    m_exitTimer.setInterval(1);
    connect(&m_exitTimer, &QTimer::timeout, this, &ButtonEx::exitTick);
    resize(ui::PixelsFromTwips(1200), ui::PixelsFromTwips(360));
    // A widget that is not shown yet gets its resize event only when it is shown, so the first
    // image is drawn here.
    Redraw(m_value);
}

// Finds the character after the first single &, skipping each && pair. "&Save" gives S, "A && B"
// keeps the previous key, and a caption ending in a single & gives none. A caption without a
// marker therefore leaves the earlier access key in force.
QChar ButtonEx::AccessKeyOf(const QString& caption, QChar previous) {
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) != QLatin1Char('&'))
            continue;
        if (i + 1 >= caption.size())
            return QChar();
        if (caption.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return caption.at(i + 1);
    }
    return previous;
}

void ButtonEx::updateShortcut() {
    // The old shortcut has to go first, or its letter would go on clicking the button. An id of 0
    // stands for no shortcut.
    if (m_shortcutId != 0)
        releaseShortcut(m_shortcutId);
    m_shortcutId = 0;
    // The mnemonic of "&S" is Alt+S; pressing it arrives in event() as a Shortcut event.
    if (!m_accessKey.isNull())
        m_shortcutId = grabShortcut(QKeySequence::mnemonic(QLatin1Char('&') + m_accessKey));
}

// Properties, each followed by what its assignment redraws.

void ButtonEx::SetAppearance(int32_t value) {
    // 1 keeps a raised edge while the button is up, and 2 shows the skins once an up skin is set.
    // Otherwise the button is flat at rest and gets its edge only when the mouse is over it or
    // presses it.
    m_appearance = value;
    Redraw(m_drawnState);
}

void ButtonEx::SetBackColor(ui::OleColor color) {
    m_backColor = color;
    QPalette p = palette();
    p.setColor(QPalette::Window, colour(color));
    setPalette(p);
    Redraw(m_drawnState);
}

void ButtonEx::SetCaption(const QString& caption) {
    m_caption = caption;
    m_accessKey = AccessKeyOf(caption, m_accessKey);
    updateShortcut();
    Redraw(m_drawnState);
}

void ButtonEx::SetCaptionOffsetX(int32_t pixels) {
    m_captionOffsetX = pixels;
    Redraw(m_drawnState);
}

void ButtonEx::SetCaptionOffsetY(int32_t pixels) {
    m_captionOffsetY = pixels;
    Redraw(m_drawnState);
}

void ButtonEx::SetEnabled(bool enabled) {
    m_enabled = enabled;
    setEnabled(enabled);
    // A skinned button drawn while disabled leaves Disabled in m_drawnState, so enabling starts
    // again from Up.
    if (enabled)
        m_drawnState = Up;
    Redraw(m_drawnState);
}

void ButtonEx::SetForeColor(ui::OleColor color) {
    m_foreColor = color;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour(color));
    setPalette(p);
    Redraw(m_drawnState);
}

void ButtonEx::SetFont(const QFont& font) {
    m_font = font;
    setFont(font);
    Redraw(m_drawnState);
}

void ButtonEx::SetHighlightColor(ui::OleColor color) {
    m_highlightColor = color;
    Redraw(m_drawnState);
}

void ButtonEx::SetHighlightPicture(bool silhouette) {
    m_highlightPicture = silhouette;
    Redraw(Disabled);
}

// The icon shows only with pointer 99. Loading assigns MouseIcon before MousePointer, so there it
// is SetMousePointer that puts a loaded icon to use.
void ButtonEx::SetMouseIcon(const Picture& icon) {
    m_mouseIcon = icon;
    if (m_mousePointer == 99 && hasImage(icon))
        setCursor(QCursor(*icon));
}

void ButtonEx::SetMousePointer(int32_t pointer) {
    m_mousePointer = pointer;
    if (pointer < std::numeric_limits<int16_t>::min() ||
        pointer > std::numeric_limits<int16_t>::max())
        throw std::overflow_error("MousePointer out of range");
    // The pointers the forms use: default, arrow, cross, I-beam, hourglass,
    // hand; 99 the mouse icon.
    switch (pointer) {
    case 1:
        setCursor(Qt::ArrowCursor);
        break;
    case 2:
        setCursor(Qt::CrossCursor);
        break;
    case 3:
        setCursor(Qt::IBeamCursor);
        break;
    case 11:
        setCursor(Qt::WaitCursor);
        break;
    case 99:
        // Without an image the cursor of the parent applies until SetMouseIcon brings one.
        if (hasImage(m_mouseIcon))
            setCursor(QCursor(*m_mouseIcon));
        else
            unsetCursor();
        break;
    default:
        unsetCursor();
    }
}

void ButtonEx::SetPicture(const Picture& picture) {
    m_picture[Up] = picture;
    m_statePicture = picture ? *picture : QPixmap();
    Redraw(m_drawnState);
}

// Only stored, as with the down, focus and over pictures: DrawStatePicture reads it the next time
// that state is drawn.
void ButtonEx::SetPictureDisabled(const Picture& picture) {
    m_picture[Disabled] = picture;
}

void ButtonEx::SetPictureDown(const Picture& picture) {
    m_picture[Down] = picture;
}

void ButtonEx::SetPictureFocus(const Picture& picture) {
    m_picture[Focus] = picture;
}

void ButtonEx::SetPictureOver(const Picture& picture) {
    m_picture[Over] = picture;
}

void ButtonEx::SetPictureOffsetX(int32_t pixels) {
    m_pictureOffsetX = pixels;
    Redraw(m_drawnState);
}

void ButtonEx::SetPictureOffsetY(int32_t pixels) {
    m_pictureOffsetY = pixels;
    Redraw(m_drawnState);
}

void ButtonEx::SetRightToLeft(bool rightToLeft) {
    m_rightToLeft = rightToLeft;
    setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    Redraw(m_drawnState);
}

// The state is used as an index without a check. A skin becomes visible only with Appearance 2 and
// an up skin set, since Redraw tests both.
void ButtonEx::SetSkin(State state, const Picture& skin) {
    m_skin[state] = skin;
    Redraw(m_drawnState);
}

void ButtonEx::SetStyle(int32_t style) {
    m_style = style;
    Redraw(m_drawnState);
}

void ButtonEx::SetToolTipText(const QString& text) {
    m_toolTipText = text;
    setToolTip(text);
}

void ButtonEx::SetTransparentColor(ui::OleColor color) {
    m_transparentColor = color;
    Redraw(m_drawnState);
}

// The value doubles as the state to draw. With Style 1, Redraw replaces that state by one derived
// from m_value, where 0 means down.
void ButtonEx::SetValue(int32_t value) {
    m_value = value;
    Redraw(value);
}

void ButtonEx::SetWhatsThisHelpID(int32_t id) {
    m_whatsThisHelpId = id;
}

void ButtonEx::SetDisplayAsDefault(bool isDefault) {
    m_isDefault = isDefault;
    // The focus cue is shown for a focused button and for a default one, so losing the focus does
    // not remove it from a default button.
    m_showFocus = m_hasFocus || m_isDefault;
    Redraw(m_drawnState);
}

// Drawing.

void ButtonEx::Redraw(int state) {
    // The surface is at least one pixel each way, because a painter cannot work on an empty image.
    if (m_surface.size() != size())
        m_surface = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    m_surface.fill(colour(m_backColor));
    // Drops the shape an earlier skin gave the widget; DrawSkinFace sets a new one when a skin is
    // drawn again.
    clearMask();
    // Style 1 makes a toggle button: m_value decides between down and up whatever state was asked
    // for, and only Over gets through while the value is not 0. A release that asks for Up thus
    // leaves a button with value 0 down.
    if (m_style == 1)
        state = m_value == 0 ? Down : (state == Over ? Over : Up);
    // Controls here always run inside a running program.
    const bool focusCue = m_showFocus;
    // DrawSkinFace falls back on the up skin and dereferences it, so it may run only when that one
    // is set.
    if (m_skin[Up] && m_appearance == 2)
        DrawSkinFace(state, focusCue);
    else
        DrawStandardFace(state, focusCue);
    // Comes before the caption, which is centred by the m_picturePos and m_statePicture set here.
    DrawStatePicture(state);
    DrawCaptionText(state);
    update();
}

void ButtonEx::DrawFocusRect() {
    const int right = m_surface.width() - 5;
    const int bottom = m_surface.height() - 5;
    // A surface under 9 pixels in either direction has no room for the rectangle. One of 80 by 24
    // gives right = 75 and bottom = 19, with dots on every second pixel from 4.
    if (right < 4 || bottom < 4)
        return;
    const QRgb black = qRgb(0, 0, 0);
    for (int x = 4; x <= right; x += 2) {
        m_surface.setPixel(x, 4, black);
        m_surface.setPixel(x, bottom, black);
    }
    for (int y = 4; y <= bottom; y += 2) {
        m_surface.setPixel(4, y, black);
        m_surface.setPixel(right, y, black);
    }
}

void ButtonEx::DrawStandardFace(int state, bool focusCue) {
    QRect r(0, 0, m_surface.width(), m_surface.height());
    {
        // The enclosing block ends this painter before DrawFocusRect writes pixels straight into
        // the same surface.
        QPainter p(&m_surface);
        // Shrinks r after drawing, so the edge that follows lies inside the black line instead of
        // over it. The rectangle is one smaller each way because the pen adds a pixel at the right
        // and bottom.
        auto blackFrame = [&] {
            p.setPen(Qt::black);
            p.drawRect(r.adjusted(0, 0, -1, -1));
            r.adjust(1, 1, -1, -1);
        };
        const bool raisedUp = state == Over || (state == Up && m_appearance == 1);
        if (state == Down) {
            // A pressed button with the focus cue gets a plain shadow ring in place of the sunken
            // edge.
            if (focusCue) {
                blackFrame();
                p.setPen(colour(kButtonShadow));
                p.drawRect(r.adjusted(0, 0, -1, -1));
            } else {
                drawEdge(p, r, Edge::Sunken);
            }
        } else if (raisedUp) {
            if (focusCue)
                blackFrame();
            drawEdge(p, r, Edge::Raised);
        }
    }
    // A flat button at rest shows no dotted rectangle; raisedUp is false for it too, so it has no
    // black frame either.
    const bool flatUp = state == Up && m_appearance != 1;
    if (focusCue && !flatUp)
        DrawFocusRect();
    // Setters repaint this state, and the mouse handlers compare with it.
    m_drawnState = state;
}

void ButtonEx::DrawSkinFace(int state, bool focusCue) {
    // drawn is what goes into m_drawnState. Focus only selects another skin for a button that is
    // up, so it is not recorded and the button still counts as Up.
    int drawn = state;
    if (!m_enabled) {
        state = Disabled;
        drawn = Disabled;
    } else if (focusCue && state == Up) {
        state = Focus;
    }
    // The range check comes first because the state can be any number passed to SetValue. A state
    // without its own skin uses the up skin.
    const QPixmap skin = (state >= 0 && state < 5 && m_skin[state]) ? *m_skin[state] : *m_skin[Up];
    if (!skin.isNull()) {
        // The control takes the skin's size first; the resize redraws on its own.
        const QSize wanted = skinSize(skin);
        if (wanted != size())
            resize(wanted);
        // On a hidden widget the resize event is still to come, so the surface is brought to the
        // new size here. No painter may be open on it at this point.
        if (m_surface.size() != wanted)
            m_surface = QImage(wanted, QImage::Format_ARGB32_Premultiplied);
    }
    // Set after the resize, whose own Redraw(Up) may have stored a different state.
    m_drawnState = drawn;
    m_surface.fill(Qt::transparent);
    // An empty skin leaves the face transparent and the widget without a mask.
    if (skin.isNull())
        return;
    const QRgb key = colour(m_transparentColor).rgb();
    const QImage face = keyedOut(skin.toImage(), key);
    {
        QPainter p(&m_surface);
        p.drawImage(0, 0, face);
    }
    // The keyed-out pixels become holes in the widget's shape and take no mouse input either.
    QBitmap mask = QBitmap::fromImage(face.createAlphaMask());
    setMask(mask);
}

void ButtonEx::DrawStatePicture(int state) {
    const bool ownPicture = state >= 0 && state < 5 && m_picture[state];
    // Falls back on the up picture, and on an empty pixmap without that. DrawCaptionText reads
    // m_statePicture too, so it is set even when nothing is drawn.
    m_statePicture = ownPicture ? *m_picture[state] : (m_picture[Up] ? *m_picture[Up] : QPixmap());
    if (m_statePicture.isNull())
        return;
    // On a surface 24 high a picture of 16 would be centred at 12 - 8 = 4, but the margin moves it
    // to 6. Pressed, it goes to 7, 7 before the offsets are added.
    int margin = m_appearance == 2 ? 0 : 6;
    int top = std::max(m_surface.height() / 2 - m_statePicture.height() / 2, margin);
    if (state == Down) {
        ++margin;
        ++top;
    }
    m_picturePos = QPoint(margin + m_pictureOffsetX, top + m_pictureOffsetY);
    QPainter p(&m_surface);
    // A disabled button counts only while it is up; its silhouette is gray instead of the
    // highlight colour.
    const bool silhouetteState = state == Down || state == Over || (!m_enabled && state == Up);
    if (m_highlightPicture && silhouetteState) {
        const QColor c = colour(m_enabled ? m_highlightColor : kGrayText);
        p.drawImage(m_picturePos, silhouette(m_statePicture.toImage(), c));
        return;
    }
    const QImage image = m_statePicture.toImage();
    // With all bits set no transparent colour is given, and the pixel at 1, 1 supplies it. The min
    // keeps the position inside an image only one pixel wide or high.
    const QRgb key =
        m_transparentColor == 0xFFFFFFFFu
            ? image.pixel(std::min(1, image.width() - 1), std::min(1, image.height() - 1))
            : colour(m_transparentColor).rgb();
    p.drawImage(m_picturePos, keyedOut(image, key));
}

void ButtonEx::DrawCaptionText(int state) {
    QColor text = colour(m_foreColor);
    // A pressed button loses the highlight once exitTick has reported that the pointer left,
    // though it may still be drawn down.
    if (state == Over || (state == Down && m_lastMouseEvent != QLatin1String("MouseExit")))
        text = colour(m_highlightColor);
    // Takes back the pixel a pressed picture moved, so that the caption moves by just the one
    // added below. With w = 81, a picture from 6 to 22 and a text 30 wide, x is 51 - 15 = 36 when
    // up and 37 when down; without the shift it would be 38.
    const int shift = (m_picture[Up] && state == Down) ? -1 : 0;
    const QFontMetrics fm(m_font);
    const QString shown = withoutPrefix(m_caption);
    const int textWidth = fm.horizontalAdvance(shown);
    const int textHeight = fm.height();
    const int w = m_surface.width();
    const int h = m_surface.height();
    int x = 0;
    if (!m_statePicture.isNull()) {
        const int pictureRight = m_picturePos.x() + shift + m_statePicture.width();
        // Centres the caption between the picture's right side and the right end of the button.
        x = (w + pictureRight) / 2 - textWidth / 2;
    } else {
        x = w / 2 - textWidth / 2 + shift;
    }
    int y = h / 2 - textHeight / 2 - 1;
    if (state == Down) {
        ++x;
        ++y;
    }
    // The 1 added here offsets the 1 taken from y above: with h = 24 and a text height of 16 the
    // box starts at 4, or at 5 when pressed.
    const QRect box(x + m_captionOffsetX, y + m_captionOffsetY + 1, textWidth, textHeight);
    QPainter p(&m_surface);
    p.setFont(m_font);
    p.setLayoutDirection(m_rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    // Drawing with mnemonics hides the same & characters that withoutPrefix removed, so the text
    // is as wide as the box measured for it.
    const int flags = Qt::TextShowMnemonic | Qt::TextSingleLine |
                      (m_rightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    if (!m_enabled) {
        // Embossed: a light copy one pixel down and right under a shadow copy.
        p.setPen(colour(kButtonHighlight));
        p.drawText(box.translated(1, 1), flags, m_caption);
        // Replaces the highlight colour as well, so a disabled caption looks the same in every
        // state.
        text = colour(kButtonShadow);
    }
    p.setPen(text);
    p.drawText(box, flags, m_caption);
}

void ButtonEx::paintEvent(QPaintEvent*) {
    // Must not call Redraw, which ends in update() and would ask for the next paint without end.
    QPainter p(this);
    p.drawImage(0, 0, m_surface);
}

// Events.

bool ButtonEx::event(QEvent* e) {
    // The access key clicks without drawing the button down and without mouse signals.
    if (e->type() == QEvent::Shortcut) {
        emit Click();
        return true;
    }
    return QWidget::event(e);
}

void ButtonEx::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Draws Up whatever was shown before. A resize from DrawSkinFace on a visible button also
    // arrives here, in the middle of the outer Redraw.
    Redraw(Up);
    emit Resize();
}

void ButtonEx::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    m_hasFocus = true;
    m_showFocus = true;
    Redraw(m_drawnState);
}

void ButtonEx::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    m_hasFocus = false;
    m_showFocus = m_isDefault;
    Redraw(m_drawnState);
}

void ButtonEx::keyPressEvent(QKeyEvent* e) {
    // KeyDown comes before KeyPress, which is left out for keys without a character code. The base
    // handler is not called, so the key does not travel on to the parent.
    emit KeyDown(ui::KeyCodeOf(e->key()), static_cast<int16_t>(ui::ShiftStateCode(e->modifiers())));
    const int16_t ascii = ui::KeyAsciiOf(e->key(), e->modifiers(), e->text());
    if (ascii != 0)
        emit KeyPress(ascii);
}

void ButtonEx::keyReleaseEvent(QKeyEvent* e) {
    emit KeyUp(ui::KeyCodeOf(e->key()), static_cast<int16_t>(ui::ShiftStateCode(e->modifiers())));
}

// which is 0 for a press, 1 for a move and 2 for a release. A move has no button of its own, so it
// reports the buttons held; the other two report the one that changed. Positions go out in twips.
void ButtonEx::mouseEventOut(QMouseEvent* e, int which) {
    const auto button = static_cast<int16_t>(
        ui::MouseButtonsCode(which == 1 ? e->buttons() : Qt::MouseButtons(e->button())));
    const auto shift = static_cast<int16_t>(ui::ShiftStateCode(e->modifiers()));
    const auto x = static_cast<float>(ui::TwipsFromPixels(e->position().x()));
    const auto y = static_cast<float>(ui::TwipsFromPixels(e->position().y()));
    if (which == 0)
        emit MouseDown(button, shift, x, y);
    else if (which == 1)
        emit MouseMove(button, shift, x, y);
    else
        emit MouseUp(button, shift, x, y);
}

void ButtonEx::enterOrExit(bool enter) {
    const QString name = enter ? QStringLiteral("MouseEnter") : QStringLiteral("MouseExit");
    // Moves come in a stream, so MouseEnter goes out once and then not again until MouseExit has
    // gone out, and the other way round.
    if (m_lastMouseEvent == name)
        return;
    m_lastMouseEvent = name;
    if (enter)
        emit MouseEnter();
    else
        emit MouseExit();
}

void ButtonEx::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        // Set before Redraw, which reads it for Style 1: a press on a toggle drawn down gives 1
        // and releases it, any other press gives 0 and holds it down.
        m_value = m_drawnState == Down ? 1 : 0;
        m_pressedInside = true;
        Redraw(Down);
    }
    mouseEventOut(e, 0);
}

void ButtonEx::mouseReleaseEvent(QMouseEvent* e) {
    // Worked out before m_pressedInside is cleared. The press must have begun on this button and
    // the release must fall inside it. Click follows MouseUp.
    const bool click = e->button() == Qt::LeftButton && m_pressedInside &&
                       rect().contains(e->position().toPoint());
    if (e->button() == Qt::LeftButton) {
        m_pressedInside = false;
        Redraw(Up);
    }
    mouseEventOut(e, 2);
    if (click)
        emit Click();
}

void ButtonEx::mouseMoveEvent(QMouseEvent* e) {
    // The first move only starts the timer; the Over face appears from the second move on. A left
    // button held down keeps asking for Down instead.
    if (!m_exitTimer.isActive()) {
        m_exitTimer.start();
    } else if (!(e->buttons() & Qt::LeftButton)) {
        if (e->buttons() == Qt::NoButton && m_drawnState != Over)
            Redraw(Over);
    } else if (m_drawnState != Down) {
        Redraw(Down);
    }
    const QPointF pos = e->position();
    // While a button is held, moves from outside the widget still arrive here; they cause neither
    // MouseEnter nor MouseMove.
    if (pos.x() >= 0 && pos.y() >= 0 && pos.x() <= width() && pos.y() <= height()) {
        enterOrExit(true);
        mouseEventOut(e, 1);
    }
}

void ButtonEx::exitTick() {
    // widgetAt returns the topmost widget under the pointer, so a window that covers the button
    // also counts as leaving it.
    if (QApplication::widgetAt(QCursor::pos()) == this)
        return;
    // Stopped until the next move over the button starts it again.
    m_exitTimer.stop();
    enterOrExit(false);
    if (m_drawnState != Up)
        Redraw(Up);
}

// Persistence.

namespace {

using Pic = ButtonEx::Picture;

// An unset and an empty picture both give an invalid value, the same as the default that none
// returns.
QVariant pictureValue(const Pic& p) {
    return p && !p->isNull() ? QVariant::fromValue(*p) : QVariant();
}

Pic pictureOf(const QVariant& v) {
    if (!v.isValid())
        return std::nullopt;
    return v.value<QPixmap>();
}

// One stored property: its name, its default, and how to read and write it on a control. The
// default takes the control because that of Font depends on the parent. picture marks the entries
// InitProperties treats differently.
struct Key {
    const char* name;
    QVariant (*defaultOf)(const ButtonEx&);
    QVariant (*read)(const ButtonEx&);
    void (*write)(ButtonEx&, const QVariant&);
    bool picture;
};

QVariant none(const ButtonEx&) {
    return QVariant();
}

// The value is a template argument because the table holds plain function pointers, which cannot
// carry one.
template <auto V> QVariant constant(const ButtonEx&) {
    return QVariant(static_cast<qint64>(V));
}

// The same choice the constructor makes, so a control without a stored font takes that of its
// parent.
QVariant ambientFont(const ButtonEx& b) {
    const QWidget* host = b.parentWidget();
    return host ? host->font() : QApplication::font();
}

// NAME serves as the stored name, the getter and, after Set, the setter, so all three have to
// agree. The value travels as a 64-bit integer and is cast back to the getter's type.
#define TB_INT(NAME, DEF)                                                                          \
    {                                                                                              \
#NAME, constant<qint64(DEF)>, [](const ButtonEx& b) { return QVariant(qint64(b.NAME())); }, \
     [](ButtonEx& b, const QVariant& v) { b.Set##NAME(static_cast<decltype(b.NAME())>(v.toLongLong())); }, \
     false      \
    }
// Getter and setter are given separately because they need not match the stored name: "Picture" is
// read by PictureUp().
#define TB_PIC(NAME, GET, SET)                                                                     \
    {                                                                                              \
        NAME, none, [](const ButtonEx& b) { return pictureValue(b.GET); },                         \
            [](ButtonEx& b, const QVariant& v) { b.SET(pictureOf(v)); }, true                      \
    }

// Slot order: loading assigns in this order.
const Key kKeys[] = {
    TB_INT(Appearance, 1),
    TB_INT(BackColor, ui::kSysButtonFace),
    {"Caption", [](const ButtonEx&) { return QVariant(QStringLiteral("ButtonEx1")); },
     [](const ButtonEx& b) { return QVariant(b.Caption()); },
     [](ButtonEx& b, const QVariant& v) { b.SetCaption(v.toString()); }, false},
    TB_INT(CaptionOffsetX, 0),
    TB_INT(CaptionOffsetY, 0),
    {"Enabled", [](const ButtonEx&) { return QVariant(true); },
     [](const ButtonEx& b) { return QVariant(b.Enabled()); },
     [](ButtonEx& b, const QVariant& v) { b.SetEnabled(v.toBool()); }, false},
    TB_INT(ForeColor, ui::kSysButtonText),
    {"Font", ambientFont, [](const ButtonEx& b) { return QVariant(b.Font()); },
     [](ButtonEx& b, const QVariant& v) { b.SetFont(v.value<QFont>()); }, false},
    TB_INT(HighlightColor, ui::kSysButtonText),
    {"HighlightPicture", [](const ButtonEx&) { return QVariant(false); },
     [](const ButtonEx& b) { return QVariant(b.HighlightPicture()); },
     [](ButtonEx& b, const QVariant& v) { b.SetHighlightPicture(v.toBool()); }, false},
    TB_PIC("MouseIcon", MouseIcon(), SetMouseIcon),
    TB_INT(MousePointer, 0),
    TB_PIC("Picture", PictureUp(), SetPicture),
    TB_PIC("PictureDisabled", PictureDisabled(), SetPictureDisabled),
    TB_PIC("PictureDown", PictureDown(), SetPictureDown),
    TB_PIC("PictureFocus", PictureFocus(), SetPictureFocus),
    TB_INT(PictureOffsetX, 0),
    TB_INT(PictureOffsetY, 0),
    TB_PIC("PictureOver", PictureOver(), SetPictureOver),
    {"RightToLeft", [](const ButtonEx&) { return QVariant(false); },
     [](const ButtonEx& b) { return QVariant(b.RightToLeft()); },
     [](ButtonEx& b, const QVariant& v) { b.SetRightToLeft(v.toBool()); }, false},
    {"SkinDisabled", none,
     [](const ButtonEx& b) { return pictureValue(b.Skin(ButtonEx::Disabled)); },
     [](ButtonEx& b, const QVariant& v) { b.SetSkin(ButtonEx::Disabled, pictureOf(v)); }, true},
    {"SkinDown", none, [](const ButtonEx& b) { return pictureValue(b.Skin(ButtonEx::Down)); },
     [](ButtonEx& b, const QVariant& v) { b.SetSkin(ButtonEx::Down, pictureOf(v)); }, true},
    {"SkinFocus", none, [](const ButtonEx& b) { return pictureValue(b.Skin(ButtonEx::Focus)); },
     [](ButtonEx& b, const QVariant& v) { b.SetSkin(ButtonEx::Focus, pictureOf(v)); }, true},
    {"SkinOver", none, [](const ButtonEx& b) { return pictureValue(b.Skin(ButtonEx::Over)); },
     [](ButtonEx& b, const QVariant& v) { b.SetSkin(ButtonEx::Over, pictureOf(v)); }, true},
    {"SkinUp", none, [](const ButtonEx& b) { return pictureValue(b.Skin(ButtonEx::Up)); },
     [](ButtonEx& b, const QVariant& v) { b.SetSkin(ButtonEx::Up, pictureOf(v)); }, true},
    TB_INT(Style, 0),
    {"ToolTipText", [](const ButtonEx&) { return QVariant(QString()); },
     [](const ButtonEx& b) { return QVariant(b.ToolTipText()); },
     [](ButtonEx& b, const QVariant& v) { b.SetToolTipText(v.toString()); }, false},
    TB_INT(TransparentColor, 0x00FF0000),
    TB_INT(Value, 1),
    TB_INT(WhatsThisHelpID, 0),
};

#undef TB_INT
#undef TB_PIC

} // namespace

void ButtonEx::InitProperties() {
    // Pictures get an empty pixmap instead of their invalid default, so afterwards they are set
    // but empty. With Appearance 2 an empty up skin then counts as a skin and gives a transparent
    // face.
    for (const Key& k : kKeys)
        k.write(*this, k.picture ? QVariant::fromValue(QPixmap()) : k.defaultOf(*this));
}

void ButtonEx::ReadProperties(const PropertyBag& bag) {
    // A missing property takes its default, so each setter runs on every load. Value comes after
    // the other properties that redraw, so the state it asks for is the one left showing.
    for (const Key& k : kKeys)
        k.write(*this, bag.ReadProperty(QString::fromLatin1(k.name), k.defaultOf(*this)));
}

void ButtonEx::WriteProperties(PropertyBag& bag) const {
    // The default goes along with each value; for Font it is worked out from the parent at the
    // time of saving.
    for (const Key& k : kKeys)
        bag.WriteProperty(QString::fromLatin1(k.name), k.read(*this), k.defaultOf(*this));
}
