#pragma once

#include "OleColor.h"
#include "StdPicture.h"

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QRect>

#include <cstdint>
#include <memory>
#include <optional>

class QPainter;
class StdFont;

// The menu skin's off-screen drawing surface: a 32-bit image at 96 pixels
// per inch (so sizes in pixels mean the same everywhere) with the drawing
// state of a device context: text and background colours, background mode,
// mix mode, clipping, current point, font, brush and pen. Menus are painted
// here and reach the screen in one copy. It can also draw into a caller's
// image (a wrapped surface), which it never frees.
//
// Brushes, pens and fonts are values: assigning one selects it, assigning
// none selects the surface's first one again. A 32-bit surface has no
// palette, so nothing here realises one.
class cMemoryDC {
public:
    using OLE_COLOR = menuskin::OLE_COLOR;
    // Mix modes (SetROP2 codes) and raster operations the surface knows.
    enum : int32_t {
        R2_BLACK = 1,
        R2_NOTMERGEPEN = 2,
        R2_MASKNOTPEN = 3,
        R2_NOTCOPYPEN = 4,
        R2_MASKPENNOT = 5,
        R2_NOT = 6,
        R2_XORPEN = 7,
        R2_NOTMASKPEN = 8,
        R2_MASKPEN = 9,
        R2_NOTXORPEN = 10,
        R2_NOP = 11,
        R2_MERGENOTPEN = 12,
        R2_COPYPEN = 13,
        R2_MERGEPENNOT = 14,
        R2_MERGEPEN = 15,
        R2_WHITE = 16
    };
    static constexpr int32_t SRCCOPY = 0x00CC0020;
    static constexpr int32_t SRCPAINT = 0x00EE0086;
    static constexpr int32_t SRCAND = 0x008800C6;
    static constexpr int32_t SRCINVERT = 0x00660046;
    static constexpr int32_t SRCERASE = 0x00440328;
    static constexpr int32_t NOTSRCCOPY = 0x00330008;
    static constexpr int32_t NOTSRCERASE = 0x001100A6;
    static constexpr int32_t MERGEPAINT = 0x00BB0226;
    static constexpr int32_t DSTINVERT = 0x00550009;
    static constexpr int32_t BLACKNESS = 0x00000042;
    static constexpr int32_t WHITENESS = 0x00FF0062;
    // Text formats.
    enum : int32_t {
        DT_LEFT = 0,
        DT_CENTER = 1,
        DT_RIGHT = 2,
        DT_VCENTER = 4,
        DT_BOTTOM = 8,
        DT_WORDBREAK = 0x10,
        DT_SINGLELINE = 0x20,
        DT_EXPANDTABS = 0x40,
        DT_NOCLIP = 0x100,
        DT_CALCRECT = 0x400,
        DT_NOPREFIX = 0x800,
        DT_END_ELLIPSIS = 0x8000,
        DT_HIDEPREFIX = 0x100000
    };
    enum : int32_t { ETO_OPAQUE = 2, ETO_CLIPPED = 4 };
    enum : int32_t { TRANSPARENT = 1, OPAQUE = 2 };
    // Edges: the outer and inner borders, raised or sunken, and which sides.
    enum : int32_t {
        BDR_RAISEDOUTER = 1,
        BDR_SUNKENOUTER = 2,
        BDR_RAISEDINNER = 4,
        BDR_SUNKENINNER = 8,
        EDGE_RAISED = 5,
        EDGE_SUNKEN = 10,
        EDGE_ETCHED = 6,
        EDGE_BUMP = 9,
        BF_RECT = 0xF,
        BF_MIDDLE = 0x800,
        BF_FLAT = 0x4000
    };
    enum : int32_t { DFC_CAPTION = 1, DFC_MENU = 2, DFC_SCROLL = 3, DFC_BUTTON = 4 };
    enum : int32_t {
        DFCS_MENUARROW = 0,
        DFCS_MENUCHECK = 1,
        DFCS_MENUBULLET = 2,
        DFCS_BUTTONCHECK = 0,
        DFCS_BUTTONRADIO = 4,
        DFCS_BUTTONPUSH = 0x10,
        DFCS_SCROLLUP = 0,
        DFCS_SCROLLDOWN = 1,
        DFCS_SCROLLLEFT = 2,
        DFCS_SCROLLRIGHT = 3,
        DFCS_CAPTIONCLOSE = 0,
        DFCS_INACTIVE = 0x100,
        DFCS_PUSHED = 0x200,
        DFCS_CHECKED = 0x400
    };
    enum : int32_t { BS_SOLID = 0, BS_NULL = 1, BS_HATCHED = 2 };
    enum : int32_t {
        PS_SOLID = 0,
        PS_DASH = 1,
        PS_DOT = 2,
        PS_DASHDOT = 3,
        PS_DASHDOTDOT = 4,
        PS_NULL = 5
    };

    cMemoryDC() = default;
    ~cMemoryDC();
    cMemoryDC(const cMemoryDC&) = delete;
    cMemoryDC& operator=(const cMemoryDC&) = delete;

    // The image drawn on; null before Init.
    QImage* hDC() const { return m_image; }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }

    // A surface of its own (memoryDC null) or the caller's image. A parent
    // lends its colours, background mode and font, and is where the
    // transfers go when they name no destination.
    QImage* Init(int32_t width, int32_t height, cMemoryDC* parent = nullptr,
                 QImage* memoryDC = nullptr);
    void Destroy();
    // Hands the surface's own image to the caller and draws on newBitmap
    // from then on; with none, the surface owns no image.
    std::unique_ptr<QImage> DetachBitmap(std::unique_ptr<QImage> newBitmap);
    bool IsCreated() const { return m_image != nullptr; }
    bool IsMemoryDC() const { return m_own != nullptr; }

    int32_t FontHeight() const;
    std::unique_ptr<StdFont> Font() const;
    void SetFont(const StdFont* font);
    static std::unique_ptr<StdFont> SystemIconFont();
    static std::unique_ptr<StdFont> SystemMenuFont();
    OLE_COLOR ForeColor() const;
    void SetForeColor(OLE_COLOR c);
    OLE_COLOR BackColor() const;
    void SetBackColor(OLE_COLOR c);
    int32_t BackStyle() const;
    void SetBackStyle(int32_t style);
    int32_t DrawMode() const;
    void SetDrawMode(int32_t rop2);

    // The 8 x 8 checkerboard drawn in the text and background colours.
    QBrush DotBrush() const;
    QBrush Brush() const { return m_brush; }
    // None selects the surface's first brush again.
    void SetBrush(std::optional<QBrush> brush);
    QPen Pen() const { return m_pen; }
    void SetPen(std::optional<QPen> pen);
    QBrush CreateBrush(OLE_COLOR colour, int32_t style, int32_t hatch) const;
    QPen CreatePen(OLE_COLOR colour, int32_t style, int32_t width) const;

    // Rectangles are left, top, right, bottom, right and bottom excluded. In
    // FillRect, Cls, Rectangle, DrawEllipse, DrawEdge and DrawFrameControl a
    // right (bottom) edge less than the left (top) one means the surface's
    // edge. Colour kNoColor takes the brush or pen beside it.
    void Cls(OLE_COLOR fill = kNo, const QBrush* brush = nullptr);
    void FillRect(int32_t l, int32_t t, int32_t r, int32_t b, OLE_COLOR fill,
                  const QBrush* brush = nullptr);
    void FillGradient(int32_t l, int32_t t, int32_t r, int32_t b, OLE_COLOR first, OLE_COLOR second,
                      bool vertical);
    void DrawEdge(int32_t l, int32_t t, int32_t r, int32_t b, int32_t edge, int32_t flags);
    void DrawFrameControl(int32_t l, int32_t t, int32_t r, int32_t b, int32_t type, int32_t state);
    // The rectangle as given: an empty one frames nothing.
    void FrameRect(int32_t l, int32_t t, int32_t r, int32_t b, OLE_COLOR colour,
                   const QBrush* brush = nullptr);
    // A negative x1 goes on from the current point; the end point is not drawn.
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, OLE_COLOR colour = kNo,
                  std::optional<QPen> pen = {});
    void Rectangle(int32_t l, int32_t t, int32_t r, int32_t b, OLE_COLOR fill = kNo,
                   std::optional<QBrush> brush = {}, OLE_COLOR outline = kNo,
                   std::optional<QPen> pen = {});
    void DrawEllipse(int32_t l, int32_t t, int32_t r, int32_t b, OLE_COLOR outline = kNo,
                     std::optional<QPen> pen = {});

    // Transfers. A width or height of 0 means the surface's; a null image
    // means the parent's.
    void BitBlt(QImage* dest, int32_t x, int32_t y, int32_t w, int32_t h, int32_t srcX,
                int32_t srcY, int32_t rop = SRCCOPY) const;
    void LoadBlt(const QImage* src, int32_t srcX, int32_t srcY, int32_t x, int32_t y, int32_t w,
                 int32_t h, int32_t rop = SRCCOPY);
    void StretchBlt(QImage* dest, int32_t x, int32_t y, int32_t w, int32_t h, int32_t srcX,
                    int32_t srcY, int32_t srcW, int32_t srcH, int32_t rop = SRCCOPY) const;
    // Pixels of the mask colour leave the destination alone; the destination
    // is written in one step.
    void TransBlt(QImage* dest, int32_t x, int32_t y, int32_t w, int32_t h, int32_t srcX,
                  int32_t srcY, OLE_COLOR mask) const;
    // The embossed look of a disabled glyph: its dark pixels in the highlight
    // colour one pixel right and down, then in the shadow colour in place.
    void DisabledBlt(QImage* dest, int32_t x, int32_t y, int32_t w, int32_t h, int32_t srcX,
                     int32_t srcY, OLE_COLOR mask, OLE_COLOR highlight, OLE_COLOR shadow) const;

    // Writes the rectangle measured or drawn back into l, t, r, b.
    void DrawText(const QString& text, int32_t& l, int32_t& t, int32_t& r, int32_t& b,
                  int32_t format);
    void ExtTextOut(const QString& text, int32_t l, int32_t t, int32_t r, int32_t b, int32_t x,
                    int32_t y, int32_t options);
    int32_t TextWidth(const QString& text) const;
    int32_t TextHeight(const QString& text) const;

    void PaintBitmap(const QImage& bitmap, int32_t x, int32_t y, int32_t w, int32_t h, int32_t srcX,
                     int32_t srcY, int32_t rop = SRCCOPY, OLE_COLOR mask = kNo);
    // Without a surface yet, one is made at the picture's size.
    void PaintPicture(const StdPicture& picture, int32_t x = 0, int32_t y = 0, int32_t w = 0,
                      int32_t h = 0, int32_t srcX = 0, int32_t srcY = 0, int32_t rop = SRCCOPY,
                      OLE_COLOR mask = kNo);
    void PaintDisabledPicture(const StdPicture& picture, int32_t x, int32_t y, int32_t w, int32_t h,
                              int32_t srcX, int32_t srcY, OLE_COLOR mask, OLE_COLOR highlight,
                              OLE_COLOR shadow);
    StdPicture ExtractIcon(OLE_COLOR maskRgb) const;
    StdPicture Image() const;
    static StdPicture BitmapToPicture(const QImage& bitmap);
    static StdPicture IconToPicture(const QImage& icon);

    // The RGB value of a colour under the application palette; kNoColor stays.
    OLE_COLOR TranslateColor(OLE_COLOR colour) const;
    static void NormalizeRect(int32_t& l, int32_t& t, int32_t& r, int32_t& b);
    // A negative left removes clipping.
    void SetClipRect(int32_t l, int32_t t, int32_t r, int32_t b);
    std::optional<QRect> ClipRect() const { return m_clip; }
    // Bottom-up rows of blue, green, red bytes, each row padded to 4 bytes.
    void SetDIBits(int32_t x, int32_t y, int32_t w, int32_t h, const QByteArray& bits,
                   int32_t rop = SRCCOPY);
    // kNoColor outside the surface.
    OLE_COLOR GetPixel(int32_t x, int32_t y) const;
    void SetPixel(int32_t x, int32_t y, OLE_COLOR colour);

private:
    static constexpr OLE_COLOR kNo = menuskin::kNoColor;

    QColor color(OLE_COLOR c) const;
    QRect edgeRect(int32_t l, int32_t t, int32_t r, int32_t b) const;
    QImage* target(QImage* dest) const;
    QBrush resolved(const QBrush& brush) const;
    void begin(QPainter& p, QImage* on, bool useMix) const;
    void resetState();
    // Picks the pen a drawing names (a colour or a pen), if any.
    void takePen(OLE_COLOR colour, std::optional<QPen> pen);
    // Makes the surface at the picture's size if there is none; 0 sizes
    // become the picture's.
    void sizeForPicture(const StdPicture& picture, int32_t& w, int32_t& h);

    QImage* m_image = nullptr;
    std::unique_ptr<QImage> m_own;
    // What a surface without an image of its own draws on.
    std::unique_ptr<QImage> m_placeholder;
    cMemoryDC* m_parent = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;

    QColor m_textColor = Qt::black;
    QColor m_backColor = Qt::white;
    int32_t m_backStyle = OPAQUE;
    int32_t m_rop2 = R2_COPYPEN;
    std::optional<QRect> m_clip;
    QPoint m_current;
    QFont m_font;
    QBrush m_brush;
    QPen m_pen;
};
