/*
 * Keeps the menu skin settings of one host form, among them icons by menu key, icon size and font,
 * and hooks the skin to that form's window. Construction loads them from the form's bag file, or
 * sets defaults when there is none or it cannot be read. Both ways end in Init, which subclasses
 * the host so that its messages reach Before through HostSink. Setters store a value and raise the
 * changed mark; SaveFormBag writes the settings back and clears it.
 */
#include "ctlMenuSkin.h"

#include "MenuSkinStyle.h"
#include "cMenuHook.h"
#include "mdGlobals.h"

#include "controls/msghook/Windows.h"
#include "platform/core/AppPaths.h"
#include "platform/core/PropertyBag.h"
#include "platform/registry/SecureFile.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QVariantMap>

#include <algorithm>

Q_LOGGING_CATEGORY(lcMenuSkin, "tallybook.menuskin", QtWarningMsg)

namespace {

using menuskin::IconEntry;
using menuskin::IconList;

QVariantMap fontValue(const StdFont& font) {
    return {{QStringLiteral("Name"), font.Name()},
            {QStringLiteral("Size"), font.Size()},
            {QStringLiteral("Bold"), font.Bold()},
            {QStringLiteral("Italic"), font.Italic()},
            {QStringLiteral("Underline"), font.Underline()},
            {QStringLiteral("Strikethrough"), font.Strikethrough()},
            {QStringLiteral("Weight"), font.Weight()},
            {QStringLiteral("Charset"), font.Charset()}};
}

// A stored font value; attributes it lacks keep those of the default.
void applyFontValue(const QVariantMap& value, StdFont& font) {
    auto take = [&](const char* name) { return value.value(QLatin1String(name)); };
    if (take("Name").isValid())
        font.SetName(take("Name").toString());
    if (take("Size").isValid())
        font.SetSize(take("Size").toDouble());
    // Weight wins over Bold: a font stored with weight 600 and Bold true gets 600, while a value
    // that has Bold alone still sets the bold state.
    if (take("Weight").isValid())
        font.SetWeight(take("Weight").toInt());
    else if (take("Bold").isValid())
        font.SetBold(take("Bold").toBool());
    if (take("Italic").isValid())
        font.SetItalic(take("Italic").toBool());
    if (take("Underline").isValid())
        font.SetUnderline(take("Underline").toBool());
    if (take("Strikethrough").isValid())
        font.SetStrikethrough(take("Strikethrough").toBool());
    if (take("Charset").isValid())
        font.SetCharset(take("Charset").toInt());
}

// An icon keeps its colour pixels and its 1-bit mask (set where the icon is
// transparent) apart, in a bag of their own.
QByteArray iconBag(const StdPicture& icon) {
    const QImage& image = icon.image();
    QImage colour = image.convertToFormat(QImage::Format_RGB32);
    QImage mask(image.size(), QImage::Format_RGB32);
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        auto* c = reinterpret_cast<QRgb*>(colour.scanLine(y));
        auto* m = reinterpret_cast<QRgb*>(mask.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            // Alpha is cut at 128: a pixel with alpha 127 becomes black in the colour image and
            // white in the mask, one with 128 keeps its colour and comes back fully opaque.
            // Partial transparency is lost.
            const bool clear = qAlpha(from[x]) < 128;
            m[x] = clear ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
            c[x] = clear ? qRgb(0, 0, 0) : (from[x] | 0xFF000000u);
        }
    }
    PropertyBag bag;
    bag.WriteProperty(QStringLiteral("c"), QVariant::fromValue(StdPicture::Bitmap(
                                               colour.convertToFormat(QImage::Format_RGB32))));
    bag.WriteProperty(QStringLiteral("m"),
                      QVariant::fromValue(StdPicture::Bitmap(
                          mask.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither))));
    return bag.Contents();
}

StdPicture iconFromBag(const QByteArray& bytes) {
    PropertyBag bag;
    if (!bag.SetContents(bytes))
        return {};
    const QImage colour = bag.ReadProperty(QStringLiteral("c")).value<StdPicture>().image();
    const QImage mask = bag.ReadProperty(QStringLiteral("m")).value<StdPicture>().image();
    if (colour.isNull())
        return {};
    QImage icon = colour.convertToFormat(QImage::Format_ARGB32);
    // A mask that is absent or of another size is ignored, and the icon stays opaque throughout.
    if (mask.size() == icon.size()) {
        for (int y = 0; y < icon.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(icon.scanLine(y));
            for (int x = 0; x < icon.width(); ++x) {
                if (qGray(mask.pixel(x, y)) >= 128)
                    line[x] = 0;
            }
        }
    }
    return StdPicture::Icon(icon);
}

// The stored type tells readIcon what it has: a byte array is an icon's bag, anything else is
// taken as a picture. An empty picture goes out as an invalid value and comes back as a default
// StdPicture.
QVariant writeIcon(const StdPicture& picture) {
    if (picture.type() != StdPicture::PICTYPE_ICON)
        return picture.isNothing() ? QVariant() : QVariant::fromValue(picture);
    return iconBag(picture);
}

StdPicture readIcon(const QVariant& value) {
    if (value.typeId() == QMetaType::QByteArray)
        return iconFromBag(value.toByteArray());
    return value.value<StdPicture>();
}

// The menus a form holds: those on its menu bar, then those it keeps without
// one, as a pop-up menu form does.
QList<QMenu*> formMenus(QWidget* host, QWidget* bar) {
    QList<QMenu*> menus;
    if (bar) {
        for (QAction* a : bar->actions()) {
            if (QMenu* m = a->menu(); m && !menus.contains(m))
                menus << m;
        }
    }
    // A menu on the bar can be a child of the host as well, so this pass leaves out what the first
    // one found.
    if (host) {
        for (QMenu* m : host->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
            if (!menus.contains(m))
                menus << m;
        }
    }
    return menus;
}

// Depth first, with a menu's own action ahead of its entries: a File menu with Open and a submenu
// Recent gives File, Open, Recent, then what Recent holds. The check for a listed action also ends
// the recursion when a menu can be reached twice.
void addMenuControls(QMenu* menu, QList<QAction*>& out) {
    QAction* own = menu->menuAction();
    if (out.contains(own))
        return;
    out << own;
    for (QAction* a : menu->actions()) {
        if (QMenu* sub = a->menu())
            addMenuControls(sub, out);
        else if (!out.contains(a))
            out << a;
    }
}

} // namespace

QWidget* ctlMenuSkin::HostMenuBar(QWidget* host) {
    if (!host)
        return nullptr;
    // menuWidget() is asked because menuBar() would make an empty menu bar on a window that has
    // none. A menu widget of another class gives null.
    if (auto* main = qobject_cast<QMainWindow*>(host))
        return qobject_cast<QMenuBar*>(main->menuWidget());
    return host->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
}

// Hands the messages of the host and of the caught pop-ups to the skin.
class ctlMenuSkin::HostSink : public ISubclassSink {
public:
    explicit HostSink(ctlMenuSkin* skin) : m_skin(skin) {}
    void After(intptr_t&, int32_t, uint32_t, intptr_t, intptr_t) override {}
    void Before(bool& bHandled, intptr_t& lReturn, int32_t& hWnd, uint32_t& uMsg, intptr_t& wParam,
                intptr_t& lParam) override {
        if (m_skin)
            m_skin->Before(bHandled, lReturn, hWnd, uMsg, wParam, lParam);
    }

private:
    // Turns null when the skin is destroyed, so a message that arrives later passes unhandled.
    QPointer<ctlMenuSkin> m_skin;
};

// The bag file is looked up by the host's object name, so that must be set before the skin is
// made. ReadProperties and InitProperties each call Init themselves, so only one of them runs
// here.
ctlMenuSkin::ctlMenuSkin(QWidget* host)
    : QWidget(host), m_oFont(std::make_unique<StdFont>()),
      m_style(std::make_unique<MenuSkinStyle>(this)) {
    StdPicture::RegisterType();
    cMenuHook::Install();
    setObjectName(QStringLiteral("Vantrel"));
    hide();
    connect(m_oFont.get(), &StdFont::FontChanged, this, [this] {
        if (!m_bLoading)
            pvRefreshScheme();
    });
    const QString path = host ? FormBagPath(host->objectName()) : QString();
    QFile file(path);
    if (!path.isEmpty() && file.exists()) {
        PropertyBag bag;
        if (file.open(QIODevice::ReadOnly) && bag.SetContents(file.readAll())) {
            ReadProperties(bag);
            return;
        }
        qCWarning(lcMenuSkin) << "The stored menu skin of" << host->objectName()
                              << "cannot be read; it starts with the defaults:" << path;
    }
    InitProperties();
}

ctlMenuSkin::~ctlMenuSkin() {
    // The skin goes with its host: it gives everything back as the host's
    // last message would make it.
    if (m_oFrameHook && m_oFrameHook->hwnd() != 0) {
        bool handled = false;
        intptr_t result = 0;
        hostBefore(handled, result, menuskin::WM_NCDESTROY, 0, 0);
    }
    pvRestoreMenus(nullptr);
    if (m_oFrameHook)
        m_oFrameHook->Unsubclass();
    auto& globals = menuskin::Globals();
    // cMenuHook hands caught pop-ups to currentControl, so it must stop naming this skin.
    if (globals.currentControl == this)
        globals.currentControl = nullptr;
}

// InitProperties starts from this font, ReadProperties fills the gaps of a stored one from it, and
// WriteProperties gives it as the default. Changing it therefore also changes forms whose stored
// font lacks attributes.
std::unique_ptr<StdFont> ctlMenuSkin::pvDefaultFont() {
    auto font = std::make_unique<StdFont>();
    font->SetName(QStringLiteral("Tahoma"));
    font->SetSize(8);
    return font;
}

// Loading comes through here as well, by way of SetFont, which is why both loaders clear
// m_bChanged near their end.
void ctlMenuSkin::markChanged() {
    m_bChanged = true;
    emit PropertyChanged();
}

void ctlMenuSkin::SetSelectDisabled(bool v) {
    m_bSelectDisabled = v;
    markChanged();
}

// Stored sizes pass through here too, so a bag cannot bring in a size outside the limits.
int32_t ctlMenuSkin::BitmapSizeWithin(int32_t v) {
    return std::clamp(v, kMinBitmapSize, kMaxBitmapSize);
}

void ctlMenuSkin::SetBitmapSize(int32_t v) {
    m_lBitmapSize = BitmapSizeWithin(v);
    pvRefreshScheme();
    markChanged();
}

void ctlMenuSkin::SetUseSystemFont(bool v) {
    m_bUseSystemFont = v;
    pvRefreshScheme();
    markChanged();
}

void ctlMenuSkin::SetFont(const StdFont& font) {
    {
        // Without the blocker the setters below could each fire FontChanged and rebuild the
        // scheme; one refresh follows when all attributes are in. Listeners of the font object
        // hear nothing of this change.
        const QSignalBlocker quiet(m_oFont.get());
        m_oFont->SetName(font.Name());
        m_oFont->SetSize(font.Size());
        m_oFont->SetItalic(font.Italic());
        m_oFont->SetUnderline(font.Underline());
        m_oFont->SetStrikethrough(font.Strikethrough());
        m_oFont->SetWeight(font.Weight());
        m_oFont->SetCharset(font.Charset());
    }
    pvRefreshScheme();
    markChanged();
}

// Both hook objects exist after this even without a host, but then nothing is subclassed. A second
// call replaces them, and a replaced thunk takes its entry off the window as it is destroyed.
void ctlMenuSkin::Init(QWidget* hwnd) {
    m_hWnd = hwnd;
    m_hMenu = HostMenuBar(hwnd);
    m_oFrameHook = std::make_unique<cSubclassThunk>();
    m_oMdiClientHook = std::make_unique<cSubclassThunk>();
    pvRefreshScheme();
    if (!hwnd)
        return;
    if (!m_sink)
        m_sink = std::make_shared<HostSink>(this);
    using namespace menuskin;
    m_oFrameHook->AddBeforeMsgs({WM_INITMENUPOPUP, WM_MEASUREITEM, WM_DRAWITEM, WM_MDISETMENU,
                                 WM_NCCALCSIZE, WM_MENUSELECT, WM_SYSCOLORCHANGE, WM_NCDESTROY,
                                 pvInitMenuMsg(), WM_ENTERMENULOOP, WM_EXITMENULOOP});
    m_oFrameHook->Subclass(hwnd, m_sink, false, true);
    keepSquare();
    WatchMenus();
}

uint32_t ctlMenuSkin::pvInitMenuMsg() {
    static const uint32_t message = msghook::RegisterWindowMessage(QStringLiteral("InitMenuMsg"));
    return message;
}

// Init calls this after pvRefreshScheme, as the side follows the scheme's edge width: a width of 2
// gives 34 by 34 pixels.
void ctlMenuSkin::keepSquare() {
    // Fixed, so that no resizing by the host changes it.
    const int side = m_scheme.m_lEdgeWidth + 32;
    setFixedSize(side, side);
}

// Builds the key an icon is stored under: an action named mnuRecent with Index 2 gives
// mnuRecent:2, and without Index just mnuRecent. Index 0 counts as set. Actions that share a name
// need different Index values to have icons of their own.
QString ctlMenuSkin::pvGetMenuKey(const QAction* menu) {
    if (!menu)
        return {};
    QString name = menu->objectName();
    if (name.isEmpty()) {
        // A menu's own action carries the menu's name.
        if (const QMenu* m = menu->menu())
            name = m->objectName();
    }
    const QVariant index = menu->property("Index");
    if (index.isValid() && !index.isNull())
        return name + QLatin1Char(':') + QString::number(index.toInt());
    return name;
}

QString ctlMenuSkin::MenuCaption(const QAction* menu) {
    if (!menu)
        return {};
    return menu->isSeparator() ? QStringLiteral("-") : menu->text();
}

void ctlMenuSkin::SetBitmap(const QAction* menu, const StdPicture& pic, OLE_COLOR maskColor) {
    SetBitmapByCaption(pvGetMenuKey(menu), pic, maskColor);
}

// SetBitmap passes the key from pvGetMenuKey here, not the visible text; mnuOpen is stored as
// #mnuOpen.
void ctlMenuSkin::SetBitmapByCaption(const QString& ctlName, const StdPicture& pic,
                                     OLE_COLOR maskColor) {
    const QString key = QLatin1Char('#') + ctlName;
    // Add keeps the first entry of a key, so the old icon must go before the new one comes. With
    // an empty picture the call only removes.
    m_cIcons.Remove(key);
    if (!pic.isNothing())
        m_cIcons.Add(IconEntry{pic, maskColor, key});
    markChanged();
}

QList<QAction*> ctlMenuSkin::GetMenuControls() const {
    QList<QAction*> controls;
    for (QMenu* menu : formMenus(m_hWnd, m_hMenu))
        addMenuControls(menu, controls);
    return controls;
}

void ctlMenuSkin::SetBitmapList(IconList list) {
    m_cIcons = std::move(list);
    markChanged();
}

void ctlMenuSkin::InitProperties() {
    m_bLoading = true;
    m_bSelectDisabled = true;
    m_lBitmapSize = 16;
    m_bUseSystemFont = true;
    SetFont(*pvDefaultFont());
    m_bLoading = false;
    m_bChanged = false;
    Init(parentWidget());
}

// The defaults given here match those ReadProperties uses for missing values, so both must change
// together. Names are numbered from 1: the first icon takes Bmp:1, Mask:1 and Key:1, with #1 as
// its default key.
void ctlMenuSkin::WriteProperties(PropertyBag& bag) const {
    bag.WriteProperty(QStringLiteral("SelectDisabled"), m_bSelectDisabled, true);
    bag.WriteProperty(QStringLiteral("BitmapSize"), m_lBitmapSize, 16);
    bag.WriteProperty(QStringLiteral("BmpCount"), m_cIcons.Count());
    for (int i = 1; i <= m_cIcons.Count(); ++i) {
        const IconEntry& entry = m_cIcons.Item(i);
        const QString n = QString::number(i);
        bag.WriteProperty(QStringLiteral("Bmp:") + n, writeIcon(entry.picture));
        bag.WriteProperty(QStringLiteral("Mask:") + n, int(entry.mask), 0);
        bag.WriteProperty(QStringLiteral("Key:") + n, entry.key, QStringLiteral("#") + n);
    }
    bag.WriteProperty(QStringLiteral("UseSystemFont"), m_bUseSystemFont, true);
    bag.WriteProperty(QStringLiteral("Font"), fontValue(*m_oFont), fontValue(*pvDefaultFont()));
}

// Icons are added to those already held, so the list should be empty at the call. A missing or
// zero count reads none, and a missing font leaves pvDefaultFont() as it is.
void ctlMenuSkin::ReadProperties(const PropertyBag& bag) {
    m_bLoading = true;
    m_bSelectDisabled = bag.ReadProperty(QStringLiteral("SelectDisabled"), true).toBool();
    m_lBitmapSize = BitmapSizeWithin(bag.ReadProperty(QStringLiteral("BitmapSize"), 16).toInt());
    const int count = bag.ReadProperty(QStringLiteral("BmpCount"), 0).toInt();
    for (int i = 1; i <= count; ++i) {
        const QString n = QString::number(i);
        IconEntry entry;
        entry.picture = readIcon(bag.ReadProperty(QStringLiteral("Bmp:") + n));
        entry.mask = bag.ReadProperty(QStringLiteral("Mask:") + n, 0).toInt();
        entry.key =
            bag.ReadProperty(QStringLiteral("Key:") + n, QStringLiteral("#") + n).toString();
        // A key already taken keeps the first entry.
        m_cIcons.Add(std::move(entry));
    }
    m_bUseSystemFont = bag.ReadProperty(QStringLiteral("UseSystemFont"), true).toBool();
    auto font = pvDefaultFont();
    applyFontValue(bag.ReadProperty(QStringLiteral("Font")).toMap(), *font);
    SetFont(*font);
    m_bLoading = false;
    m_bChanged = false;
    Init(parentWidget());
}

// Form_1 gives forms/Form_1.menuskin.bag under the home directory. A name that is empty or holds a
// slash, dot or space gives an empty path, which the constructor and SaveFormBag take as no file.
QString ctlMenuSkin::FormBagPath(const QString& formName) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!plain.match(formName).hasMatch())
        return {};
    return AppPaths::home() + QStringLiteral("/forms/") + formName +
           QStringLiteral(".menuskin.bag");
}

bool ctlMenuSkin::SaveFormBag() {
    const QString path = m_hWnd ? FormBagPath(m_hWnd->objectName()) : QString();
    if (path.isEmpty()) {
        qCWarning(lcMenuSkin) << "A form without a plain name keeps no menu skin file";
        return false;
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    PropertyBag bag;
    WriteProperties(bag);
    if (!securefile::writeAtomically(path, bag.Contents())) {
        qCWarning(lcMenuSkin) << "The menu skin file cannot be written:" << path;
        return false;
    }
    // Cleared only after the write went through, so a failed save leaves the settings marked as
    // changed.
    m_bChanged = false;
    return true;
}
