/*
 * Checks the geometry of the link search window, in twips, for both reading directions.
 * AdoptToScreenLayout turns a direction and a screen size into a set of rectangles: one test pins
 * exact numbers for a single screen, the next holds three sizes in two directions to general
 * rules. A control's rectangle is relative to the container it sits in, so controls are compared
 * one container at a time. LinkListPlace is tested by itself for the closed and the opened panel.
 */
#include "app/search/LinkFindLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Named {
    const char* name;
    TwipRect rect;
};

std::string describe(const Named& n) {
    return std::string(n.name) + " " + std::to_string(n.rect.left) + "," +
           std::to_string(n.rect.top) + " " + std::to_string(n.rect.width) + "x" +
           std::to_string(n.rect.height);
}

// The comparisons are strict, so boxes that share an edge count as apart: spans 0 to 300 and 300
// to 500 fail on 300 < 300. Both the horizontal and the vertical spans must cross.
bool overlap(const TwipRect& a, const TwipRect& b) {
    return a.left < b.right() && b.left < a.right() && a.top < b.bottom() && b.top < a.bottom();
}

// Controls of one container must neither overlap nor leave it.
void expectApartAndInside(const std::vector<Named>& controls, int containerWidth,
                          const std::string& where) {
    for (size_t i = 0; i < controls.size(); ++i) {
        EXPECT_GE(controls[i].rect.left, 0) << where << ": " << describe(controls[i]);
        EXPECT_LE(controls[i].rect.right(), containerWidth)
            << where << ": " << describe(controls[i]);
        // A box that stretches with the form can shrink to nothing on a narrow one, and the two
        // edge checks above would still accept it.
        EXPECT_GT(controls[i].rect.width, 0) << where << ": " << describe(controls[i]);
        for (size_t j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(overlap(controls[i].rect, controls[j].rect))
                << where << ": " << describe(controls[i]) << " and " << describe(controls[j]);
    }
}

// Sizes are in twips at 15 to the pixel: 1024 x 15 = 15360 and 768 x 15 = 11520. The zero size
// forces the layout back to its minimum form.
struct Screen {
    const char* name;
    int width;
    int height;
};
// The smallest form, a screen of 1024 x 768 pixels and a large one.
const Screen kScreens[] = {{"minimum", 0, 0}, {"1024x768", 15360, 11520}, {"large", 28800, 16200}};
const LinkFindDirection kDirections[] = {LinkFindDirection::LeftToRight,
                                         LinkFindDirection::RightToLeft};

TEST(LinkFindLayoutTest, ABlankScreenOf1024PixelsGivesTheWindowAndBoxesTheirWidths) {
    const LinkFindLayout r = AdoptToScreenLayout(LinkFindDirection::LeftToRight, 15360, 11520);
    // The form is smaller than the screen by 20 across and 400 down: 15360 - 20 = 15340 and 11520
    // - 400 = 11120. W takes off another 150, which leaves 15190.
    EXPECT_EQ(r.form, (TwipRect{0, 0, 15340, 11120}));
    EXPECT_EQ(r.W, 15190);
    EXPECT_EQ(r.SortKey.width, 7940);
    EXPECT_EQ(r.Find_STRING.width, 7940);
    // SortKey starts at 1285 and ends at 1285 + 7940 = 9225, which leaves 215 before the custom
    // fields at 9440.
    EXPECT_EQ(r.SortKey.left, 50 + 1185 + 50);
    EXPECT_EQ(r.Butt_SetDateTo.right(), r.W - 50);
    EXPECT_EQ(r.CtlCustomFields, (TwipRect{15190 - 5700 - 50, 75, 5700, 3700}));

    const LinkFindLayout h = AdoptToScreenLayout(LinkFindDirection::RightToLeft, 15360, 11520);
    EXPECT_EQ(h.SortKey.width, 4200);
    EXPECT_EQ(h.Find_STRING.left, h.SortKey.left);
    EXPECT_EQ(h.Find_STRING.width, 4200);
    EXPECT_EQ(h.cmdShowTree.left, h.SortKey.left);
    // The tree button (300) and a gap (20) come out of the same 4200 wide column, so the folder
    // box ends level with SortKey: 320 + 3880 = 4200.
    EXPECT_EQ(h.txtChosenFolder.left, h.SortKey.left + 300 + 20);
    EXPECT_EQ(h.txtChosenFolder.width, 4200 - 300 - 20);
    EXPECT_EQ(h.CtlCustomFields.left, 20);
    EXPECT_EQ(h.SortKey_Lbl.right(), h.W - 70);
    // The date row keeps its design places.
    EXPECT_EQ(h.DATE_TO.left, 340);
    EXPECT_EQ(h.Lbl_DateFr.left, 4290);
}

TEST(LinkFindLayoutTest, BothDirectionsAtEverySizeKeepControlsApartAndTheFindButtonOnTheList) {
    for (const Screen& s : kScreens) {
        for (LinkFindDirection d : kDirections) {
            const LinkFindLayout g = AdoptToScreenLayout(d, s.width, s.height);
            const std::string where =
                std::string(s.name) + (d == LinkFindDirection::LeftToRight ? " R" : " H");
            EXPECT_GE(g.form.width, kLinkFindMinWidth) << where;
            EXPECT_GE(g.form.height, kLinkFindMinHeight) << where;
            EXPECT_EQ(g.W, g.form.width - 150) << where;

            // The tool bar and the criteria panel are checked in separate calls because their
            // controls count from different corners; SortKey and Find_STRING may share a left edge
            // without clashing.
            expectApartAndInside({{"SortKey_Lbl", g.SortKey_Lbl},
                                  {"SortKey", g.SortKey},
                                  {"Lbl_DateFr", g.Lbl_DateFr},
                                  {"DATE_FR", g.DATE_FR},
                                  {"Butt_SetDateFr", g.Butt_SetDateFr},
                                  {"Lbl_DateTo", g.Lbl_DateTo},
                                  {"DATE_TO", g.DATE_TO},
                                  {"Butt_SetDateTo", g.Butt_SetDateTo}},
                                 g.Frame_Tool1.width, where + " tool bar");
            expectApartAndInside({{"FolderLabel", g.FolderLabel},
                                  {"txtChosenFolder", g.txtChosenFolder},
                                  {"cmdShowTree", g.cmdShowTree},
                                  {"lblSearchString", g.lblSearchString},
                                  {"Find_STRING", g.Find_STRING},
                                  {"FindInNames_chk", g.FindInNames_chk},
                                  {"FindInNotes_chk", g.FindInNotes_chk},
                                  {"CtlCustomFields", g.CtlCustomFields}},
                                 g.Frame_SearchCriteria.width, where + " criteria panel");

            // The tool bar and the panel are W wide; only the panel's lowest
            // 600 twips show, with the handle strip along its lower edge.
            EXPECT_EQ(g.Frame_Tool1.width, g.W) << where;
            EXPECT_EQ(g.Frame_SearchCriteria.width, g.W) << where;
            EXPECT_EQ(g.Frame_SearchCriteria.bottom(), 600) << where;
            EXPECT_EQ(g.Img_OpenStrSearchFrameBack.width, g.W) << where;
            EXPECT_EQ(g.Img_OpenStrSearchFrameRight.right(), g.W) << where;

            // The list fills the form below the strip; the Find button stands
            // 2000 below its middle and wholly on it.
            EXPECT_EQ(g.LinkList, (TwipRect{0, 600, g.W + 30, g.form.height - 1000})) << where;
            // On the 1024 x 768 screen the list is 15220 x 10120 from (0, 600), so the frame's
            // centre belongs at (7610, 7660). The tolerance of 1 absorbs the halves dropped by
            // integer division.
            const TwipRect in = g.FrameButFind;
            EXPECT_NEAR(in.left + in.width / 2, g.LinkList.left + g.LinkList.width / 2, 1) << where;
            EXPECT_NEAR(in.top + in.height / 2, g.LinkList.top + g.LinkList.height / 2 + 2000, 1)
                << where;
            // ButFind is placed relative to FrameButFind, so the frame's corner is added before
            // the button is compared with the list.
            const TwipRect button{in.left + g.ButFind.left, in.top + g.ButFind.top, g.ButFind.width,
                                  g.ButFind.height};
            EXPECT_LE(button.bottom(), g.LinkList.bottom()) << where;
            EXPECT_GE(button.left, g.LinkList.left) << where;
        }
    }
}

TEST(LinkFindLayoutTest, OpeningThePanelPushesTheListDown) {
    // The top moves down by 3700 and the height loses the same 3700, so the lower edge stays at
    // 11600 in both states.
    const TwipRect closed = LinkListPlace(20000, 12000, false);
    const TwipRect open = LinkListPlace(20000, 12000, true);
    EXPECT_EQ(closed, (TwipRect{0, 600, 19880, 11000}));
    EXPECT_EQ(open, (TwipRect{0, 4300, 19880, 7300}));
    EXPECT_EQ(open.bottom(), closed.bottom());
}

} // namespace
