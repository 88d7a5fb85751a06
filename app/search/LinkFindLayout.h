#pragma once

// Where the search window's controls stand, in twips, as pure functions of
// the screen and window size; both reading directions.

enum class LinkFindDirection { LeftToRight, RightToLeft };

struct TwipRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int right() const { return left + width; }
    int bottom() const { return top + height; }
    bool operator==(const TwipRect&) const = default;
};

// Every placed control, relative to its container: the form, the tool bar
// (the tool bar's controls) or the criteria panel (the panel's controls).
struct LinkFindLayout {
    TwipRect form;
    // The usable width: the form's width less 150.
    int W = 0;
    // Tool bar.
    TwipRect Frame_Tool1, SortKey_Lbl, SortKey, Lbl_DateFr, DATE_FR, Butt_SetDateFr, Lbl_DateTo,
        DATE_TO, Butt_SetDateTo;
    // Criteria panel; FolderLabel is Label1 left-to-right, lblChosefolder
    // right-to-left.
    TwipRect Frame_SearchCriteria, FolderLabel, txtChosenFolder, cmdShowTree, lblSearchString,
        Find_STRING, FindInNames_chk, FindInNotes_chk, CtlCustomFields;
    TwipRect Img_OpenStrSearchFrameBack, Img_OpenStrSearchFrameLeft, Img_OpenStrSearchFrameRight,
        Img_OpenSearchPanelLeftLightOn, Img_OpenSearchPanelRightLightOn;
    // Form.
    TwipRect LinkList, FrameButFind, ButFind, tvFoldChose, Calendar1;
};

// The smallest form the layout keeps every control apart and the Find button
// inside the result list.
constexpr int kLinkFindMinWidth = 11700;
constexpr int kLinkFindMinHeight = 7500;

// The window at 0,0, the screen's width less 20 and its height less 400
// (never below the minimum), with its controls placed.
LinkFindLayout AdoptToScreenLayout(LinkFindDirection direction, int screenWidth, int screenHeight);
// The controls of a form of that size (never below the minimum).
LinkFindLayout LinkFindFormLayout(LinkFindDirection direction, int formWidth, int formHeight);

// The result list while the criteria panel is open or closed, and the
// panel's top when it is closed.
TwipRect LinkListPlace(int formWidth, int formHeight, bool panelOpen);
constexpr int kCriteriaPanelOpenTop = 350;
