#pragma once

#include "IconList.h"
#include "OleColor.h"
#include "StdFont.h"
#include "StdPicture.h"
#include "cSubclassThunk.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class PropertyBag;
class QAction;
class QPainter;
class QStyle;
class cMemoryDC;

namespace menuskin {

// What a converted menu item was: its menu, text, type flags, whether it sat
// on the menu bar, and its command number. Menu 0 marks a missing record.
struct ItemRecord {
    int32_t hMenu = 0;
    QString text;
    int32_t type = 0;
    bool isBar = false;
    int32_t id = 0;
};

// The colours and sizes the painting reads, fixed at each refresh. Colours
// are system-colour references or RGB values.
struct MenuScheme {
    OLE_COLOR m_clrSelBorder = 0;
    OLE_COLOR m_clrSelFill = 0;
    OLE_COLOR m_clrSelText = 0;
    OLE_COLOR m_clrCheckFillSel = 0;
    OLE_COLOR m_clrBorder = 0;
    OLE_COLOR m_clrGutter = 0;
    OLE_COLOR m_clrText = 0;
    OLE_COLOR m_clrCheckFill = 0;
    OLE_COLOR m_clrCheckMark = 0;
    OLE_COLOR m_clrDisabledBorder = 0;
    OLE_COLOR m_clrDisabledFill = 0;
    OLE_COLOR m_clrGrayText = 0;
    OLE_COLOR m_clrBarBack = 0;
    OLE_COLOR m_clrMenuBack = 0;
    int32_t m_lEdgeWidth = 0;
    int32_t m_lFrameWidth = 0;
    int32_t m_lTextItemHeight = 0;
    int32_t m_lItemHeight = 0;
    bool m_bSysColors = false;
};

// The columns right of a pushed bar item that its shadow darkens.
constexpr int32_t kBarShadowWidth = 3;

// Menu item type flags as the records keep them.
constexpr int32_t MFT_RADIOCHECK = 0x200;
constexpr int32_t MFT_SEPARATOR = 0x800;
constexpr int32_t MFT_RIGHTJUSTIFY = 0x4000;
constexpr int32_t MFT_OWNERDRAW = 0x100;

// Menu states and item states the painting reads.
constexpr int32_t MF_GRAYED = 0x1;
constexpr int32_t MF_DISABLED = 0x2;
constexpr int32_t MF_CHECKED = 0x8;
constexpr int32_t MF_POPUP = 0x10;
constexpr int32_t MF_HILITE = 0x80;
constexpr int32_t MF_SYSMENU = 0x2000;
constexpr int32_t ODT_MENU = 1;
constexpr int32_t ODS_SELECTED = 0x1;
constexpr int32_t ODS_HOTLIGHT = 0x40;
constexpr int32_t SWP_NOMOVE = 0x2;

// The window messages the skin handles, by their numbers.
constexpr uint32_t WM_DESTROY = 2;
constexpr uint32_t WM_SHOWWINDOW = 0x18;
constexpr uint32_t WM_ERASEBKGND = 0x14;
constexpr uint32_t WM_SYSCOLORCHANGE = 0x15;
constexpr uint32_t WM_DRAWITEM = 0x2B;
constexpr uint32_t WM_MEASUREITEM = 0x2C;
constexpr uint32_t WM_WINDOWPOSCHANGING = 0x46;
constexpr uint32_t WM_NCDESTROY = 0x82;
constexpr uint32_t WM_NCCALCSIZE = 0x83;
constexpr uint32_t WM_NCPAINT = 0x85;
constexpr uint32_t WM_INITMENUPOPUP = 0x117;
constexpr uint32_t WM_MENUSELECT = 0x11F;
constexpr uint32_t WM_ENTERMENULOOP = 0x211;
constexpr uint32_t WM_EXITMENULOOP = 0x212;
constexpr uint32_t WM_MDISETMENU = 0x230;
constexpr uint32_t WM_PRINT = 0x317;
constexpr uint32_t WM_PRINTCLIENT = 0x318;

// A rectangle as the messages carry it: right and bottom excluded.
struct RECT {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// What a measuring request carries (lParam of WM_MEASUREITEM).
struct MEASUREITEMSTRUCT {
    int32_t CtlType = ODT_MENU;
    int32_t CtlID = 0;
    int32_t itemID = 0;
    int32_t itemWidth = 0;
    int32_t itemHeight = 0;
    intptr_t itemData = 0;
};

// What a drawing request carries (lParam of WM_DRAWITEM); hDC is the
// painter of the menu widget, hwndItem the menu's handle.
struct DRAWITEMSTRUCT {
    int32_t CtlType = ODT_MENU;
    int32_t CtlID = 0;
    int32_t itemID = 0;
    int32_t itemAction = 0;
    int32_t itemState = 0;
    int32_t hwndItem = 0;
    QPainter* hDC = nullptr;
    RECT rcItem;
    intptr_t itemData = 0;
};

// lParam of a pop-up's WM_NCCALCSIZE: the first rectangle is the window's,
// given back as its client area.
struct NCCALCSIZE_PARAMS {
    RECT rgrc[3];
};

// lParam of a pop-up's WM_WINDOWPOSCHANGING.
struct WINDOWPOS {
    int32_t hwnd = 0;
    int32_t hwndInsertAfter = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t cx = 0;
    int32_t cy = 0;
    uint32_t flags = 0;
};

// Where a pop-up menu's frame opens toward the bar item it drops from.
enum class FrameOpening { None, Top, Bottom };

// What the frame of a pop-up is built from; colours are RGB values.
struct FrameLook {
    int32_t W = 0;
    int32_t Wh = 0;
    int32_t F = 3;
    int32_t H = 0;
    OLE_COLOR border = 0;
    OLE_COLOR gutter = 0;
    OLE_COLOR window = 0;
    OLE_COLOR btnShadow = 0;
    bool sysColors = false;
    FrameOpening opening = FrameOpening::None;
    int32_t barW = 0;
    // A right-to-left pop-up: the whole frame mirrored, its shadow on the
    // left and its opening at the right, toward a right-aligned bar item.
    bool rightJustified = false;
};

} // namespace menuskin

// The menu skin of one form: a hidden child of its host that takes over the
// drawing of the host's menus, keeps the icons of their items and stores its
// properties with the form.
class ctlMenuSkin : public QWidget {
    Q_OBJECT
public:
    using OLE_COLOR = menuskin::OLE_COLOR;
    static constexpr OLE_COLOR kDefaultMask = 0xFF00FF;

    // Made with its host: reads the host form's stored properties, or takes
    // the first-creation defaults, and ends with Init(host).
    explicit ctlMenuSkin(QWidget* host);
    ~ctlMenuSkin() override;

    bool SelectDisabled() const { return m_bSelectDisabled; }
    void SetSelectDisabled(bool v);
    int32_t BitmapSize() const { return m_lBitmapSize; }
    // Sizes outside kMinBitmapSize..kMaxBitmapSize take the nearer bound:
    // the item height and each icon's surface follow the size.
    void SetBitmapSize(int32_t v);
    static constexpr int32_t kMinBitmapSize = 8;
    static constexpr int32_t kMaxBitmapSize = 64;
    static int32_t BitmapSizeWithin(int32_t v);
    bool UseSystemFont() const { return m_bUseSystemFont; }
    void SetUseSystemFont(bool v);
    // The skin's own font object: a change made through it refreshes the
    // scheme but does not mark the properties changed.
    StdFont* Font() const { return m_oFont.get(); }
    // Copies the font's attributes into the skin's font object.
    void SetFont(const StdFont& font);

    void Init(QWidget* hwnd);
    void SetBitmap(const QAction* menu, const StdPicture& pic, OLE_COLOR maskColor = kDefaultMask);
    // Takes the menu key, not the caption.
    void SetBitmapByCaption(const QString& ctlName, const StdPicture& pic,
                            OLE_COLOR maskColor = kDefaultMask);

    // For the property page.
    QList<QAction*> GetMenuControls() const;
    menuskin::IconList GetBitmapList() const { return m_cIcons; }
    void SetBitmapList(menuskin::IconList list);
    const menuskin::IconList& Icons() const { return m_cIcons; }

    bool PropertiesChanged() const { return m_bChanged; }

    // Persistence on the form's property bag.
    void InitProperties();
    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;
    // $TALLYBOOK_HOME/forms/<form>.menuskin.bag; empty for a form name that
    // is no plain word (it would lead outside the folder).
    static QString FormBagPath(const QString& formName);
    // Writes the host form's bag file whole, or leaves the old one.
    bool SaveFormBag();

    // "#"-less key of a menu item: its object name, with ":" and the index
    // for a member of an item array (an "Index" property on the action).
    static QString pvGetMenuKey(const QAction* menu);
    // The caption a menu item shows in lists: "-" for a separator.
    static QString MenuCaption(const QAction* menu);

    // Menu conversion. menu is a menu bar or a pop-up menu; null converts
    // nothing.
    void pvInitMenu(QWidget* menu, bool isBar);
    // Null restores every menu.
    void pvRestoreMenus(QWidget* menu);
    menuskin::ItemRecord pvGetItemRecord(int position) const;
    int ItemRecordCount() const { return static_cast<int>(m_cItemRecords.size()); }
    const QStringList& ItemRecords() const { return m_cItemRecords; }
    // No MDI client exists here.
    int32_t pvGetActiveMdiChild() const { return 0; }
    QWidget* MenuBar() const { return m_hMenu; }
    QWidget* Host() const { return m_hWnd; }
    // The marks the painting reads on a converted item.
    static bool IsConverted(const QAction* item);
    static int32_t ItemData(const QAction* item);
    static int32_t ItemType(const QAction* item);

    // The colour scheme.
    void pvRefreshScheme();
    const menuskin::MenuScheme& Scheme() const { return m_scheme; }
    static OLE_COLOR pvBlendColor(OLE_COLOR a, OLE_COLOR b, int weight);
    // The same on two RGB values, without the palette.
    static OLE_COLOR BlendRgb(OLE_COLOR a, OLE_COLOR b, int weight);
    static int pvGetLuminance(OLE_COLOR colour);
    static bool pvIsHighContrast();
    // The appearance scheme name rule: "High Contrast" at its start, exactly.
    static bool IsHighContrastSchemeName(const QString& current);
    // Text item height and item height from a measured text height.
    static std::pair<int32_t, int32_t> pvItemHeights(int32_t textHeight, int32_t bitmapSize);
    static uint32_t pvInitMenuMsg();

    // The window procedure of the host and of every caught pop-up menu.
    void Before(bool& bHandled, intptr_t& lReturn, int32_t hwnd, uint32_t uMsg, intptr_t wParam,
                intptr_t lParam);
    bool pvMeasureItem(menuskin::MEASUREITEMSTRUCT* mis);
    bool pvDrawItem(const menuskin::DRAWITEMSTRUCT* dis);
    struct ItemPaint;
    // The steps of pvDrawItem: a bar item, or a pop-up item with its icon,
    // check and sub-menu arrow.
    void pvDrawBarItem(const ItemPaint& item) const;
    void pvDrawPopupItem(const ItemPaint& item) const;
    std::unique_ptr<cMemoryDC> pvItemIcon(const ItemPaint& item, const QString& caption) const;
    void pvDrawCheckAndIcon(const ItemPaint& item, cMemoryDC* icon) const;
    void pvDrawSubmenuArrow(const ItemPaint& item) const;
    // The item's menu state (MF_ flags) from its action.
    int32_t pvGetMenuState(int32_t itemID) const;
    // The icon entry for a pop-up item's text; null when none.
    const menuskin::IconEntry* pvFindMenuBitmap(const QString& text) const;
    static double pvHiMetricToPixels(double value);
    // The icon bitmaps. backdrop is the colour the icon will sit on (its
    // soft edges are blended onto it); kNoColor takes the usual one: the
    // gutter, the selection fill for hot, the check fill for checked.
    std::unique_ptr<cMemoryDC> pvGetNormalIcon(const StdPicture& pic, OLE_COLOR mask,
                                               OLE_COLOR backdrop = menuskin::kNoColor) const;
    std::unique_ptr<cMemoryDC> pvGetHotIcon(const StdPicture& pic, OLE_COLOR mask,
                                            OLE_COLOR backdrop = menuskin::kNoColor) const;
    std::unique_ptr<cMemoryDC> pvGetCheckedIcon(const StdPicture& pic, OLE_COLOR mask,
                                                OLE_COLOR backdrop = menuskin::kNoColor) const;
    std::unique_ptr<cMemoryDC> pvGetDisabledIcon(const StdPicture& pic, OLE_COLOR mask,
                                                 int threshold,
                                                 OLE_COLOR backdrop = menuskin::kNoColor) const;
    // The measure rule: separator 2 high, else H; text width + 2 on the
    // bar, + 2H + 8 in a pop-up.
    static std::pair<int32_t, int32_t> MeasureRule(int32_t textWidth, int32_t H, bool separator,
                                                   bool isBar);
    // Where a pop-up goes: the position Qt chose moved to the item that
    // opened it; a right-to-left pop-up from the bar ends where the item ends.
    static QPoint pvPlacePopup(QPoint pos, QSize size, const menuskin::RECT& selItem, bool fromBar,
                               bool rightJustified, int32_t screenHeight);
    // The frame and shadow of a pop-up over what lies behind it (a null
    // background starts transparent).
    static QImage pvBuildPopupFrame(const menuskin::FrameLook& look, const QImage& background);
    // The cached frame of a caught pop-up, built on first request.
    QImage pvGetPopupFrame(QWidget* popup);
    // Catches one pop-up menu window while this skin's menu loop runs.
    void HookPopupWindow(QWidget* popup);
    // Lays the pushed bar item's shadow again over what was painted right
    // of it.
    void paintBarShadow(QPainter* p, const QRect& painted) const;
    // A right-to-left bar casts the pushed item's shadow to its left, where
    // the next item is, so that it stays inside the bar.
    bool barShadowLeft() const;
    // Watches the host's menus for their showing, hiding and hovering.
    void WatchMenus();

    // The menu bar a form shows; null for a form without one.
    static QWidget* HostMenuBar(QWidget* host);

    // What the window procedure keeps, for tests.
    bool MenuLoop() const { return m_bMenuLoop; }
    int PopupHookCount() const { return static_cast<int>(m_cPopupHooks.size()); }
    int PopupFrameCount() const { return static_cast<int>(m_cPopupFrames.size()); }
    const cSubclassThunk* PopupHook(QWidget* popup) const;
    const cSubclassThunk* FrameHook() const { return m_oFrameHook.get(); }
    int32_t SelParentMenu() const { return m_hSelParentMenu; }
    int32_t SelSubMenu() const { return m_hSelSubMenu; }
    menuskin::RECT SelItem() const { return m_rcSelItem; }
    QPoint PopupPosition() const { return {m_lPopupLeft, m_lPopupTop}; }
    QStyle* MenuStyle() const;

signals:
    // The stored properties changed (the flag is set too).
    void PropertyChanged();

private:
    class HostSink;
    friend class HostSink;
    class Watcher;
    friend class Watcher;

    void hostBefore(bool& bHandled, intptr_t& lReturn, uint32_t uMsg, intptr_t wParam,
                    intptr_t lParam);
    void popupBefore(bool& bHandled, intptr_t& lReturn, int32_t hwnd, uint32_t uMsg,
                     intptr_t wParam, intptr_t lParam);
    void menuSelect(bool& bHandled, intptr_t& lReturn, intptr_t wParam, intptr_t lParam);
    void dropPopup(const QString& key);
    void menuShown(QWidget* menu);
    void menuHidden(QWidget* menu);
    void menuHovered(QWidget* menu, QAction* action);
    // An item of a converted menu changed: a new caption is recorded anew.
    void itemChanged(QWidget* menu, QAction* action);
    // The bar repaints only the item whose menu opens or closes; its shadow
    // lies right of it and needs the columns there too.
    void updatePushedItem(QWidget* menu);
    void hostChanged();
    void directionChanged();

    void markChanged();
    void keepSquare();
    static std::unique_ptr<StdFont> pvDefaultFont();
    int32_t commandId(QAction* action);

    bool m_bSelectDisabled = true;
    int32_t m_lBitmapSize = 16;
    bool m_bUseSystemFont = true;
    std::unique_ptr<StdFont> m_oFont;
    bool m_bChanged = false;
    bool m_bLoading = false;

    QPointer<QWidget> m_hWnd;
    QPointer<QWidget> m_hMenu;
    std::unique_ptr<cSubclassThunk> m_oFrameHook;
    std::unique_ptr<cSubclassThunk> m_oMdiClientHook;
    std::shared_ptr<ISubclassSink> m_sink;

    menuskin::IconList m_cIcons;
    QStringList m_cItemRecords;
    // The actions converted, by command number, for the restoring.
    std::map<int32_t, QPointer<QAction>> m_actions;
    int32_t m_lNextId = 1;
    menuskin::MenuScheme m_scheme;

    bool m_bMenuLoop = false;
    int32_t m_hWndMdiFrame = 0;
    int32_t m_hSelSubMenu = 0;
    int32_t m_hSelParentMenu = 0;
    menuskin::RECT m_rcSelItem;
    bool m_bSelRightJustified = false;
    // The item the flag was read from, to read it again when its menu
    // changes sides.
    QPointer<QAction> m_selAction;
    int32_t m_lPopupLeft = 0;
    int32_t m_lPopupTop = 0;
    bool m_bRepost = false;
    // Caught pop-ups in the order caught, under "#" and the handle.
    std::vector<std::pair<QString, std::unique_ptr<cSubclassThunk>>> m_cPopupHooks;
    std::map<QString, QImage> m_cPopupFrames;
    // What lay behind each caught pop-up when it was about to appear.
    std::map<QString, QImage> m_popupBackgrounds;
    std::unique_ptr<QStyle> m_style;
    std::vector<QPointer<QWidget>> m_styled;
    std::vector<QPointer<QWidget>> m_watched;
    Watcher* m_watcher = nullptr;
    int m_openMenus = 0;
};
