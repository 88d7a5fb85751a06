/*
 * Checks the colours, line widths and item heights that a menu skin works out into its MenuScheme.
 * The colour arithmetic and the height rule are first tested alone through static functions, then
 * through the scheme of a skin built on a fixture form. SchemedTest puts the classic palette and a
 * FixedDisplay in place beforehand, so the expected numbers don't depend on the machine's screen
 * or theme. Whatever a case varies, be it depth, contrast flag or registry value, is set before
 * the skin is made. The last test follows a property change through to the menu bar being
 * converted again.
 */
#include "MenuFixtureForm.h"
#include "SchemeFixture.h"
#include "TallybookTest.h"

#include "controls/menuskin/IMenuSkinDisplay.h"
#include "controls/menuskin/cMemoryDC.h"
#include "controls/menuskin/ctlMenuSkin.h"
#include "platform/registry/Registry.h"

#include <QApplication>
#include <QPalette>

#include <memory>

namespace {

using namespace menuskin;

class MenuSchemeTest : public SchemedTest<MenuFixtureForm> {
protected:
    // The form owns the skin, so the raw pointer needs no delete. Another call replaces the form
    // and destroys the former skin, which ends the life of any Scheme() reference taken from it.
    ctlMenuSkin* makeSkin() {
        form = std::make_unique<MenuFixtureForm>();
        return new ctlMenuSkin(form.get());
    }
    // An ASSERT in a helper leaves only the helper: after a failed write the calling test is
    // marked failed but runs on.
    void setAppearance(const QString& current) {
        ASSERT_EQ(registry::setValue(HKEY_CURRENT_USER, QStringLiteral("Control Panel\\Appearance"),
                                     QStringLiteral("Current"), registry::Value::ofText(current)),
                  registry::Status::Ok);
    }
};

TEST_F(MenuSchemeTest, BlendAndLuminance) {
    // Each channel is (a * weight + b * (255 - weight)) / 255, rounded to the nearest whole
    // number. For 0x6A240A over white at 70, the low byte gives (10 * 70 + 255 * 185) / 255 =
    // 187.7, so 188 or 0xBC. At 128 the two halves are uneven: black over white gives 127 and
    // white over black gives 128.
    const struct {
        OLE_COLOR a, b;
        int weight;
        OLE_COLOR blended;
    } blends[] = {
        {0x6A240A, 0xFFFFFF, 255, 0x6A240A},
        {0x6A240A, 0xFFFFFF, 0, 0xFFFFFF},
        {0x000000, 0xFFFFFF, 128, 0x7F7F7F},
        {0xFFFFFF, 0x000000, 128, 0x808080},
        {0x6A240A, 0xFFFFFF, 70, 0xD6C3BC},
        // Darkening toward black by (255 - w) / 255.
        {0x000000, 0x0000FF, 51, 0x0000CC},
        // A system colour blends as its palette value; none as black.
        {SysColor(COLOR_HIGHLIGHT), SysColor(COLOR_WINDOW), 70, 0xD6C3BC},
        {kNoColor, 0xFFFFFF, 128, 0x7F7F7F},
    };
    for (const auto& c : blends)
        EXPECT_EQ(ctlMenuSkin::pvBlendColor(c.a, c.b, c.weight), c.blended)
            << std::hex << c.a << " " << c.b << " " << std::dec << c.weight;

    // The low byte is red and the high byte blue, so 0x0000FF is pure red. The results fit weights
    // of about 0.299, 0.587 and 0.114: red gives 76.2, green 149.7 and blue 29.1, each rounded to
    // the nearest.
    const struct {
        OLE_COLOR colour;
        int luminance;
    } lights[] = {
        {0xFFFFFF, 255},
        {0x000000, 0},
        {0x0000FF, 76},
        {0x00FF00, 150},
        {0xFF0000, 29},
        {0x808080, 128},
        {SysColor(COLOR_WINDOW), 255},
    };
    for (const auto& c : lights)
        EXPECT_EQ(ctlMenuSkin::pvGetLuminance(c.colour), c.luminance) << std::hex << c.colour;
}

TEST_F(MenuSchemeTest, NormalModeBlendsTheClassicColours) {
    const MenuScheme& s = makeSkin()->Scheme();
    EXPECT_FALSE(s.m_bSysColors);
    // Blended members hold finished RGB values, while the unblended ones must still be system
    // colour references. Comparing with SysColor(...) therefore fails if a member was resolved to
    // its palette value too early. m_clrSelFill is the highlight over the window colour at weight
    // 70, as in the blend table above.
    const struct {
        const char* member;
        OLE_COLOR value, expected;
    } cases[] = {
        {"m_clrSelFill", s.m_clrSelFill, 0xD6C3BC},
        {"m_clrCheckFill", s.m_clrCheckFill, 0xEBE1DE},
        {"m_clrCheckFillSel", s.m_clrCheckFillSel, 0xBB9B8F},
        {"m_clrGutter", s.m_clrGutter, 0xD1D8DB},
        {"m_clrDisabledFill", s.m_clrDisabledFill, 0xE8EBED},
        {"m_clrSelBorder", s.m_clrSelBorder, SysColor(COLOR_HIGHLIGHT)},
        {"m_clrSelText", s.m_clrSelText, SysColor(COLOR_MENUTEXT)},
        {"m_clrBorder", s.m_clrBorder, SysColor(COLOR_BTNSHADOW)},
        {"m_clrText", s.m_clrText, SysColor(COLOR_WINDOWTEXT)},
        {"m_clrGrayText", s.m_clrGrayText, SysColor(COLOR_GRAYTEXT)},
        {"m_clrMenuBack", s.m_clrMenuBack, SysColor(COLOR_WINDOW)},
        // Flat menus: the bar's colour as it is now (the palette's window).
        {"m_clrBarBack", s.m_clrBarBack, 0xD8E9EC},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value, c.expected) << c.member;
    EXPECT_EQ(s.m_lEdgeWidth, 2);
    EXPECT_EQ(s.m_lFrameWidth, 3);
}

TEST_F(MenuSchemeTest, PlainModeUnderFewColoursOrHighContrast) {
    // Few colours and high contrast both lead to the plain scheme but differ in the selection: 8
    // bits keeps the window colours, high contrast takes the highlight pair. The scheme name
    // counts only with its exact letter case and the whole "High Contrast" in it.
    const struct {
        const char* what;
        int depth;
        bool desktop;
        const char* appearance;
        bool plain;
        OLE_COLOR selFill, selText;
    } cases[] = {
        {"8 bits", 8, false, nullptr, true, SysColor(COLOR_WINDOW), SysColor(COLOR_WINDOWTEXT)},
        {"16 bits", 16, false, nullptr, false, 0xD6C3BC, SysColor(COLOR_MENUTEXT)},
        {"desktop high contrast", 32, true, nullptr, true, SysColor(COLOR_HIGHLIGHT),
         SysColor(COLOR_HIGHLIGHTTEXT)},
        {"scheme name", 32, false, "High Contrast Black", true, SysColor(COLOR_HIGHLIGHT),
         SysColor(COLOR_HIGHLIGHTTEXT)},
        {"scheme name in other case", 32, false, "high contrast black", false, 0xD6C3BC,
         SysColor(COLOR_MENUTEXT)},
        {"scheme name cut short", 32, false, "High Contras", false, 0xD6C3BC,
         SysColor(COLOR_MENUTEXT)},
        {"another scheme", 32, false, "Windows Standard", false, 0xD6C3BC,
         SysColor(COLOR_MENUTEXT)},
    };
    for (const auto& c : cases) {
        display->depth = c.depth;
        display->highContrast = c.desktop;
        // A row without a name removes the value, so no name left by an earlier row can decide its
        // outcome.
        if (c.appearance)
            setAppearance(QString::fromUtf8(c.appearance));
        else
            registry::deleteValue(HKEY_CURRENT_USER, QStringLiteral("Control Panel\\Appearance"),
                                  QStringLiteral("Current"));
        const MenuScheme& s = makeSkin()->Scheme();
        EXPECT_EQ(s.m_bSysColors, c.plain) << c.what;
        EXPECT_EQ(s.m_clrSelFill, c.selFill) << c.what;
        EXPECT_EQ(s.m_clrSelText, c.selText) << c.what;
        // These hold for each plain row, whichever selection colours it has. The check fill and
        // check mark are compared with the selection members themselves, since they must follow
        // them.
        if (c.plain) {
            EXPECT_EQ(s.m_clrSelBorder, SysColor(COLOR_BTNTEXT)) << c.what;
            EXPECT_EQ(s.m_clrBorder, SysColor(COLOR_BTNTEXT)) << c.what;
            EXPECT_EQ(s.m_clrCheckFill, s.m_clrSelFill) << c.what;
            EXPECT_EQ(s.m_clrCheckMark, s.m_clrSelText) << c.what;
            EXPECT_EQ(s.m_clrGutter, SysColor(COLOR_BTNFACE)) << c.what;
            EXPECT_EQ(s.m_clrText, SysColor(COLOR_MENUTEXT)) << c.what;
        }
    }
}

TEST_F(MenuSchemeTest, ItemHeightsFollowTheTextAndTheIconSize) {
    // Both heights add 7: a text item is textHeight + 7 and an ordinary item is the larger of
    // textHeight + 7 and bitmapSize + 7. With 13 and 12 the text wins (20 over 19), with 13 and 16
    // the icon does (23 over 20).
    const struct {
        int textHeight, bitmapSize, textItem, item;
    } cases[] = {
        {13, 12, 20, 20},
        {13, 16, 20, 23},
        {13, 32, 20, 39},
        {0, 16, 7, 23},
    };
    for (const auto& c : cases) {
        const auto [textItem, item] = ctlMenuSkin::pvItemHeights(c.textHeight, c.bitmapSize);
        EXPECT_EQ(textItem, c.textItem) << c.textHeight << " " << c.bitmapSize;
        EXPECT_EQ(item, c.item) << c.textHeight << " " << c.bitmapSize;
    }

    // The skin measures "ABCH" in its font.
    ctlMenuSkin* skin = makeSkin();
    // With the system font off, the scheme measures in the skin's own Font(), the same one the
    // memory DC is given below. The icon size of 40 accounts for the 47 in the last line.
    skin->SetUseSystemFont(false);
    skin->SetBitmapSize(40);
    cMemoryDC dc;
    dc.Init(0, 0);
    dc.SetFont(skin->Font());
    const int h = dc.TextHeight(QStringLiteral("ABCH"));
    ASSERT_GT(h, 0);
    EXPECT_EQ(skin->Scheme().m_lTextItemHeight, h + 7);
    EXPECT_EQ(skin->Scheme().m_lItemHeight, std::max(h + 7, 47));
}

TEST_F(MenuSchemeTest, ARefreshConvertsTheBarAgain) {
    ctlMenuSkin* skin = makeSkin();
    // Dropping the records first means that the three found later can only come from the refresh.
    // The new size, 24, differs from the default 16, so the setter has a real change to act on.
    skin->pvRestoreMenus(nullptr);
    ASSERT_EQ(skin->ItemRecordCount(), 0);
    skin->SetBitmapSize(24);
    EXPECT_EQ(skin->ItemRecordCount(), 3);
    EXPECT_TRUE(ctlMenuSkin::IsConverted(form->menuBar()->actions().first()));
}

} // namespace
