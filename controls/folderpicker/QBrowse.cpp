/*
 * Puts the folder dialog on a form as a control that holds the options itself and passes them to
 * an engine object when Browse runs. A table of keys drives defaults, loading and saving, so the
 * three agree on names and default values. The engine exists only after ReadProperties has run in
 * user mode; until then the calls that need it throw, except About, which makes a temporary one.
 * During Browse the engine's signals are relayed through this control, and a confirmed result is
 * kept for SelectedItem.
 */
#include "QBrowse.h"

#include "ControlLogo.h"
#include "TreeLookOptions.h"
#include "platform/core/AppError.h"
#include "platform/core/PropertyBag.h"

#include <QApplication>
#include <QLabel>

namespace {

// One saved property: its stored name, its default, and how to read and write it on a control. The
// default is a function of the control because the font's default depends on the parent.
struct Key {
    const char* name;
    QVariant (*defaultOf)(const QBrowse&);
    QVariant (*read)(const QBrowse&);
    void (*write)(QBrowse&, const QVariant&);
};

// NAME serves three times: as the stored key, as the getter and, behind "set", as the setter.
// QB_BOOL(ShowEditBox, true) stores "ShowEditBox" and calls ShowEditBox() and setShowEditBox(). A
// property whose accessors do not follow this pattern needs its row written out, as Font does.
#define QB_BOOL(NAME, DEF)                                                                         \
    {                                                                                              \
#NAME, [](const QBrowse&) { return QVariant(bool(DEF)); },                                    \
     [](const QBrowse& b) { return QVariant(b.NAME()); },                                          \
     [](QBrowse& b, const QVariant& v) { b.set##NAME(v.toBool()); }    \
    }
// Numbers are stored as signed 32 bits and cast back to the getter's own type. The colour
// 0x80000008 is saved as -2147483640; going through toLongLong and the cast to uint32_t restores
// 0x80000008. Default and current value take the same conversion, so they compare equal when they
// should.
#define QB_INT(NAME, DEF)                                                                          \
    {                                                                                              \
#NAME, [](const QBrowse&) { return QVariant(qint32(DEF)); },                                  \
     [](const QBrowse& b) { return QVariant(qint32(b.NAME())); },                                  \
     [](QBrowse& b, const QVariant& v) { b.set##NAME(decltype(b.NAME())(v.toLongLong())); }    \
    }
// The default is the null string. Loading goes through the setter, so the two folder paths are
// trimmed here as well.
#define QB_TEXT(NAME)                                                                              \
    {                                                                                              \
#NAME, [](const QBrowse&) { return QVariant(QString()); },                                    \
     [](const QBrowse& b) { return QVariant(b.NAME()); },                                          \
     [](QBrowse& b, const QVariant& v) { b.set##NAME(v.toString()); }    \
    }

// Saved and loaded in the order Browse hands them to the engine.
const Key kKeys[] = {
    QB_BOOL(ReturnOnlyFSDirs, false),
    QB_BOOL(ReturnOnlyComputers, false),
    QB_BOOL(ReturnOnlyPrinters, false),
    QB_BOOL(IncludeFiles, false),
    QB_BOOL(DontGoBelowDomain, false),
    QB_BOOL(ShowCurrentPath, true),
    QB_BOOL(ShowEditBox, true),
    QB_BOOL(ValidatePath, true),
    QB_BOOL(UseExtendedUI, false),
    QB_INT(RootFolder, shellpath::QDesktop),
    QB_TEXT(RootFolderPath),
    QB_TEXT(InitialFolder),
    QB_TEXT(Caption),
    QB_TEXT(Prompt),
    QB_INT(StartUpPosition, CBrowseForFolder::WindowsDefault),
    QB_INT(TopDialogPos, 0),
    QB_INT(LeftDialogPos, 0),
    QB_INT(ForeColor, 0x80000008),
    QB_BOOL(SingleSel, false),
    QB_BOOL(HotTracking, false),
    QB_BOOL(HasButtons, true),
    QB_BOOL(HasLines, true),
    QB_BOOL(LinesAtRoot, true),
    QB_BOOL(HideSelection, false),
    QB_BOOL(FullRowSelect, false),
    QB_BOOL(ToolTips, true),
    QB_INT(BorderStyle, CBrowseForFolder::QFixedSingle),
    {"Font",
     [](const QBrowse& b) {
         // The same rule as ambientFont, which is private to the class and out of reach here. Keep
         // both alike, or a freshly made control would no longer count as having its default font.
         return QVariant(b.parentWidget() ? b.parentWidget()->font() : QApplication::font());
     },
     [](const QBrowse& b) { return QVariant(b.Font()); },
     [](QBrowse& b, const QVariant& v) { b.SetFont(v.value<QFont>()); }},
};

#undef QB_BOOL
#undef QB_INT
#undef QB_TEXT

} // namespace

QBrowse::QBrowse(QWidget* parent) : QWidget(parent), m_picLogo(new QLabel(this)) {
    m_picLogo->setPixmap(FolderControlsLogo());
    m_picLogo->setFixedSize(32, 32);
    // The QWidget base has already taken the parent, so the host's font can be read here.
    m_font = ambientFont();
    setFixedSize(m_picLogo->size());
}

QBrowse::~QBrowse() = default;

// Built once, on the first call; the returned reference stays valid for the rest of the run.
const std::vector<ControlMember>& QBrowse::Members() {
    static const std::vector<ControlMember> members = [] {
        static const char* const properties[] = {"hWndOwner",
                                                 "ReturnOnlyFSDirs",
                                                 "ReturnOnlyComputers",
                                                 "ReturnOnlyPrinters",
                                                 "IncludeFiles",
                                                 "DontGoBelowDomain",
                                                 "ShowCurrentPath",
                                                 "ShowEditBox",
                                                 "ValidatePath",
                                                 "UseExtendedUI",
                                                 "RootFolder",
                                                 "Caption",
                                                 "Prompt",
                                                 "StartUpPosition",
                                                 "TopDialogPos",
                                                 "LeftDialogPos",
                                                 "ForeColor",
                                                 "SingleSel",
                                                 "HotTracking",
                                                 "HasButtons",
                                                 "HasLines",
                                                 "LinesAtRoot",
                                                 "HideSelection",
                                                 "FullRowSelect",
                                                 "ToolTips",
                                                 "BorderStyle",
                                                 "Font"};
        std::vector<ControlMember> list;
        int32_t n = 0;
        // Identifiers follow the position in the array: hWndOwner gets 0x40030000, RootFolder, the
        // eleventh, 0x4003000A, and Font 0x4003001A. A name inserted in the middle would shift the
        // identifier of every property after it.
        for (const char* name : properties)
            list.push_back({name, 0x40030000 + n++});
        // These identifiers are written out because they do not run in list order: SelectedItem
        // has 0x68030000 and Browse, after it, 0x60030007.
        list.insert(list.end(), {{"About", -552},
                                 {"GetSpecialFolderPath", 0x60030004},
                                 {"SetCurrentPath", 0x60030005},
                                 {"SetStatusText", 0x60030006},
                                 {"hWnd", 0x68030003},
                                 {"InitialFolder", 0x68030002},
                                 {"RootFolderPath", 0x68030001},
                                 {"SelectedItem", 0x68030000},
                                 {"Browse", 0x60030007}});
        return list;
    }();
    return members;
}

const std::vector<ControlMember>& QBrowse::Events() {
    static const std::vector<ControlMember> events = {
        {"Initialized", 1}, {"SelectionChanged", 2}, {"ValidationFailed", 3}};
    return events;
}

QFont QBrowse::ambientFont() const {
    return parentWidget() ? parentWidget()->font() : QApplication::font();
}

// The one gate to the engine for calls that cannot work without it. It is const yet returns a
// modifiable engine, since constness does not pass through the unique_ptr; GetSpecialFolderPath
// relies on that.
CBrowseForFolder& QBrowse::engine() const {
    if (!m_browseObj)
        throw AppError(91, QStringLiteral("Object variable or With block variable not set"),
                       QStringLiteral("QBrowse"));
    return *m_browseObj;
}

void QBrowse::About() {
    if (m_browseObj) {
        m_browseObj->About();
        return;
    }
    // No engine is needed to show this, so it also works before a load in user mode.
    CBrowseForFolder().About();
}

QString QBrowse::GetSpecialFolderPath(int folder) const {
    return engine().GetSpecialFolderPath(folder);
}

void QBrowse::SetCurrentPath(const QString& sPath) {
    engine().SetCurrentPath(sPath);
}

void QBrowse::SetStatusText(const QString& sText) {
    engine().SetStatusText(sText);
}

// Hands the options over anew at each call, so a property changed between two calls counts for the
// next dialog. Asking for the engine first means that a control without one throws before anything
// is copied.
bool QBrowse::Browse() {
    CBrowseForFolder& e = engine();
    e.ReturnOnlyFSDirs = m_returnOnlyFSDirs;
    e.ReturnOnlyComputers = m_returnOnlyComputers;
    e.ReturnOnlyPrinters = m_returnOnlyPrinters;
    e.ShowCurrentPath = m_showCurrentPath;
    e.ShowEditBox = m_showEditBox;
    e.ValidatePath = m_validatePath;
    e.UseExtendedUI = m_useExtendedUI;
    e.setInitialFolder(m_initialFolder);
    e.Caption = m_caption;
    e.Prompt = m_prompt;
    e.StartUpPosition = m_startUpPosition;
    e.TopDialogPos = m_topDialogPos;
    e.LeftDialogPos = m_leftDialogPos;
    CopyTreeOptions(*this, e);
    // The engine stays alive while its dialog runs, whatever a handler does.
    const bool chosen = e.Browse();
    // A virtual folder has a name but no path; its callers take what they
    // get as a path.
    if (!chosen || (returnsPaths() && e.SelectedItem() && e.SelectedItem()->IsVirtual()))
        return false;
    // Reached only after a confirmed choice that callers can use. A cancelled dialog or a refused
    // virtual folder leaves the item of the previous successful call in place.
    m_selectedItem = e.SelectedItem();
    return true;
}

// Sends the defaults through the same setters as a load. No engine is made here.
void QBrowse::InitProperties() {
    for (const Key& k : kKeys)
        k.write(*this, k.defaultOf(*this));
}

// The engine and its connections are set up before the values are read, but the values go only to
// this control's own fields; the engine gets its options in Browse.
void QBrowse::ReadProperties(const PropertyBag& bag, bool userMode) {
    if (userMode) {
        m_browseObj = std::make_unique<CBrowseForFolder>();
        // The window is stored before the signal goes out, so a handler can already use hWnd().
        // The QPointer turns null by itself when the dialog is destroyed.
        connect(m_browseObj.get(), &CBrowseForFolder::Initialized, this, [this] {
            m_hWnd = m_browseObj->hWnd();
            emit Initialized();
        });
        // Handlers write their answer straight into the engine's flag. The signal must come before
        // the test below, so that the control has the last word.
        connect(m_browseObj.get(), &CBrowseForFolder::SelectionChanged, this,
                [this](ShellItem* item, bool* okEnabled) {
                    emit SelectionChanged(item, okEnabled);
                    // OK stays off on a virtual folder ("Computer"), whatever
                    // a handler said.
                    if (returnsPaths() && item && item->IsVirtual() && okEnabled)
                        *okEnabled = false;
                });
        connect(m_browseObj.get(), &CBrowseForFolder::ValidationFailed, this,
                [this](const QString& path, bool* keepOpen) {
                    // The handlers get a string of their own, which stays the same even if
                    // something they call changes the one behind path.
                    const QString copy = path;
                    emit ValidationFailed(copy, keepOpen);
                });
        // Before the first choice, callers in user mode thus find an empty item instead of null.
        m_selectedItem = std::make_shared<ShellItem>();
        // The dialog belongs to the top-level window around the parent, not to the parent itself,
        // which may be a container inside the form.
        m_browseObj->hWndOwner = parentWidget() ? parentWidget()->window() : nullptr;
    }
    // Runs in both modes. A key missing from the bag gets its default, so values left out on
    // saving come back and nothing from before the load survives in these properties.
    for (const Key& k : kKeys)
        k.write(*this, bag.ReadProperty(QString::fromLatin1(k.name), k.defaultOf(*this)));
}

// Defaults are worked out at the time of saving. ShowEditBox is stored when false and left out
// when true; the font is measured against the host's present font.
void QBrowse::WriteProperties(PropertyBag& bag) const {
    for (const Key& k : kKeys)
        bag.WriteProperty(QString::fromLatin1(k.name), k.read(*this), k.defaultOf(*this));
}
