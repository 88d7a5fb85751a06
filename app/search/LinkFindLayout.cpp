/*
 * Computes where each control of the search window goes, in twips, for either reading direction.
 * The layout starts from a fixed design table per direction, replaces the places that depend on
 * the window's size, and returns the result as plain rectangles without touching a widget.
 * AdoptToScreenLayout derives a form size from the screen and hands it to LinkFindFormLayout,
 * which enforces the minimum size before anything is measured. The returned layout has the
 * criteria panel closed; LinkListPlace gives the list's rectangle for both states, so the same
 * rule serves when the panel opens.
 */
#include "LinkFindLayout.h"

#include <algorithm>

namespace {

// The design places each twin starts from.
struct Design {
    // The two tables below fill these fields by position, so a field added or moved here needs the
    // same change in both.
    TwipRect toolBar, sortKeyLbl, sortKey, lblDateFr, dateFr, buttDateFr, lblDateTo, dateTo,
        buttDateTo;
    TwipRect panel, folderLabel, chosenFolder, showTree, lblSearch, findString, names, notes,
        fields;
    // These are relative to the panel: 3780 + 180 reaches its height of 3960, so the strip lies
    // along its lower edge.
    TwipRect stripBack, stripLeft, stripRight, lightLeft, lightRight;
    TwipRect list, frameButFind, butFind, tree, calendar;
};

const Design kLeftToRight{{0, 0, 9135, 375},       {150, 60, 1185, 285},    {1125, 30, 2535, 315},
                          {3855, 45, 1125, 285},   {5025, 30, 1160, 285},   {6195, 30, 255, 285},
                          {6615, 45, 1005, 285},   {7665, 30, 1160, 285},   {8835, 30, 255, 285},
                          {0, 2175, 9585, 3960},   {75, 150, 1290, 285},    {1320, 150, 3060, 315},
                          {4410, 165, 300, 285},   {75, 585, 1290, 285},    {1320, 585, 3060, 285},
                          {90, 1050, 1410, 255},   {2985, 1065, 1410, 255}, {4635, 75, 4965, 3675},
                          {0, 3780, 4725, 180},    {15, 3780, 4725, 180},   {4725, 3780, 4725, 180},
                          {-15, 3780, 4725, 180},  {4725, 3780, 4725, 180}, {2565, 435, 2145, 2175},
                          {4845, 450, 2415, 2535}, {240, 1935, 1935, 495},  {7350, 450, 2010, 315},
                          {15, 405, 2385, 2370}};

const Design kRightToLeft{{0, 0, 9255, 375},       {7920, 60, 1185, 285},   {5520, 30, 2340, 300},
                          {4290, 45, 1005, 285},   {3105, 30, 1160, 285},   {2835, 30, 255, 285},
                          {1500, 45, 1005, 285},   {340, 25, 1160, 285},    {75, 25, 255, 285},
                          {30, 2235, 10215, 3960}, {8955, 195, 1185, 285},  {5865, 165, 3060, 315},
                          {5535, 180, 300, 285},   {8925, 600, 1200, 285},  {5865, 600, 3045, 285},
                          {7590, 1020, 1530, 255}, {5850, 1020, 1500, 255}, {0, 75, 4965, 3300},
                          {0, 3780, 4725, 180},    {0, 3780, 4725, 180},    {4080, 3780, 4725, 180},
                          {0, 3780, 4725, 180},    {5490, 3780, 4725, 180}, {2520, 390, 2220, 2295},
                          {4920, 480, 2415, 2535}, {240, 1920, 1935, 495},  {7440, 480, 2010, 315},
                          {0, 360, 2385, 2370}};

constexpr int kBarHeight = 440;
// Also the closed panel's lower edge, so the list begins where the panel ends.
constexpr int kListTopClosed = 600;
constexpr int kListTopOpen = 4300;
constexpr int kFieldsWidth = 5700;
// From the design top of 75 the fields end at 3775, just above the strip at 3780.
constexpr int kFieldsHeight = 3700;

} // namespace

// Both states end 400 twips above the form's lower edge: 600 - 1000 and 4300 - 4700 are each -400.
// Sizes are not clamped here, so the open list has a positive height only when formHeight is above
// 4700.
TwipRect LinkListPlace(int formWidth, int formHeight, bool panelOpen) {
    const int W = formWidth - 150;
    // Open, the list keeps its lower edge (it would reach below the form).
    return panelOpen ? TwipRect{0, kListTopOpen, W + 30, formHeight - 4700}
                     : TwipRect{0, kListTopClosed, W + 30, formHeight - 1000};
}

// The minimum size is applied after these margins are taken off, so on a small screen the form can
// be larger than the screen.
LinkFindLayout AdoptToScreenLayout(LinkFindDirection direction, int screenWidth, int screenHeight) {
    return LinkFindFormLayout(direction, screenWidth - 20, screenHeight - 400);
}

LinkFindLayout LinkFindFormLayout(LinkFindDirection direction, int formWidth, int formHeight) {
    const bool ltr = direction == LinkFindDirection::LeftToRight;
    const Design& d = ltr ? kLeftToRight : kRightToLeft;
    LinkFindLayout g;
    // Everything below measures from g.form, not from the parameters, which may be under the
    // minimum.
    g.form = {0, 0, std::max(formWidth, kLinkFindMinWidth),
              std::max(formHeight, kLinkFindMinHeight)};
    const int W = g.form.width - 150;
    g.W = W;

    g.Frame_Tool1 = {15, d.toolBar.top, W, kBarHeight};
    g.SortKey_Lbl = {d.sortKeyLbl.left, 65, d.sortKeyLbl.width, d.sortKeyLbl.height};
    g.SortKey = {d.sortKey.left, 40, d.sortKey.width, d.sortKey.height};
    g.Lbl_DateFr = {d.lblDateFr.left, 65, d.lblDateFr.width, d.lblDateFr.height};
    g.DATE_FR = {d.dateFr.left, 50, d.dateFr.width, d.dateFr.height};
    g.Butt_SetDateFr = {d.buttDateFr.left, 50, d.buttDateFr.width, d.buttDateFr.height};
    g.Lbl_DateTo = {d.lblDateTo.left, 65, d.lblDateTo.width, d.lblDateTo.height};
    g.DATE_TO = {d.dateTo.left, 50, d.dateTo.width, d.dateTo.height};
    g.Butt_SetDateTo = {d.buttDateTo.left, 50, d.buttDateTo.width, d.buttDateTo.height};

    // Only the panel's lowest 600 twips show under the tool bar.
    g.Frame_SearchCriteria = {20, kListTopClosed - d.panel.height, W, d.panel.height};
    g.FolderLabel = d.folderLabel;
    g.txtChosenFolder = d.chosenFolder;
    g.cmdShowTree = d.showTree;
    g.lblSearchString = d.lblSearch;
    g.Find_STRING = d.findString;
    g.FindInNames_chk = d.names;
    g.FindInNotes_chk = d.notes;
    g.CtlCustomFields = {d.fields.left, d.fields.top, kFieldsWidth, kFieldsHeight};
    g.Img_OpenStrSearchFrameBack = {0, d.stripBack.top, W, d.stripBack.height};
    g.Img_OpenStrSearchFrameLeft = d.stripLeft;
    g.Img_OpenStrSearchFrameRight = d.stripRight;
    g.Img_OpenStrSearchFrameRight.left = W - d.stripRight.width;
    g.Img_OpenSearchPanelLeftLightOn = d.lightLeft;
    g.Img_OpenSearchPanelRightLightOn = d.lightRight;
    // The light takes the strip's width, which equals its own in both tables, so it lies exactly
    // over the right strip.
    g.Img_OpenSearchPanelRightLightOn.left = W - d.stripRight.width;

    if (ltr) {
        g.SortKey_Lbl.left = 50;
        g.SortKey.left = g.SortKey_Lbl.right() + 50;
        // The date row takes up the last 5340 twips of W, so this width leaves a gap of 625 before
        // Lbl_DateFr. With W = 12000 the box runs from 1285 to 6035 and the label starts at 6660.
        g.SortKey.width = W - 7250;
        // The date row from the right end of the bar.
        g.Butt_SetDateTo.left = W - g.Butt_SetDateTo.width - 50;
        g.DATE_TO.left = g.Butt_SetDateTo.left - g.DATE_TO.width - 20;
        g.Lbl_DateTo.left = g.DATE_TO.left - g.Lbl_DateTo.width - 20;
        g.Butt_SetDateFr.left = g.Lbl_DateTo.left - g.Butt_SetDateFr.width - 250;
        g.DATE_FR.left = g.Butt_SetDateFr.left - g.DATE_FR.width - 20;
        g.Lbl_DateFr.left = g.DATE_FR.left - g.Lbl_DateFr.width - 20;
        // The design labels reached 45 twips into their boxes.
        g.FolderLabel.width = g.txtChosenFolder.left - g.FolderLabel.left - 20;
        g.lblSearchString.width = g.Find_STRING.left - g.lblSearchString.left - 20;
        // Ends 180 twips before the custom fields at any W: with W = 12000 it runs from 1320 to
        // 6070 and the fields start at 6250.
        g.Find_STRING.width = W - 7250;
        // Text box, gap and button together are as wide as Find_STRING, so both rows end at the
        // same right edge. The button's left needs this width first.
        g.txtChosenFolder.width = g.Find_STRING.width - g.cmdShowTree.width - 20;
        g.cmdShowTree.left = g.txtChosenFolder.right() + 20;
        g.CtlCustomFields.left = W - kFieldsWidth - 50;
    } else {
        g.SortKey_Lbl.left = W - g.SortKey_Lbl.width - 70;
        g.SortKey.width = 4200;
        // The 4200 repeats the width set above; change both together. The date row keeps its
        // design places and ends at 5295, so the box clears it when W is above 10980.
        g.SortKey.left = W - g.SortKey_Lbl.width - 4200 - 300;
        g.Img_OpenSearchPanelLeftLightOn.left = 0;
        g.lblSearchString.left = W - g.lblSearchString.width - 20;
        // The search and folder rows line up with SortKey, so its left and width must be final by
        // now.
        g.Find_STRING.left = g.SortKey.left;
        g.Find_STRING.width = g.SortKey.width;
        g.FolderLabel.left = W - g.FolderLabel.width - 20;
        g.cmdShowTree.left = g.SortKey.left;
        // The button stands left of the text box here, and the pair again fills SortKey's width:
        // 300 + 20 + 3880 = 4200.
        g.txtChosenFolder.left = g.SortKey.left + g.cmdShowTree.width + 20;
        g.txtChosenFolder.width = g.SortKey.width - g.cmdShowTree.width - 20;
        g.CtlCustomFields.left = 20;
    }
    // Done after both branches because it needs the final Find_STRING. The two boxes share its
    // width with 500 between them: for 4200 each gets 1850, and 1850 + 500 + 1850 = 4200.
    g.FindInNotes_chk.left = g.Find_STRING.left;
    g.FindInNotes_chk.width = g.Find_STRING.width / 2 - 250;
    g.FindInNames_chk.left = g.FindInNotes_chk.right() + 500;
    g.FindInNames_chk.width = g.FindInNotes_chk.width;

    g.LinkList = LinkListPlace(g.form.width, g.form.height, false);
    // The Find button floats 2000 twips below the middle of the list.
    g.FrameButFind = d.frameButFind;
    // Centred on the closed list. For a form 12150 by 8000 the list is 12030 by 7000 at top 600,
    // which gives left 4807 and top 600 + 2232 + 2000 = 4832.
    g.FrameButFind.left = g.LinkList.left + (g.LinkList.width - d.frameButFind.width) / 2;
    g.FrameButFind.top = g.LinkList.top + (g.LinkList.height - d.frameButFind.height) / 2 + 2000;
    g.ButFind = d.butFind;
    g.tvFoldChose = d.tree;
    g.Calendar1 = d.calendar;
    return g;
}
