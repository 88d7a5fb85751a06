/*
 * Draws on an off-screen QImage with the calls and rules of a GDI device context. Init attaches an
 * image, its own or the caller's, and resets the state (colours, font, pen, brush, clip, mix mode,
 * current point) that later drawing calls read. Lines, fills and text open a short-lived QPainter
 * that begin sets up from this state, while the pixel copies go through transfer, which applies a
 * raster operation. Without a created surface drawing does nothing, except that painting a picture
 * creates one at the picture's size. Rectangles are given as left, top, right and bottom, with
 * right and bottom outside the area.
 */
#include "cMemoryDC.h"

#include "StdFont.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <qdrawutil.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using menuskin::OLE_COLOR;

constexpr int kDpi = 96;
// 96 / 0.0254 is 3779.5, rounded up. QFontMetrics and QPainter read this density from the image,
// so it has to agree with kDpi.
constexpr int kDotsPerMeter = 3780; // 96 pixels per inch
constexpr QRgb kRgbMask = 0x00FFFFFF;

// A size of zero or less becomes one pixel, because a QImage of no size is null and cannot be
// painted on.
QImage newSurface(int w, int h) {
    QImage image(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
    image.fill(Qt::black);
    image.setDotsPerMeterX(kDotsPerMeter);
    image.setDotsPerMeterY(kDotsPerMeter);
    return image;
}

// The copy loops read rows as QRgb, so their source must have this 32-bit layout. An image already
// in it is returned without copying its pixels.
QImage asRgb32(const QImage& image) {
    return image.format() == QImage::Format_RGB32 ? image
                                                  : image.convertToFormat(QImage::Format_RGB32);
}

// OLE_COLOR keeps red in the lowest byte and QRgb keeps it in the third, so 0x0000FF becomes
// opaque red, 0xFFFF0000. The top byte is dropped without a palette lookup; a system colour has to
// go through TranslateColor first.
QRgb rgbOf(OLE_COLOR c) {
    return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// A raster operation without a pattern on one pixel: bit k of the code's
// operation byte gives the result for source bit (k & 2) and destination
// bit (k & 1).
QRgb rop3(int32_t rop, QRgb s, QRgb d) {
    // Two worked codes: 0xCC has bits 2 and 3 set, which gives (s & ~d) | (s & d), the source
    // itself; 0x66 has bits 1 and 2 set, which gives (~s & d) | (s & ~d), the exclusive or. The
    // upper four bits of the byte are not looked at.
    const uint32_t code = (static_cast<uint32_t>(rop) >> 16) & 0xFF;
    uint32_t r = 0;
    for (uint32_t k = 0; k < 4; ++k) {
        if ((code >> k) & 1u)
            r |= ((k & 2u) ? s : ~s) & ((k & 1u) ? d : ~d);
    }
    // The complements flip the alpha byte too, so it is cut off and set to opaque again.
    return 0xFF000000u | (r & kRgbMask);
}

// Writes src at (x, y) of dst with the raster operation, inside clip.
void transfer(QImage& dst, int x, int y, const QImage& srcAny, int32_t rop,
              const std::optional<QRect>& clip) {
    const QImage src = asRgb32(srcAny);
    // The area is kept in destination coordinates, and subtracting x and y leads back to the
    // source. With x = -3 the area starts at column 0 and reads from source column 3, so what
    // hangs over the left or top edge is skipped and not shifted.
    QRect area = QRect(x, y, src.width(), src.height()) & dst.rect();
    if (clip)
        area &= *clip;
    if (area.isEmpty())
        return;
    if (rop == cMemoryDC::SRCCOPY) {
        QPainter p(&dst);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(area.topLeft(), src, area.translated(-x, -y));
        return;
    }
    for (int j = area.top(); j <= area.bottom(); ++j) {
        // Rows are written as QRgb, so the destination must hold 32-bit pixels here; just the
        // source is converted.
        auto* line = reinterpret_cast<QRgb*>(dst.scanLine(j));
        const auto* from = reinterpret_cast<const QRgb*>(src.constScanLine(j - y));
        for (int i = area.left(); i <= area.right(); ++i)
            line[i] = rop3(rop, from[i - x], line[i]);
    }
}

// The source over the destination area where it is not the mask colour,
// composed aside and written in one step.
void transCopy(QImage& dst, int x, int y, const QImage& srcAny, OLE_COLOR mask) {
    if (mask == menuskin::kNoColor) {
        transfer(dst, x, y, srcAny, cMemoryDC::SRCCOPY, std::nullopt);
        return;
    }
    const QImage src = asRgb32(srcAny);
    // The copy has the size of the source even where that hangs over the destination's edge, so
    // both rows can share one index. The pixels outside are filler, which transfer cuts off again.
    QImage work = dst.copy(QRect(x, y, src.width(), src.height()));
    const QRgb key = rgbOf(mask) & kRgbMask;
    for (int j = 0; j < work.height(); ++j) {
        auto* line = reinterpret_cast<QRgb*>(work.scanLine(j));
        const auto* from = reinterpret_cast<const QRgb*>(src.constScanLine(j));
        for (int i = 0; i < work.width(); ++i) {
            if ((from[i] & kRgbMask) != key)
                line[i] = from[i];
        }
    }
    transfer(dst, x, y, work, cMemoryDC::SRCCOPY, std::nullopt);
}

// Nearer black than white, as a conversion to one bit per pixel decides.
bool isDark(QRgb p) {
    // Compares the squared distances to black and to white, which comes down to r + g + b <=
    // 382.5. Grey 127 (sum 381) is dark, grey 128 (sum 384) is not.
    const int r = qRed(p), g = qGreen(p), b = qBlue(p);
    return r * r + g * g + b * b <=
           (255 - r) * (255 - r) + (255 - g) * (255 - g) + (255 - b) * (255 - b);
}

// Draws the embossed look of a disabled image. The pixels that are dark and not the mask colour
// form a shape, which is painted twice on a copy of the destination; where the shape has no pixel,
// the destination shows through. Of the source's own colours nothing is left.
void disabledCopy(QImage& dst, int x, int y, const QImage& srcAny, OLE_COLOR mask,
                  OLE_COLOR highlight, OLE_COLOR shadow) {
    const QImage src = asRgb32(srcAny);
    const int w = src.width(), h = src.height();
    // With no mask colour the key has its top byte set, which a pixel cut down by kRgbMask cannot
    // match, so darkness alone decides.
    const QRgb key = mask == menuskin::kNoColor ? 0xFFFFFFFFu : (rgbOf(mask) & kRgbMask);
    std::vector<bool> dark(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int j = 0; j < h; ++j) {
        const auto* from = reinterpret_cast<const QRgb*>(src.constScanLine(j));
        for (int i = 0; i < w; ++i)
            dark[static_cast<size_t>(j * w + i)] = (from[i] & kRgbMask) != key && isDark(from[i]);
    }
    QImage work = dst.copy(QRect(x, y, w, h));
    // The bounds include the offset, so the shifted shape loses its last row and column and does
    // not write outside the work image.
    const auto paintDark = [&](int offset, QRgb colour) {
        for (int j = 0; j + offset < h; ++j)
            for (int i = 0; i + offset < w; ++i)
                if (dark[static_cast<size_t>(j * w + i)])
                    work.setPixel(i + offset, j + offset, colour);
    };
    // The highlight goes first, one pixel down and right, so that the shadow covers it where the
    // two overlap. A single dark pixel at (4, 4) ends as shadow at (4, 4) and highlight at (5, 5).
    paintDark(1, rgbOf(highlight));
    paintDark(0, rgbOf(shadow));
    transfer(dst, x, y, work, cMemoryDC::SRCCOPY, std::nullopt);
}

// Mix modes Qt can draw; the others draw as a plain copy.
QPainter::CompositionMode mixMode(int32_t rop2) {
    switch (rop2) {
    case cMemoryDC::R2_NOTMERGEPEN:
        return QPainter::RasterOp_NotSourceAndNotDestination;
    case cMemoryDC::R2_MASKNOTPEN:
        return QPainter::RasterOp_NotSourceAndDestination;
    case cMemoryDC::R2_NOTCOPYPEN:
        return QPainter::RasterOp_NotSource;
    case cMemoryDC::R2_MASKPENNOT:
        return QPainter::RasterOp_SourceAndNotDestination;
    case cMemoryDC::R2_NOT:
        return QPainter::RasterOp_NotDestination;
    case cMemoryDC::R2_XORPEN:
        return QPainter::RasterOp_SourceXorDestination;
    case cMemoryDC::R2_NOTMASKPEN:
        return QPainter::RasterOp_NotSourceOrNotDestination;
    case cMemoryDC::R2_MASKPEN:
        return QPainter::RasterOp_SourceAndDestination;
    case cMemoryDC::R2_NOTXORPEN:
        return QPainter::RasterOp_NotSourceXorDestination;
    // Destination mode leaves the pixels as they are, so the drawing calls need no special case
    // for this mode.
    case cMemoryDC::R2_NOP:
        return QPainter::CompositionMode_Destination;
    case cMemoryDC::R2_MERGENOTPEN:
        return QPainter::RasterOp_NotSourceOrDestination;
    case cMemoryDC::R2_MERGEPEN:
        return QPainter::RasterOp_SourceOrDestination;
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

// The size comes in points from the caller, because a QFont set in pixels reports -1 as its point
// size.
std::unique_ptr<StdFont> stdFontOf(const QFont& f, double points) {
    auto font = std::make_unique<StdFont>();
    font->SetName(f.family());
    font->SetBold(f.weight() >= QFont::DemiBold);
    font->SetWeight(f.weight());
    font->SetItalic(f.italic());
    font->SetUnderline(f.underline());
    font->SetStrikethrough(f.strikeOut());
    font->SetSize(points);
    return font;
}

// A QFont holds a pixel size or a point size, and the one not set reads as -1. Points are
// converted at 96 pixels per inch whatever the screen has: 9 points give 12 pixels.
int pixelSizeOf(const QFont& f) {
    if (f.pixelSize() > 0)
        return f.pixelSize();
    return static_cast<int>(std::lround(f.pointSizeF() * kDpi / 72.0));
}

std::unique_ptr<StdFont> systemFont(const char* className) {
    const QFont f = QApplication::font(className);
    // The reverse of pixelSizeOf for a font set in pixels: 12 pixels give 9 points.
    const double points = f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize() * 72.0 / kDpi;
    return stdFontOf(f, points);
}

// The text as shown: "&x" shows x underlined, "&&" shows one "&".
QString withoutMnemonics(const QString& text, bool prefixes) {
    if (!prefixes)
        return text;
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Stepping over the mark and adding the next character unseen is what turns "&&" into one
        // "&". A lone "&" at the very end has nothing to mark and is kept.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

QPen solidPen(const QColor& c) {
    QPen pen(c);
    pen.setWidth(1);
    return pen;
}

} // namespace

cMemoryDC::~cMemoryDC() {
    Destroy();
    m_image = nullptr;
}

// With memoryDC the surface draws on the caller's image without owning it, so that image must
// outlive its use here. The width and height are recorded as given and not read from the image;
// they serve as the default wherever a size or edge is left open.
QImage* cMemoryDC::Init(int32_t width, int32_t height, cMemoryDC* parent, QImage* memoryDC) {
    if (IsCreated()) {
        // Destroy leaves a caller's image attached, so the pointer is cleared here as well.
        Destroy();
        m_image = nullptr;
    }
    m_width = width;
    m_height = height;
    // The defaults come first because the parent's settings are laid over some of them below.
    resetState();
    if (memoryDC) {
        m_image = memoryDC;
    } else {
        m_own = std::make_unique<QImage>(newSurface(width, height));
        m_image = m_own.get();
    }
    // Kept as a bare pointer, since target and LoadBlt fall back on the parent's image; the parent
    // must therefore stay alive while it can be used this way.
    m_parent = parent;
    // The text settings are copied once, so later changes to the parent are not followed. Pen,
    // brush, clip and mix mode are not taken over.
    if (parent && parent->IsCreated()) {
        m_textColor = parent->m_textColor;
        m_backColor = parent->m_backColor;
        m_backStyle = parent->m_backStyle;
        m_font = parent->m_font;
    }
    return m_image;
}

void cMemoryDC::resetState() {
    m_textColor = Qt::black;
    m_backColor = Qt::white;
    m_backStyle = OPAQUE;
    m_rop2 = R2_COPYPEN;
    m_clip.reset();
    m_current = {};
    m_font = QGuiApplication::font();
    // The font is fixed in pixels so that its size no longer depends on a device's density. Qt
    // refuses a pixel size of zero or less, hence the lower bound.
    m_font.setPixelSize(std::max(1, pixelSizeOf(m_font)));
    m_brush = QBrush(Qt::white);
    m_pen = solidPen(Qt::black);
}

void cMemoryDC::Destroy() {
    if (!IsCreated())
        return;
    resetState();
    m_parent = nullptr;
    // A caller's image stays where it is; only the surface's own goes.
    if (m_own) {
        m_own.reset();
        m_image = nullptr;
    }
}

// Hands the surface's own image to the caller and goes on with newBitmap, if there is one. The
// result is null when the surface was drawing on a caller's image. The recorded width and height
// stay as Init set them.
std::unique_ptr<QImage> cMemoryDC::DetachBitmap(std::unique_ptr<QImage> newBitmap) {
    std::unique_ptr<QImage> old = std::move(m_own);
    if (newBitmap) {
        m_own = std::move(newBitmap);
        m_image = m_own.get();
    } else if (IsCreated()) {
        if (!m_placeholder)
            m_placeholder = std::make_unique<QImage>(newSurface(1, 1));
        if (old)
            m_image = m_placeholder.get();
    }
    return old;
}

// The palette is read at the moment of the call. SetForeColor and SetBackColor store the result,
// so a system colour set there does not follow a later palette change.
QColor cMemoryDC::color(OLE_COLOR c) const {
    return menuskin::ToQColor(c, QGuiApplication::palette());
}

cMemoryDC::OLE_COLOR cMemoryDC::TranslateColor(OLE_COLOR colour) const {
    // The no-colour value passes through unchanged, so that callers can still test for it.
    if (colour == kNo)
        return kNo;
    return menuskin::FromQColor(color(colour)) & 0xFFFFFF;
}

// A right edge left of l, or a bottom edge above t, stands for the surface's own edge: l = 0 and r
// = -1 reach the full width. QRect counts its corner points as inside, hence the minus one: (0, 0,
// 10, 5) gives 10 by 5 pixels. Equal edges give an empty rectangle.
QRect cMemoryDC::edgeRect(int32_t l, int32_t t, int32_t r, int32_t b) const {
    if (r < l)
        r = m_width;
    if (b < t)
        b = m_height;
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

// A copy without a destination goes to the parent's image; without a parent the result is null,
// and the callers then do nothing.
QImage* cMemoryDC::target(QImage* dest) const {
    if (dest)
        return dest;
    return m_parent ? m_parent->hDC() : nullptr;
}

QBrush cMemoryDC::resolved(const QBrush& brush) const {
    // The checkerboard draws in the surface's colours of the moment.
    if (brush.style() != Qt::Dense4Pattern)
        return brush;
    // The even tile size lets the one-pixel checks repeat without a seam. Cells whose x + y is
    // even, the corner among them, take the background colour.
    QImage tile(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            tile.setPixel(x, y, ((x + y) & 1) ? m_textColor.rgb() : m_backColor.rgb());
    return QBrush(tile);
}

// The caller owns the painter, and it ends when it goes out of scope. The mix mode is meant for
// the pen-drawn shapes (lines, rectangles, ellipses); the other callers pass false and draw
// plainly.
void cMemoryDC::begin(QPainter& p, QImage* on, bool useMix) const {
    p.begin(on);
    // The clip is in this surface's coordinates and would mean nothing on another image.
    if (m_clip && on == m_image)
        p.setClipRect(*m_clip);
    p.setCompositionMode(useMix ? mixMode(m_rop2) : QPainter::CompositionMode_SourceOver);
    p.setFont(m_font);
    if (m_backStyle == OPAQUE) {
        p.setBackgroundMode(Qt::OpaqueMode);
        p.setBackground(m_backColor);
    }
}

int32_t cMemoryDC::FontHeight() const {
    return IsCreated() ? QFontMetrics(m_font, m_image).height() : 0;
}

std::unique_ptr<StdFont> cMemoryDC::Font() const {
    if (!IsCreated())
        return nullptr;
    auto font = stdFontOf(m_font, pixelSizeOf(m_font) * 72.0 / kDpi);
    // Reports the family that font matching really picked, which may differ from the one asked
    // for.
    font->SetName(QFontInfo(m_font).family().left(79));
    return font;
}

void cMemoryDC::SetFont(const StdFont* font) {
    if (!IsCreated() || !font)
        return;
    QFont f(font->Name().left(31));
    // The product is rounded but the division by 72 cuts off: 8 points give 768 and then 10
    // pixels, not 11. Font converts back from pixels, so it reports 7.5 points for that font.
    const auto scaled = static_cast<long>(std::lround(font->Size() * kDpi));
    f.setPixelSize(std::max(1, static_cast<int>(scaled / 72)));
    // Boldness comes from the weight alone; the Bold flag is not read. A weight of zero or less
    // keeps the QFont default, and the clamp holds the value in the range Qt accepts.
    if (font->Weight() > 0)
        f.setWeight(static_cast<QFont::Weight>(std::clamp(font->Weight(), 1, 1000)));
    f.setItalic(font->Italic());
    f.setUnderline(font->Underline());
    f.setStrikeOut(font->Strikethrough());
    m_font = f;
}

std::unique_ptr<StdFont> cMemoryDC::SystemIconFont() {
    return systemFont("QListView");
}

std::unique_ptr<StdFont> cMemoryDC::SystemMenuFont() {
    return systemFont("QMenu");
}

cMemoryDC::OLE_COLOR cMemoryDC::ForeColor() const {
    return IsCreated() ? menuskin::FromQColor(m_textColor) : 0;
}
void cMemoryDC::SetForeColor(OLE_COLOR c) {
    if (IsCreated() && c != kNo)
        m_textColor = color(c);
}
cMemoryDC::OLE_COLOR cMemoryDC::BackColor() const {
    return IsCreated() ? menuskin::FromQColor(m_backColor) : 0;
}
void cMemoryDC::SetBackColor(OLE_COLOR c) {
    if (IsCreated() && c != kNo)
        m_backColor = color(c);
}
int32_t cMemoryDC::BackStyle() const {
    return IsCreated() ? m_backStyle : 0;
}
void cMemoryDC::SetBackStyle(int32_t style) {
    if (IsCreated() && (style == TRANSPARENT || style == OPAQUE))
        m_backStyle = style;
}
int32_t cMemoryDC::DrawMode() const {
    return IsCreated() ? m_rop2 : 0;
}
void cMemoryDC::SetDrawMode(int32_t rop2) {
    if (IsCreated() && rop2 >= R2_BLACK && rop2 <= R2_WHITE)
        m_rop2 = rop2;
}

// The brush is only a marker for the pattern and carries no useful colours. resolved puts them in
// when something is painted, so changing ForeColor or BackColor afterwards changes how the same
// brush draws.
QBrush cMemoryDC::DotBrush() const {
    return IsCreated() ? QBrush(Qt::Dense4Pattern) : QBrush();
}

void cMemoryDC::SetBrush(std::optional<QBrush> brush) {
    if (!IsCreated())
        return;
    m_brush = brush ? *brush : QBrush(Qt::white);
}

// A colour wins over a pen passed along with it. Whichever is used becomes the surface's pen and
// stays for later calls; with neither, the current pen remains. The test before SetPen matters,
// because an empty value there would bring back the black default.
void cMemoryDC::takePen(OLE_COLOR colour, std::optional<QPen> pen) {
    if (colour != kNo)
        pen = solidPen(color(colour));
    if (pen)
        SetPen(pen);
}

void cMemoryDC::SetPen(std::optional<QPen> pen) {
    if (!IsCreated())
        return;
    m_pen = pen ? *pen : solidPen(Qt::black);
}

QBrush cMemoryDC::CreateBrush(OLE_COLOR colour, int32_t style, int32_t hatch) const {
    // Indexed by the hatch number, so the order must not change. A number outside 0 to 5 gives a
    // solid brush.
    static constexpr std::array<Qt::BrushStyle, 6> kHatches{Qt::HorPattern,   Qt::VerPattern,
                                                            Qt::FDiagPattern, Qt::BDiagPattern,
                                                            Qt::CrossPattern, Qt::DiagCrossPattern};
    switch (style) {
    case BS_NULL:
        return QBrush(Qt::NoBrush);
    case BS_HATCHED:
        return QBrush(color(colour), hatch >= 0 && hatch < 6 ? kHatches[static_cast<size_t>(hatch)]
                                                             : Qt::SolidPattern);
    default:
        return QBrush(color(colour));
    }
}

QPen cMemoryDC::CreatePen(OLE_COLOR colour, int32_t style, int32_t width) const {
    // Indexed by the style number, with a solid line for a number out of range. The width is at
    // least 1, as Qt gives 0 a meaning of its own and refuses negative widths.
    static constexpr std::array<Qt::PenStyle, 6> kStyles{
        Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine, Qt::NoPen};
    QPen pen(color(colour));
    pen.setStyle(style >= 0 && style < 6 ? kStyles[static_cast<size_t>(style)] : Qt::SolidLine);
    pen.setWidth(std::max(1, width));
    return pen;
}

void cMemoryDC::Cls(OLE_COLOR fill, const QBrush* brush) {
    FillRect(0, 0, m_width, m_height, fill, brush);
}

void cMemoryDC::FillRect(int32_t l, int32_t t, int32_t r, int32_t b, OLE_COLOR fill,
                         const QBrush* brush) {
    if (!IsCreated())
        return;
    QBrush use;
    // A colour wins over the brush; with neither there is nothing to fill with.
    if (fill != kNo)
        use = QBrush(color(fill));
    else if (brush)
        use = *brush;
    else
        return;
    QPainter p;
    begin(p, m_image, false);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(edgeRect(l, t, r, b), resolved(use));
}

void cMemoryDC::FillGradient(int32_t l, int32_t t, int32_t r, int32_t b, OLE_COLOR first,
                             OLE_COLOR second, bool vertical) {
    // Unlike in FillRect, a right edge left of l is not read as the surface's edge here; nothing
    // is drawn.
    if (!IsCreated() || r <= l || b <= t)
        return;
    // From the centre of the first pixel row or column to that of the last,
    // so both edges show their colours exactly.
    QLinearGradient g(vertical ? QPointF(l, t + 0.5) : QPointF(l + 0.5, t),
                      vertical ? QPointF(l, b - 0.5) : QPointF(r - 0.5, t));
    g.setColorAt(0, color(first));
    g.setColorAt(1, color(second));
    QPainter p;
    begin(p, m_image, false);
    p.fillRect(QRect(QPoint(l, t), QPoint(r - 1, b - 1)), g);
}

void cMemoryDC::DrawEdge(int32_t l, int32_t t, int32_t r, int32_t b, int32_t edge, int32_t flags) {
    if (!IsCreated())
        return;
    const QRect rect = edgeRect(l, t, r, b);
    const QPalette pal = QGuiApplication::palette();
    // This points into pal, so the local palette has to live until the drawing below is done.
    const QBrush* fill = (flags & BF_MIDDLE) ? &pal.button() : nullptr;
    const bool outerSunken = edge & BDR_SUNKENOUTER;
    const bool innerSunken = edge & BDR_SUNKENINNER;
    const bool outer = edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER);
    const bool inner = edge & (BDR_RAISEDINNER | BDR_SUNKENINNER);
    QPainter p;
    begin(p, m_image, false);
    // Two lines of the same sense make a full raised or sunken panel. Two of opposite sense, such
    // as raised outside and sunken inside, make an etched groove or ridge. A single line, outer or
    // inner, gives a one-pixel panel.
    if (outer && inner && outerSunken == innerSunken)
        qDrawWinPanel(&p, rect, pal, outerSunken, fill);
    else if (outer && inner)
        qDrawShadeRect(&p, rect, pal, outerSunken, 1, 0, fill);
    else
        qDrawShadePanel(&p, rect, pal, outer ? outerSunken : innerSunken, 1, fill);
}

void cMemoryDC::DrawFrameControl(int32_t l, int32_t t, int32_t r, int32_t b, int32_t type,
                                 int32_t state) {
    if (!IsCreated())
        return;
    // The application's style does the drawing, so the controls follow its look. The flags are
    // first turned into style states, then type and kind choose the element; an unknown type draws
    // nothing.
    QStyleOption option;
    option.rect = edgeRect(l, t, r, b);
    option.palette = QGuiApplication::palette();
    option.state = QStyle::State_None;
    if (!(state & DFCS_INACTIVE))
        option.state |= QStyle::State_Enabled;
    option.state |= (state & DFCS_CHECKED) ? QStyle::State_On : QStyle::State_Off;
    if (state & DFCS_PUSHED)
        option.state |= QStyle::State_Sunken;
    // The low byte names the kind of control, while the states tested above lie in higher bits.
    // The clamps below keep an unknown kind inside the tables, so a menu kind above 2 draws the
    // last entry.
    const int kind = state & 0xFF;
    QStyle::PrimitiveElement element = QStyle::PE_IndicatorArrowRight;
    switch (type) {
    case DFC_MENU:
        static constexpr std::array<QStyle::PrimitiveElement, 3> kMenu{
            QStyle::PE_IndicatorArrowRight, QStyle::PE_IndicatorMenuCheckMark,
            QStyle::PE_IndicatorRadioButton};
        element = kMenu[static_cast<size_t>(std::clamp(kind, 0, 2))];
        // A check mark or bullet has to be marked as on, since the style may otherwise draw it
        // empty.
        if (kind != DFCS_MENUARROW)
            option.state |= QStyle::State_On;
        break;
    case DFC_SCROLL:
        static constexpr std::array<QStyle::PrimitiveElement, 4> kScroll{
            QStyle::PE_IndicatorArrowUp, QStyle::PE_IndicatorArrowDown,
            QStyle::PE_IndicatorArrowLeft, QStyle::PE_IndicatorArrowRight};
        element = kScroll[static_cast<size_t>(std::clamp(kind, 0, 3))];
        break;
    case DFC_BUTTON:
        element = (kind & DFCS_BUTTONPUSH)    ? QStyle::PE_PanelButtonCommand
                  : (kind & DFCS_BUTTONRADIO) ? QStyle::PE_IndicatorRadioButton
                                              : QStyle::PE_IndicatorCheckBox;
        break;
    // Whatever the kind, a caption button shows the style's close icon.
    case DFC_CAPTION: {
        QPainter p;
        begin(p, m_image, false);
        const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_TitleBarCloseButton);
        icon.paint(&p, option.rect);
        return;
    }
    default:
        return;
    }
    QPainter p;
    begin(p, m_image, false);
    QApplication::style()->drawPrimitive(element, &option, &p);
}

void cMemoryDC::FrameRect(int32_t l, int32_t t, int32_t r, int32_t b, OLE_COLOR colour,
                          const QBrush* brush) {
    if (!IsCreated() || r <= l || b <= t)
        return;
    const QBrush use = colour != kNo ? QBrush(color(colour)) : brush ? *brush : QBrush();
    if (use.style() == Qt::NoBrush)
        return;
    QPainter p;
    begin(p, m_image, false);
    // Resolved once, so the four strips share one tile. They lie just inside the right and bottom
    // edges: (0, 0, 10, 5) paints rows 0 and 4 and columns 0 and 9.
    const QBrush fill = resolved(use);
    p.fillRect(QRect(l, t, r - l, 1), fill);
    p.fillRect(QRect(l, b - 1, r - l, 1), fill);
    p.fillRect(QRect(l, t, 1, b - t), fill);
    p.fillRect(QRect(r - 1, t, 1, b - t), fill);
}

void cMemoryDC::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, OLE_COLOR colour,
                         std::optional<QPen> pen) {
    if (!IsCreated())
        return;
    takePen(colour, std::move(pen));
    // A negative x1 means "go on from the last end point", and y1 is then ignored. The end point
    // is stored even when nothing gets drawn, so a chain of calls makes a connected outline
    // without painting the joints twice.
    const QPoint from = x1 >= 0 ? QPoint(x1, y1) : m_current;
    const QPoint to(x2, y2);
    m_current = to;
    if (from == to)
        return;
    // The end point itself stays undrawn: step back one pixel along the
    // longer axis.
    const int dx = to.x() - from.x(), dy = to.y() - from.y();
    QPoint last;
    // From (0, 0) to (10, 4) x steps back to 9 and y becomes 9 * 4 / 10 = 3.6, rounded to 4, so
    // the line ends at (9, 4). The longer axis cannot have length zero here, because equal points
    // have already returned, so neither division is by zero.
    if (std::abs(dx) >= std::abs(dy)) {
        const int x = to.x() - (dx > 0 ? 1 : -1);
        last = QPoint(x, from.y() + static_cast<int>(std::lround(double(x - from.x()) * dy / dx)));
    } else {
        const int y = to.y() - (dy > 0 ? 1 : -1);
        last = QPoint(from.x() + static_cast<int>(std::lround(double(y - from.y()) * dx / dy)), y);
    }
    QPainter p;
    begin(p, m_image, true);
    p.setPen(m_pen);
    // A line one pixel long has no second point left and is drawn as a dot.
    if (last == from)
        p.drawPoint(from);
    else
        p.drawLine(from, last);
}

void cMemoryDC::Rectangle(int32_t l, int32_t t, int32_t r, int32_t b, OLE_COLOR fill,
                          std::optional<QBrush> brush, OLE_COLOR outline, std::optional<QPen> pen) {
    if (!IsCreated())
        return;
    // A brush or pen given here becomes the surface's own and stays for later calls, with a colour
    // winning over either.
    if (fill != kNo)
        brush = QBrush(color(fill));
    if (brush)
        SetBrush(brush);
    takePen(outline, std::move(pen));
    const QRect rect = edgeRect(l, t, r, b);
    QPainter p;
    begin(p, m_image, true);
    p.setPen(m_pen);
    p.setBrush(resolved(m_brush));
    // A one-pixel outline makes drawRect cover one pixel more than the rectangle's size each way.
    // Shrinking by one keeps (0, 0, 10, 5) to exactly 10 by 5 pixels, outline included.
    p.drawRect(rect.adjusted(0, 0, -1, -1));
}

void cMemoryDC::DrawEllipse(int32_t l, int32_t t, int32_t r, int32_t b, OLE_COLOR outline,
                            std::optional<QPen> pen) {
    if (!IsCreated())
        return;
    takePen(outline, std::move(pen));
    QPainter p;
    begin(p, m_image, true);
    p.setPen(m_pen);
    // An ellipse is an outline only; the surface's brush is neither used nor changed.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(edgeRect(l, t, r, b).adjusted(0, 0, -1, -1));
}

void cMemoryDC::BitBlt(QImage* dest, int32_t x, int32_t y, int32_t w, int32_t h, int32_t srcX,
                       int32_t srcY, int32_t rop) const {
    QImage* to = target(dest);
    if (!IsCreated() || !to)
        return;
    // The source is copied out before writing, so moving an area within the same surface reads the
    // old pixels even where the two overlap. A width or height of 0 means that of the whole
    // surface, and the clip counts only when the surface copies onto itself.
    transfer(*to, x, y, m_image->copy(srcX, srcY, w ? w : m_width, h ? h : m_height), rop,
             to == m_image ? m_clip : std::nullopt);
}

void cMemoryDC::LoadBlt(const QImage* src, int32_t srcX, int32_t srcY, int32_t x, int32_t y,
                        int32_t w, int32_t h, int32_t rop) {
    // The opposite direction to BitBlt: from src, or else the parent's image, into this surface. A
    // size of 0 still means this surface's size, not that of the source.
    const QImage* from = src ? src : (m_parent ? m_parent->hDC() : nullptr);
    if (!IsCreated() || !from)
        return;
    transfer(*m_image, x, y, from->copy(srcX, srcY, w ? w : m_width, h ? h : m_height), rop,
             m_clip);
}

void cMemoryDC::StretchBlt(QImage* dest, int32_t x, int32_t y, int32_t w, int32_t h, int32_t srcX,
                           int32_t srcY, int32_t srcW, int32_t srcH, int32_t rop) const {
    QImage* to = target(dest);
    if (!IsCreated() || !to)
        return;
    w = w ? w : m_width;
    h = h ? h : m_height;
    srcW = srcW ? srcW : m_width;
    srcH = srcH ? srcH : m_height;
    // Negative sizes mirror, as the copy runs the other way.
    QImage part = m_image->copy(QRect(srcX, srcY, std::abs(srcW), std::abs(srcH)).normalized());
    // Each axis is flipped when exactly one of its two sizes is negative; two negative sizes
    // cancel out.
    part = part.mirrored((w < 0) != (srcW < 0), (h < 0) != (srcH < 0));
    // Fast scaling repeats or drops pixels and does not blend them, so no new colours appear.
    part = part.scaled(std::abs(w), std::abs(h), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // A negative size extends back from the given point: x = 20 with w = -8 fills columns 12 to
    // 19.
    transfer(*to, w < 0 ? x + w : x, h < 0 ? y + h : y, part, rop,
             to == m_image ? m_clip : std::nullopt);
}

void cMemoryDC::TransBlt(QImage* dest, int32_t x, int32_t y, int32_t w, int32_t h, int32_t srcX,
                         int32_t srcY, OLE_COLOR mask) const {
    QImage* to = target(dest);
    if (!IsCreated() || !to)
        return;
    // Translating first lets the mask be a system colour. Pixels are then compared exactly, so a
    // shade next to the mask colour is still copied.
    transCopy(*to, x, y, m_image->copy(srcX, srcY, w ? w : m_width, h ? h : m_height),
              TranslateColor(mask));
}

void cMemoryDC::DisabledBlt(QImage* dest, int32_t x, int32_t y, int32_t w, int32_t h, int32_t srcX,
                            int32_t srcY, OLE_COLOR mask, OLE_COLOR highlight,
                            OLE_COLOR shadow) const {
    QImage* to = target(dest);
    if (!IsCreated() || !to)
        return;
    disabledCopy(*to, x, y, m_image->copy(srcX, srcY, w ? w : m_width, h ? h : m_height),
                 TranslateColor(mask), TranslateColor(highlight), TranslateColor(shadow));
}

// With DT_CALCRECT nothing is drawn; r and b are changed to fit the text while l and t stay.
// Otherwise the text is drawn in the surface's text colour and the rectangle is left alone.
void cMemoryDC::DrawText(const QString& text, int32_t& l, int32_t& t, int32_t& r, int32_t& b,
                         int32_t format) {
    if (!IsCreated())
        return;
    int flags = (format & DT_CENTER)  ? Qt::AlignHCenter
                : (format & DT_RIGHT) ? Qt::AlignRight
                                      : Qt::AlignLeft;
    // Vertical centring and bottom alignment count for single lines only; other text starts at the
    // top.
    if (format & DT_SINGLELINE) {
        flags |= Qt::TextSingleLine;
        flags |= (format & DT_VCENTER)  ? Qt::AlignVCenter
                 : (format & DT_BOTTOM) ? Qt::AlignBottom
                                        : Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
    }
    if (format & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    if (format & DT_EXPANDTABS)
        flags |= Qt::TextExpandTabs;
    if (format & DT_NOCLIP)
        flags |= Qt::TextDontClip;
    if (format & DT_HIDEPREFIX)
        flags |= Qt::TextHideMnemonic;
    else if (!(format & DT_NOPREFIX))
        flags |= Qt::TextShowMnemonic;
    const QFontMetrics metrics(m_font, m_image);
    QString shown = text;
    // Shortened before any measuring, so DT_CALCRECT reports the size of the cut text. The flags
    // go along so that hidden "&" marks are not counted in the width.
    if (format & DT_END_ELLIPSIS)
        shown = metrics.elidedText(text, Qt::ElideRight, r - l, flags);
    if ((format & DT_CALCRECT) && !(format & DT_WORDBREAK) && !shown.contains(QLatin1Char('\n'))) {
        // One line measures as its advance, as the width reports it.
        r = l + metrics.horizontalAdvance(withoutMnemonics(shown, !(format & DT_NOPREFIX)));
        b = t + metrics.height();
        return;
    }
    if (format & DT_CALCRECT) {
        // Wrapping needs the caller's width, at least one pixel. Without it the box is over a
        // million pixels wide, so lines break only where the text says so. Alignment is taken out
        // below, since just the size of the result is used.
        const int width = (format & DT_WORDBREAK) ? std::max(r - l, 1) : 1 << 20;
        const QRect measured = metrics.boundingRect(
            QRect(l, t, width, 1 << 20),
            flags & ~(Qt::AlignHCenter | Qt::AlignRight | Qt::AlignVCenter | Qt::AlignBottom),
            shown);
        r = l + measured.width();
        b = t + measured.height();
        return;
    }
    QPainter p;
    begin(p, m_image, false);
    p.setPen(m_textColor);
    p.drawText(QRect(QPoint(l, t), QPoint(r - 1, b - 1)), flags, shown);
}

void cMemoryDC::ExtTextOut(const QString& text, int32_t l, int32_t t, int32_t r, int32_t b,
                           int32_t x, int32_t y, int32_t options) {
    if (!IsCreated())
        return;
    const QRect rect(QPoint(l, t), QPoint(r - 1, b - 1));
    QPainter p;
    begin(p, m_image, false);
    if (options & ETO_OPAQUE)
        p.fillRect(rect, m_backColor);
    // The background above is filled before this clip is set. If begin already set the surface's
    // clip, the rectangle may only narrow it; replacing it would let text out of the clip.
    if (options & ETO_CLIPPED)
        p.setClipRect(rect, m_clip ? Qt::IntersectClip : Qt::ReplaceClip);
    p.setPen(m_textColor);
    // y names the top of the text while QPainter wants the baseline, so the ascent is added: y =
    // 10 with an ascent of 12 draws at 22.
    p.drawText(QPoint(x, y + QFontMetrics(m_font, m_image).ascent()), text);
}

// An "&" counts as an ordinary character here, unlike in the measuring done by DrawText.
int32_t cMemoryDC::TextWidth(const QString& text) const {
    return IsCreated() ? QFontMetrics(m_font, m_image).horizontalAdvance(text) : 0;
}

int32_t cMemoryDC::TextHeight(const QString& text) const {
    return IsCreated() ? QFontMetrics(m_font, m_image).height() : 0;
}

void cMemoryDC::PaintBitmap(const QImage& bitmap, int32_t x, int32_t y, int32_t w, int32_t h,
                            int32_t srcX, int32_t srcY, int32_t rop, OLE_COLOR mask) {
    if (!IsCreated() || bitmap.isNull())
        return;
    const QImage part = bitmap.copy(srcX, srcY, w, h);
    // The raster operation applies only without a mask; with one, the pixels that differ from it
    // are copied as they are.
    if (mask == kNo)
        transfer(*m_image, x, y, part, rop, m_clip);
    else
        transCopy(*m_image, x, y, part, TranslateColor(mask));
}

void cMemoryDC::sizeForPicture(const StdPicture& picture, int32_t& w, int32_t& h) {
    const int pw = StdPicture::HimetricToPixels(picture.Width());
    const int ph = StdPicture::HimetricToPixels(picture.Height());
    // An uncreated surface takes the picture's natural size, while an existing one keeps its own.
    // A w or h of 0 is then replaced by the natural size, separately for each.
    if (!IsCreated())
        Init(pw, ph);
    w = w ? w : pw;
    h = h ? h : ph;
}

void cMemoryDC::PaintPicture(const StdPicture& picture, int32_t x, int32_t y, int32_t w, int32_t h,
                             int32_t srcX, int32_t srcY, int32_t rop, OLE_COLOR mask) {
    sizeForPicture(picture, w, h);
    switch (picture.type()) {
    case StdPicture::PICTYPE_ICON: {
        // An icon carries its own transparency.
        QPainter p;
        begin(p, m_image, false);
        // The icon is scaled to w by h; the source offset, raster operation and mask play no part.
        p.drawImage(QRect(x, y, w, h), picture.image());
        break;
    }
    case StdPicture::PICTYPE_BITMAP:
        // A bitmap is not scaled: w and h say how much is cut out of it, starting at srcX and
        // srcY.
        PaintBitmap(picture.image(), x, y, w, h, srcX, srcY, rop, mask);
        break;
    case StdPicture::PICTYPE_METAFILE:
    case StdPicture::PICTYPE_ENHMETAFILE: {
        const QRect bounds = picture.picture().boundingRect();
        // An empty drawing shows nothing, and its size would be a zero divisor in the scaling
        // below.
        if (bounds.isEmpty())
            break;
        QPainter p;
        begin(p, m_image, false);
        // The steps take effect from the last to the first: the drawing's top left corner is moved
        // to the origin, scaled, then placed at (x, y). A drawing 50 wide with w = 100 is scaled
        // by 2.
        p.translate(x, y);
        p.scale(double(w) / bounds.width(), double(h) / bounds.height());
        p.drawPicture(-bounds.topLeft(), picture.picture());
        break;
    }
    default:
        break;
    }
}

void cMemoryDC::PaintDisabledPicture(const StdPicture& picture, int32_t x, int32_t y, int32_t w,
                                     int32_t h, int32_t srcX, int32_t srcY, OLE_COLOR mask,
                                     OLE_COLOR highlight, OLE_COLOR shadow) {
    // Must come first, as it may create the surface whose m_image is used below.
    sizeForPicture(picture, w, h);
    cMemoryDC work;
    work.Init(w, h);
    // The ground is the mask colour, so whatever the picture leaves transparent counts as masked
    // in DisabledBlt. The picture itself is painted without a mask, which leaves the masking to
    // that one step.
    work.Cls(mask);
    work.PaintPicture(picture, 0, 0, w, h, srcX, srcY, SRCCOPY, kNo);
    work.DisabledBlt(m_image, x, y, w, h, 0, 0, mask, highlight, shadow);
}

StdPicture cMemoryDC::ExtractIcon(OLE_COLOR maskRgb) const {
    if (!IsCreated())
        return {};
    QImage icon = m_image->copy(0, 0, m_width, m_height).convertToFormat(QImage::Format_ARGB32);
    // The mask is taken as a plain colour with no palette lookup, unlike in TransBlt. Matching
    // pixels become 0, which is fully transparent.
    const QRgb key = rgbOf(maskRgb) & kRgbMask;
    for (int j = 0; j < icon.height(); ++j) {
        auto* line = reinterpret_cast<QRgb*>(icon.scanLine(j));
        for (int i = 0; i < icon.width(); ++i)
            if ((line[i] & kRgbMask) == key)
                line[i] = 0;
    }
    return StdPicture::Icon(icon);
}

StdPicture cMemoryDC::Image() const {
    // The pixels are copied, so later drawing on the surface does not change the picture.
    return IsCreated() ? StdPicture::Bitmap(m_image->copy(0, 0, m_width, m_height)) : StdPicture();
}

StdPicture cMemoryDC::BitmapToPicture(const QImage& bitmap) {
    return StdPicture::Bitmap(bitmap);
}

StdPicture cMemoryDC::IconToPicture(const QImage& icon) {
    return StdPicture::Icon(icon);
}

void cMemoryDC::NormalizeRect(int32_t& l, int32_t& t, int32_t& r, int32_t& b) {
    if (b < t)
        std::swap(t, b);
    if (r < l)
        std::swap(l, r);
}

void cMemoryDC::SetClipRect(int32_t l, int32_t t, int32_t r, int32_t b) {
    if (!IsCreated())
        return;
    // A negative left edge removes the clip. The test looks at l as passed, before the corners are
    // sorted, so (10, 0, -5, 20) still sets a clip, from -5 to 10.
    if (l < 0) {
        m_clip.reset();
        return;
    }
    NormalizeRect(l, t, r, b);
    m_clip = QRect(l, t, r - l, b - t);
}

void cMemoryDC::SetDIBits(int32_t x, int32_t y, int32_t w, int32_t h, const QByteArray& bits,
                          int32_t rop) {
    if (!IsCreated() || w <= 0 || h <= 0)
        return;
    // Rows hold three bytes per pixel and are padded to a multiple of four: a width of 5 needs 15
    // bytes and takes 16. Working in qsizetype keeps a large width from overflowing.
    const qsizetype stride = (qsizetype(w) * 3 + 3) / 4 * 4;
    // Too few bytes for the rows named: nothing is drawn.
    if (bits.size() < stride * h)
        return;
    QImage image(w, h, QImage::Format_RGB32);
    for (int j = 0; j < h; ++j) {
        // The last row in the data is the top row of the picture, and the bytes of a pixel run
        // blue, green, red.
        const auto* row = reinterpret_cast<const uchar*>(bits.constData()) + stride * (h - 1 - j);
        for (int i = 0; i < w; ++i)
            image.setPixel(i, j, qRgb(row[i * 3 + 2], row[i * 3 + 1], row[i * 3]));
    }
    transfer(*m_image, x, y, image, rop, m_clip);
}

cMemoryDC::OLE_COLOR cMemoryDC::GetPixel(int32_t x, int32_t y) const {
    // A point outside the image gives the no-colour value, which callers can tell from black.
    if (!IsCreated() || !m_image->rect().contains(x, y))
        return kNo;
    return menuskin::FromQColor(QColor(m_image->pixel(x, y)));
}

void cMemoryDC::SetPixel(int32_t x, int32_t y, OLE_COLOR colour) {
    // QImage writes need a point inside the image, and no painter is involved here, so the clip
    // has to be tested by hand.
    if (!IsCreated() || !m_image->rect().contains(x, y) || (m_clip && !m_clip->contains(x, y)))
        return;
    m_image->setPixel(x, y, rgbOf(TranslateColor(colour)));
}
