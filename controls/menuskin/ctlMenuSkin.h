#pragma once

#include "IconList.h"
#include "OleColor.h"
#include "StdFont.h"
#include "StdPicture.h"
#include "cSubclassThunk.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>

class PropertyBag;
class QAction;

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

// Menu item type flags as the records keep them.
constexpr int32_t MFT_RADIOCHECK = 0x200;
constexpr int32_t MFT_SEPARATOR = 0x800;
constexpr int32_t MFT_RIGHTJUSTIFY = 0x4000;
constexpr int32_t MFT_OWNERDRAW = 0x100;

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
    void SetBitmapSize(int32_t v);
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
    static int pvGetLuminance(OLE_COLOR colour);
    static bool pvIsHighContrast();
    // The appearance scheme name rule: "High Contrast" at its start, exactly.
    static bool IsHighContrastSchemeName(const QString& current);
    // Text item height and item height from a measured text height.
    static std::pair<int32_t, int32_t> pvItemHeights(int32_t textHeight, int32_t bitmapSize);
    static uint32_t pvInitMenuMsg();

signals:
    // The stored properties changed (the flag is set too).
    void PropertyChanged();

private:
    class HostSink;
    friend class HostSink;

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
    std::shared_ptr<HostSink> m_sink;

    menuskin::IconList m_cIcons;
    QStringList m_cItemRecords;
    // The actions converted, by command number, for the restoring.
    std::map<int32_t, QPointer<QAction>> m_actions;
    int32_t m_lNextId = 1;
    menuskin::MenuScheme m_scheme;
};
