#pragma once

#include "platform/ui/OleColor.h"

#include <QChar>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <optional>

class PropertyBag;

// An owner-drawn push or toggle button. Its face is drawn (edges and a focus
// cue) or taken from a skin, one picture per state whose key colour also
// shapes the control; a state picture stands left of the caption and may be
// drawn as a flat silhouette. The face is painted into a buffer that the
// widget shows, so what is drawn stays until the next redraw.
class ButtonEx : public QWidget {
    Q_OBJECT
public:
    // A picture property: none, or a picture object that may hold no image.
    using Picture = std::optional<QPixmap>;

    enum State : int { Down = 0, Up = 1, Over = 2, Disabled = 3, Focus = 4 };

    explicit ButtonEx(QWidget* parent = nullptr);

    int32_t Appearance() const { return m_appearance; }
    void SetAppearance(int32_t value);
    ui::OleColor BackColor() const { return m_backColor; }
    void SetBackColor(ui::OleColor color);
    QString Caption() const { return m_caption; }
    void SetCaption(const QString& caption);
    int32_t CaptionOffsetX() const { return m_captionOffsetX; }
    void SetCaptionOffsetX(int32_t pixels);
    int32_t CaptionOffsetY() const { return m_captionOffsetY; }
    void SetCaptionOffsetY(int32_t pixels);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    ui::OleColor ForeColor() const { return m_foreColor; }
    void SetForeColor(ui::OleColor color);
    QFont Font() const { return m_font; }
    void SetFont(const QFont& font);
    ui::OleColor HighlightColor() const { return m_highlightColor; }
    void SetHighlightColor(ui::OleColor color);
    bool HighlightPicture() const { return m_highlightPicture; }
    void SetHighlightPicture(bool silhouette);
    Picture MouseIcon() const { return m_mouseIcon; }
    void SetMouseIcon(const Picture& icon);
    int32_t MousePointer() const { return m_mousePointer; }
    // Throws std::overflow_error for a value outside 16 bits, after storing it.
    void SetMousePointer(int32_t pointer);
    Picture PictureUp() const { return m_picture[Up]; }
    void SetPicture(const Picture& picture);
    Picture PictureDisabled() const { return m_picture[Disabled]; }
    void SetPictureDisabled(const Picture& picture);
    Picture PictureDown() const { return m_picture[Down]; }
    void SetPictureDown(const Picture& picture);
    Picture PictureFocus() const { return m_picture[Focus]; }
    void SetPictureFocus(const Picture& picture);
    Picture PictureOver() const { return m_picture[Over]; }
    void SetPictureOver(const Picture& picture);
    int32_t PictureOffsetX() const { return m_pictureOffsetX; }
    void SetPictureOffsetX(int32_t pixels);
    int32_t PictureOffsetY() const { return m_pictureOffsetY; }
    void SetPictureOffsetY(int32_t pixels);
    bool RightToLeft() const { return m_rightToLeft; }
    void SetRightToLeft(bool rightToLeft);
    Picture Skin(State state) const { return m_skin[state]; }
    void SetSkin(State state, const Picture& skin);
    int32_t Style() const { return m_style; }
    void SetStyle(int32_t style);
    QString ToolTipText() const { return m_toolTipText; }
    void SetToolTipText(const QString& text);
    ui::OleColor TransparentColor() const { return m_transparentColor; }
    void SetTransparentColor(ui::OleColor color);
    int32_t Value() const { return m_value; }
    void SetValue(int32_t value);
    int32_t WhatsThisHelpID() const { return m_whatsThisHelpId; }
    void SetWhatsThisHelpID(int32_t id);

    // The access key a caption gives: the character after the first single
    // '&' ("&&" is a literal ampersand). Without a single '&' the earlier key
    // stays; a caption ending in '&' clears it.
    static QChar AccessKeyOf(const QString& caption, QChar previous);
    QChar AccessKey() const { return m_accessKey; }

    // The host shows the control as its default button.
    void SetDisplayAsDefault(bool isDefault);

    // A newly placed control: defaults, with empty picture objects.
    void InitProperties();
    // Every property through its setter, in slot order; missing keys give defaults.
    void ReadProperties(const PropertyBag& bag);
    // Values equal to their defaults are not stored.
    void WriteProperties(PropertyBag& bag) const;

    // What the last redraw left: its state, the picture's place on the surface.
    int DrawnState() const { return m_drawnState; }
    QPoint PicturePosition() const { return m_picturePos; }
    bool ExitTimerActive() const { return m_exitTimer.isActive(); }

signals:
    void Click();
    void KeyDown(int16_t keyCode, int16_t shift);
    void KeyPress(int16_t keyAscii);
    void KeyUp(int16_t keyCode, int16_t shift);
    void MouseDown(int16_t button, int16_t shift, float x, float y);
    void MouseEnter();
    void MouseExit();
    void MouseMove(int16_t button, int16_t shift, float x, float y);
    void MouseUp(int16_t button, int16_t shift, float x, float y);
    void Resize();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void Redraw(int state);
    void DrawStandardFace(int state, bool focusCue);
    void DrawSkinFace(int state, bool focusCue);
    void DrawStatePicture(int state);
    void DrawCaptionText(int state);
    void DrawFocusRect();
    void exitTick();
    void enterOrExit(bool enter);
    void mouseEventOut(QMouseEvent* event, int which);
    void updateShortcut();

    // Slot-order fields; see the property accessors.
    int32_t m_appearance = 1;
    ui::OleColor m_backColor = ui::kSysButtonFace;
    QString m_caption;
    int32_t m_captionOffsetX = 0;
    int32_t m_captionOffsetY = 0;
    bool m_enabled = true;
    ui::OleColor m_foreColor = ui::kSysButtonText;
    QFont m_font;
    ui::OleColor m_highlightColor = ui::kSysButtonText;
    bool m_highlightPicture = false;
    Picture m_mouseIcon;
    int32_t m_mousePointer = 0;
    Picture m_picture[5];
    int32_t m_pictureOffsetX = 0;
    int32_t m_pictureOffsetY = 0;
    bool m_rightToLeft = false;
    Picture m_skin[5];
    int32_t m_style = 0;
    QString m_toolTipText;
    ui::OleColor m_transparentColor = 0x00FF0000;
    int32_t m_value = 1;
    int32_t m_whatsThisHelpId = 0;

    QChar m_accessKey;
    int m_shortcutId = 0;
    QString m_lastMouseEvent;
    int m_drawnState = 0;
    bool m_showFocus = false;
    bool m_hasFocus = false;
    bool m_isDefault = false;
    bool m_pressedInside = false;
    QImage m_surface;
    QPixmap m_statePicture; // the picture holder's current picture
    QPoint m_picturePos;
    QTimer m_exitTimer;
};
