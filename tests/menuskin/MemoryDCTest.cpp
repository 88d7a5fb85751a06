/*
 * Checks the drawing surface cMemoryDC by painting small images and reading them back. Where a
 * whole shape matters, rowsOf turns the pixels into rows of letters, so a mismatch shows as a
 * readable picture in the test output; other tests read single pixels, measures or state. A
 * surface needs Init before it can be drawn on, except that PaintPicture makes an empty one at the
 * picture's size. TearDown saves what dc holds at the end under the test's name.
 */
#include "TallybookTest.h"

#include "controls/menuskin/StdFont.h"
#include "controls/menuskin/cMemoryDC.h"
#include "tests/widgets/Screenshots.h"

#include <QApplication>
#include <QPalette>

#include <functional>

namespace {

using menuskin::OLE_COLOR;
using menuskin::RGB;

constexpr OLE_COLOR kRed = RGB(255, 0, 0);
constexpr OLE_COLOR kWhite = RGB(255, 255, 255);
constexpr OLE_COLOR kBlack = RGB(0, 0, 0);
constexpr OLE_COLOR kMagenta = RGB(255, 0, 255);

// Pixels read back as rows of characters, one per pixel, named by a legend;
// rows joined by '|'.
std::string rowsOf(const cMemoryDC& dc, const std::map<OLE_COLOR, QChar>& legend) {
    QStringList rows;
    for (int y = 0; y < dc.Height(); ++y) {
        QString row;
        for (int x = 0; x < dc.Width(); ++x) {
            const auto it = legend.find(dc.GetPixel(x, y));
            // A colour missing from the legend turns into '?', which no expected row contains, so
            // a stray colour fails the comparison.
            row += it == legend.end() ? QChar('?') : it->second;
        }
        rows << row;
    }
    return rows.join(QLatin1Char('|')).toStdString();
}

// Joins with the same separator as rowsOf, so the two strings can be compared directly.
std::string rows(const QStringList& expected) {
    return expected.join(QLatin1Char('|')).toStdString();
}

class MemoryDCTest : public TallybookTest {
protected:
    void TearDown() override {
        // A test that never creates the surface has no image to save.
        if (dc.IsCreated())
            screenshots::save(*dc.hDC(),
                              QString::fromLatin1(
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name()));
        TallybookTest::TearDown();
    }
    // A caller's image, alive as long as the surface that wraps it.
    QImage own;
    cMemoryDC dc;
};

// draw works on a white 4 x 3 surface, and expected holds its three rows from top to bottom.
struct DrawCase {
    const char* name;
    std::function<void(cMemoryDC&)> draw;
    QStringList expected;
};

TEST_F(MemoryDCTest, RectanglesFollowTheEdgeRules) {
    const std::map<OLE_COLOR, QChar> legend{{kWhite, '.'}, {kRed, 'R'}, {kBlack, 'B'}};
    // For FillRect a right or bottom of -1, or of 0 as used here, stands for the surface's edge:
    // (2, 1, 0, 0) fills columns 2 and 3 of rows 1 and 2. FrameRect takes its numbers as they are,
    // so a right and bottom of -1 leave it nothing to frame.
    const std::vector<DrawCase> cases{
        {"fill to the surface's edges",
         [](cMemoryDC& d) { d.FillRect(0, 0, -1, -1, kRed); },
         {"RRRR", "RRRR", "RRRR"}},
        {"fill with 0 right and bottom from inside",
         [](cMemoryDC& d) { d.FillRect(2, 1, 0, 0, kRed); },
         {"....", "..RR", "..RR"}},
        {"frame with the same arguments frames nothing",
         [](cMemoryDC& d) { d.FrameRect(0, 0, -1, -1, kRed); },
         {"....", "....", "...."}},
        {"frame as given",
         [](cMemoryDC& d) { d.FrameRect(0, 0, 4, 3, kRed); },
         {"RRRR", "R..R", "RRRR"}},
        {"rectangle outlines and fills",
         [](cMemoryDC& d) { d.Rectangle(0, 0, -1, -1, kRed, {}, kBlack); },
         {"BBBB", "BRRB", "BBBB"}},
        {"line leaves its end point",
         [](cMemoryDC& d) { d.DrawLine(0, 1, 3, 1, kBlack); },
         {"....", "BBB.", "...."}},
        {"line from the current point",
         [](cMemoryDC& d) {
             // Paints x = 0 and 1 and leaves the current point at (2, 0). The -1 below starts the
             // next line there, so red covers (2, 0) and (2, 1) and stops short of its end point
             // (2, 2).
             d.DrawLine(0, 0, 2, 0, kBlack);
             d.DrawLine(-1, 0, 2, 2, kRed);
         },
         {"BBR.", "..R.", "...."}},
        {"clip to a normalised rectangle",
         [](cMemoryDC& d) {
             // The corners come in reversed order and are sorted: this clips to columns 0 and 1 of
             // rows 0 and 1. Here 0 is a plain coordinate and not the surface's edge.
             d.SetClipRect(2, 2, 0, 0);
             d.FillRect(0, 0, -1, -1, kRed);
         },
         {"RR..", "RR..", "...."}},
        {"clipping removed",
         [](cMemoryDC& d) {
             d.SetClipRect(2, 2, 0, 0);
             // A left of -1 takes the clip away, so the fill reaches the whole surface again.
             d.SetClipRect(-1, 0, 0, 0);
             d.FillRect(0, 0, -1, -1, kRed);
         },
         {"RRRR", "RRRR", "RRRR"}},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh white surface, so the rows show its own drawing and
        // nothing left by the case before.
        dc.Init(4, 3);
        dc.Cls(kWhite);
        c.draw(dc);
        EXPECT_EQ(rowsOf(dc, legend), rows(c.expected));
    }
}

TEST_F(MemoryDCTest, ClipRectIsNormalised) {
    dc.Init(20, 20);
    dc.SetClipRect(10, 10, 0, 0);
    EXPECT_EQ(dc.ClipRect(), QRect(0, 0, 10, 10));
    dc.SetClipRect(-1, 0, 0, 0);
    // A missing clip is told by an empty optional, not by an empty rectangle.
    EXPECT_FALSE(dc.ClipRect().has_value());
}

TEST_F(MemoryDCTest, BrushesComeAndGoBySelection) {
    dc.Init(2, 1);
    const QBrush blue(QColor(0, 0, 255));
    // With kNoColor as the colour, the brush passed by pointer does the filling.
    dc.FillRect(0, 0, -1, -1, menuskin::kNoColor, &blue);
    EXPECT_EQ(dc.GetPixel(1, 0), RGB(0, 0, 255));
    // The caller's brush is still whole and draws again.
    dc.FillRect(0, 0, 1, 1, menuskin::kNoColor, &blue);
    EXPECT_EQ(blue.color(), QColor(0, 0, 255));

    const QBrush initial = dc.Brush();
    dc.SetBrush(QBrush(Qt::red));
    dc.SetBrush(QBrush(Qt::green));
    EXPECT_EQ(dc.Brush().color(), QColor(Qt::green));
    // Goes back to the brush the surface had before the first SetBrush, not to the red one set
    // before the green.
    dc.SetBrush(std::nullopt);
    EXPECT_EQ(dc.Brush(), initial);

    // The checkerboard in the text and background colours, still the
    // surface's after the next brush.
    dc.SetBrush(dc.DotBrush());
    dc.SetBrush(QBrush(Qt::red));
    dc.Init(4, 2);
    dc.SetForeColor(kBlack);
    dc.SetBackColor(kWhite);
    // Taken after the two colours are set. The text colour lands where x + y is odd, so black
    // starts at x = 1 in row 0 and at x = 0 in row 1.
    const QBrush dots = dc.DotBrush();
    dc.FillRect(0, 0, -1, -1, menuskin::kNoColor, &dots);
    EXPECT_EQ(rowsOf(dc, {{kWhite, '.'}, {kBlack, 'B'}}), rows({".B.B", "B.B."}));
}

TEST_F(MemoryDCTest, GradientStartsWithTheFirstColourExactly) {
    dc.Init(10, 4);
    // The last argument picks the direction: false runs from left to right, so column 0 has the
    // first colour and column 9 the second; true runs from top to bottom, from row 0 to row 3.
    dc.FillGradient(0, 0, 10, 4, RGB(200, 100, 50), RGB(0, 0, 0), false);
    EXPECT_EQ(dc.GetPixel(0, 2), RGB(200, 100, 50));
    EXPECT_EQ(dc.GetPixel(9, 2), RGB(0, 0, 0));
    dc.FillGradient(0, 0, 10, 4, RGB(200, 100, 50), RGB(0, 0, 0), true);
    EXPECT_EQ(dc.GetPixel(5, 0), RGB(200, 100, 50));
    EXPECT_EQ(dc.GetPixel(5, 3), RGB(0, 0, 0));
}

TEST_F(MemoryDCTest, TranslateColorUnderAFixedPalette) {
    // The palette belongs to the whole application, so the old one is kept and put back at the
    // end; otherwise later tests would run with these colours.
    const QPalette saved = QGuiApplication::palette();
    QPalette fixed = saved;
    fixed.setColor(QPalette::Button, QColor(212, 208, 200));
    // COLOR_GRAYTEXT is answered from the window text of the disabled group, so that entry is the
    // one fixed here.
    fixed.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
    QGuiApplication::setPalette(fixed);
    // System colours are looked up in the palette, while kNoColor and a plain RGB value come back
    // unchanged.
    EXPECT_EQ(dc.TranslateColor(menuskin::kNoColor), menuskin::kNoColor);
    EXPECT_EQ(dc.TranslateColor(menuskin::SysColor(menuskin::COLOR_BTNFACE)), RGB(212, 208, 200));
    EXPECT_EQ(dc.TranslateColor(menuskin::SysColor(menuskin::COLOR_GRAYTEXT)), RGB(128, 128, 128));
    EXPECT_EQ(dc.TranslateColor(RGB(1, 2, 3)), RGB(1, 2, 3));
    QGuiApplication::setPalette(saved);
}

TEST_F(MemoryDCTest, TransparentCopyKeepsTheMaskedDestination) {
    QImage dest(3, 1, QImage::Format_RGB32);
    dc.Init(3, 1);
    dc.SetPixel(0, 0, kRed);
    dc.SetPixel(1, 0, kMagenta);
    dc.SetPixel(2, 0, kBlack);
    struct Case {
        OLE_COLOR mask;
        std::vector<QRgb> expected;
    };
    const QRgb white = qRgb(255, 255, 255);
    // RGB(1, 2, 3) occurs nowhere in the source, so the three pixels are copied. With magenta as
    // the mask the middle one is skipped and the white beneath it stays.
    for (const Case& c :
         std::vector<Case>{{RGB(1, 2, 3), {qRgb(255, 0, 0), qRgb(255, 0, 255), qRgb(0, 0, 0)}},
                           {kMagenta, {qRgb(255, 0, 0), white, qRgb(0, 0, 0)}}}) {
        dest.fill(white);
        // The zero width and height stand for the whole surface.
        dc.TransBlt(&dest, 0, 0, 0, 0, 0, 0, c.mask);
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(dest.pixel(x, 0), c.expected[static_cast<size_t>(x)]) << x;
    }
    // An image of the mask colour only changes nothing.
    dc.Cls(kMagenta);
    dest.fill(qRgb(9, 9, 9));
    dc.TransBlt(&dest, 0, 0, 0, 0, 0, 0, kMagenta);
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(dest.pixel(x, 0), qRgb(9, 9, 9));
}

TEST_F(MemoryDCTest, DisabledCopyEmbossesTheDarkPixels) {
    // A black glyph on magenta: a 2 x 2 block.
    dc.Init(5, 5);
    dc.Cls(kMagenta);
    // Right and bottom are exclusive, so 1 to 3 covers pixels 1 and 2.
    dc.FillRect(1, 1, 3, 3, kBlack);
    cMemoryDC target;
    target.Init(5, 5);
    target.Cls(kWhite);
    // The glyph shows twice: in the first colour one pixel to the right and down, and in the
    // second at its own place. Where they overlap, at (2, 2), the second wins, so the first is
    // seen just at (3, 2), (2, 3) and (3, 3).
    dc.DisabledBlt(target.hDC(), 0, 0, 0, 0, 0, 0, kMagenta, RGB(0, 255, 0), RGB(0, 0, 255));
    EXPECT_EQ(rowsOf(target, {{kWhite, '.'}, {RGB(0, 255, 0), 'L'}, {RGB(0, 0, 255), 'S'}}),
              rows({".....", ".SS..", ".SSL.", "..LL.", "....."}));
    screenshots::save(*target.hDC(), QStringLiteral("DisabledCopyResult"));
}

TEST_F(MemoryDCTest, PicturesPaintByTheirKind) {
    QImage bitmap(16, 16, QImage::Format_RGB32);
    bitmap.fill(qRgb(255, 0, 255));
    bitmap.setPixel(3, 3, qRgb(0, 0, 255));
    const StdPicture picture = cMemoryDC::BitmapToPicture(bitmap);
    // An empty surface is made at the picture's size.
    dc.PaintPicture(picture);
    EXPECT_EQ(dc.Width(), 16);
    EXPECT_EQ(dc.Height(), 16);
    EXPECT_EQ(dc.GetPixel(3, 3), RGB(0, 0, 255));
    EXPECT_EQ(dc.GetPixel(0, 0), kMagenta);

    // An icon draws through its own transparency: mask colour and raster
    // operation make no difference.
    QImage iconImage(16, 16, QImage::Format_ARGB32);
    iconImage.fill(Qt::transparent);
    iconImage.setPixel(5, 5, qRgb(255, 0, 0));
    const StdPicture icon = cMemoryDC::IconToPicture(iconImage);
    dc.Cls(kWhite);
    // Both arguments would show if they counted: an inverting copy turns red over white into cyan,
    // and a red mask would drop the icon's one visible pixel.
    dc.PaintPicture(icon, 0, 0, 0, 0, 0, 0, cMemoryDC::SRCINVERT, kRed);
    EXPECT_EQ(dc.GetPixel(5, 5), kRed);
    EXPECT_EQ(dc.GetPixel(6, 5), kWhite);

    // Back and forth: the surface as an icon with the mask colour clear.
    const StdPicture extracted = dc.ExtractIcon(kWhite);
    ASSERT_EQ(extracted.type(), StdPicture::PICTYPE_ICON);
    EXPECT_EQ(qAlpha(extracted.image().pixel(6, 5)), 0);
    EXPECT_EQ(extracted.image().pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(dc.Image().type(), StdPicture::PICTYPE_BITMAP);
}

TEST_F(MemoryDCTest, FontSizesRoundTripAtNinetySixPixelsPerInch) {
    dc.Init(10, 10);
    StdFont font;
    font.SetName(QStringLiteral("Sans"));
    font.SetSize(8);
    font.SetBold(true);
    dc.SetFont(&font);
    // 8 points at 96 pixels per inch are 8 * 96 / 72 = 10.67 pixels, of which 10 are kept; going
    // back, 10 * 72 / 96 = 7.5.
    const auto back = dc.Font();
    ASSERT_TRUE(back);
    // 8 points make a 10-pixel em, which reads back as 7.5 points.
    EXPECT_DOUBLE_EQ(back->Size(), 7.5);
    EXPECT_TRUE(back->Bold());
    EXPECT_EQ(back->Weight(), StdFont::kBoldWeight);
    EXPECT_GT(dc.FontHeight(), 0);
    EXPECT_GT(dc.TextWidth(QStringLiteral("WW")), dc.TextWidth(QStringLiteral("W")));

    // The measured rectangle comes back in the arguments.
    int32_t l = 2, t = 3, r = 2, b = 3;
    // DT_CALCRECT measures instead of drawing. The rectangle starts empty at (2, 3), so its final
    // width and height are those of the text.
    dc.DrawText(QStringLiteral("Menu"), l, t, r, b,
                cMemoryDC::DT_CALCRECT | cMemoryDC::DT_SINGLELINE);
    EXPECT_EQ(r - l, dc.TextWidth(QStringLiteral("Menu")));
    EXPECT_EQ(b - t, dc.TextHeight(QStringLiteral("Menu")));
}

TEST_F(MemoryDCTest, FontChangesAreReported) {
    StdFont font;
    QStringList changed;
    QObject::connect(&font, &StdFont::FontChanged, [&](const QString& n) { changed << n; });
    font.SetSize(12);
    // Setting the size the font already has reports nothing, so Size appears once in the list.
    font.SetSize(12);
    font.SetItalic(true);
    EXPECT_EQ(changed, (QStringList{"Size", "Italic"}));
}

TEST_F(MemoryDCTest, AWrappedImageOutlivesTheSurface) {
    own = QImage(4, 4, QImage::Format_RGB32);
    own.fill(Qt::white);
    // The image passed in stays the caller's: the surface draws straight into own, and Destroy
    // neither frees it nor lets go of it.
    dc.Init(4, 4, nullptr, &own);
    EXPECT_FALSE(dc.IsMemoryDC());
    dc.FillRect(0, 0, 2, 2, kRed);
    dc.Destroy();
    EXPECT_TRUE(dc.IsCreated());
    EXPECT_EQ(dc.hDC(), &own);
    EXPECT_EQ(own.pixel(1, 1), qRgb(255, 0, 0));
    screenshots::save(own, QStringLiteral("WrappedImage"));

    // A surface of its own hands its image over.
    cMemoryDC memory;
    memory.Init(3, 3);
    memory.Cls(kRed);
    EXPECT_TRUE(memory.IsMemoryDC());
    // Ownership passes to the unique_ptr. Afterwards the surface still counts as created but no
    // longer as a memory surface, so Destroy leaves it alone as it does a wrapped image.
    const std::unique_ptr<QImage> taken = memory.DetachBitmap(nullptr);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->pixel(2, 2), qRgb(255, 0, 0));
    EXPECT_FALSE(memory.IsMemoryDC());
    memory.Destroy();
    EXPECT_TRUE(memory.IsCreated());
}

TEST_F(MemoryDCTest, DeviceIndependentRowsAreReadBottomUpWithPadding) {
    dc.Init(3, 2);
    dc.Cls(kWhite);
    // 3 pixels x 3 bytes = 9, padded to 12 per row; the bottom row first.
    const QByteArray bits = QByteArray::fromHex("0000ff"
                                                "00ff00"
                                                "ff0000"
                                                "000000"
                                                "000000"
                                                "ffffff"
                                                "808080"
                                                "000000");
    // Two rows of 12 make 24 bytes, just what the array holds; the 20 bytes passed further down
    // fall short. The expected rows are listed from the top, so the second row of the bytes is the
    // first string.
    dc.SetDIBits(0, 0, 3, 2, bits);
    EXPECT_EQ(rowsOf(dc, {{kBlack, 'K'},
                          {kWhite, 'W'},
                          {RGB(128, 128, 128), 'G'},
                          {kRed, 'R'},
                          {RGB(0, 255, 0), 'N'},
                          {RGB(0, 0, 255), 'U'}}),
              rows({"KWG", "RNU"}));
    // Too few bytes for the rows named: nothing changes.
    dc.SetDIBits(0, 0, 3, 2, bits.left(20));
    EXPECT_EQ(dc.GetPixel(0, 0), kBlack);
}

TEST_F(MemoryDCTest, NothingIsDrawnBeforeInit) {
    EXPECT_FALSE(dc.IsCreated());
    // Calls before Init do not fail: the fill has no effect, and the reads answer with kNoColor,
    // 0, an empty optional or a picture of type PICTYPE_NONE.
    dc.FillRect(0, 0, -1, -1, kRed);
    EXPECT_EQ(dc.GetPixel(0, 0), menuskin::kNoColor);
    EXPECT_EQ(dc.FontHeight(), 0);
    EXPECT_FALSE(dc.Font());
    EXPECT_EQ(dc.Image().type(), StdPicture::PICTYPE_NONE);
}

} // namespace
