/*
 * Builds the pop-up menus from two tables, one of menus and one of items, and runs the command of
 * a chosen item. The constructor creates the menus and actions first; Form_Load then lays the
 * language's texts, the skin, the icons, the mnemonics and the restriction over them. A click
 * travels by name: the action hands its item's name to runItem, which finds the table row again
 * and runs its command, either on the main window or on a loaded search window.
 */
#include "F_PopMenus.h"

#include "F_MAIN.h"
#include "MainWindowLog.h"
#include "MenuSkinPort.h"
#include "ProgramConstants.h"

#include "app/docmodel/C_Clipboard.h"
#include "app/docmodel/cLinkList.h"
#include "app/foundation/FormHelpers.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/SessionScope.h"
#include "app/widgets/MenuMnemonics.h"
#include "platform/core/AppError.h"
#include "platform/core/SwallowedError.h"
#include "platform/ui/MsgBox.h"

#include <QIcon>
#include <QMenu>

namespace {

// Never is applied as the constructor makes the action, Unrestricted in Form_Load. Form_Load only
// hides, so running it again after the restriction is lifted does not bring an item back.
enum class Shown {
    Always,
    Never,
    // Hidden when the file manager is restricted at the form's load.
    Unrestricted,
};

using PopCommand = void (*)(F_MAIN&);

// A search window's command, called by its name on the loaded window.
void callSearchWindow(const char* form, const char* member) {
    QWidget* window = LoadedForm(QString::fromLatin1(form));
    // The member is looked up at run time, so it must be a slot or invokable method that takes no
    // arguments. A misspelled name still compiles and shows up only as the warning below.
    if (!window || !QMetaObject::invokeMethod(window, member))
        qCWarning(lcMainWindow) << "the search window" << form << "did not take" << member;
}

// The name is the key of both the action map and findItem, so it must be unique across all menus,
// not just within its own. With a duplicate, the map would keep the later action while findItem
// returned the earlier row.
struct PopItemDef {
    const char* menu;
    const char* name;
    const char* storedCaption; // UTF-8
    // Above 0 it is the number given to LangText, whose text replaces the stored caption:
    // PbtLinkPaste is made as "Paste", then takes text 93.
    int textEntry;             // 0: the stored caption stays
    const char* iconKey;       // "" for none
    Shown shown;
    PopCommand command; // null: no command
    bool separatorBefore = false;
};

// The menus in the order the form declares them, with their stored captions.
const std::pair<const char*, const char*> kMenus[] = {
    {"PopMenu_LinkSpace", "Pop_LinkListSpace"}, {"PopMenu_MultiLinks", "Pop_MultiLinks"},
    {"PopMenu_SinglLink", "Pop_SingleLink"},    {"PopMenu_FindLinkE", "Pop_LinkFindE"},
    {"PopMenu_FindLinkH", "Pop_LinkFindH"},     {"PopMnu_BlankMenu", "The blank menu"},
};

// Within a menu the items stand in the order of their rows here. A row's separator goes above it,
// so pbt_FindECopy, the fifth row of its menu, is parted from the four before it.
const PopItemDef kItems[] = {
    {"PopMenu_LinkSpace", "PbtAddNewLink", "Add New Link", 0, "NewLink", Shown::Unrestricted,
     [](F_MAIN& m) { m.AddLinkManual(); }},
    {"PopMenu_LinkSpace", "PbtLinkPaste", "Paste", 93, "Paste", Shown::Always,
     [](F_MAIN& m) { m.LV_LINKS_Paste(); }},
    {"PopMenu_LinkSpace", "PbtLinksToExcell", "Export List To Excell", 156, "ToExcell",
     Shown::Always, [](F_MAIN& m) { m.ExportListToExcell(); }},

    {"PopMenu_MultiLinks", "PbtCopyMultiLink", "Copy", 92, "Copy", Shown::Always,
     [](F_MAIN& m) { m.LV_LINKS_Copy(); }},
    {"PopMenu_MultiLinks", "PbtDelMultiLink", "Delete", 12, "DeleteLink", Shown::Always,
     [](F_MAIN& m) { m.O_LinkList().DeleteSelectedUseSql(); }},
    {"PopMenu_MultiLinks", "PbtCopyTo", "Copy To", 149, "CopyTo", Shown::Never, nullptr},

    {"PopMenu_SinglLink", "PbtRunLink", "Run", 14, "run", Shown::Always,
     [](F_MAIN& m) { m.LV_LINKS_RunLink(); }},
    {"PopMenu_SinglLink", "PbtShowLinkCard", "Show Link Card", 10, "Card", Shown::Always,
     [](F_MAIN& m) { m.ShowCkickedLinkCard(); }},
    {"PopMenu_SinglLink", "PbtDelSingleLink", "Delete", 12, "DeleteLink", Shown::Always,
     [](F_MAIN& m) { m.O_LinkList().DeleteSelectedUseSql(); }},
    {"PopMenu_SinglLink", "PbtCopySingleLink", "Copy", 92, "Copy", Shown::Always,
     [](F_MAIN& m) { m.LV_LINKS_Copy(); }},
    {"PopMenu_SinglLink", "PbtExploreSinglLink", "Explore", 94, "WinExplorer", Shown::Unrestricted,
     [](F_MAIN& m) { m.ExploreLinkOnPopMenuClick(); }},
    {"PopMenu_SinglLink", "PbtPrintDoc", "Print Document", 0, "", Shown::Always,
     [](F_MAIN& m) { m.PrintTargetDocument(); }},
    {"PopMenu_SinglLink", "pbtSendToMail", "Sent to mail", 0, "", Shown::Always,
     [](F_MAIN& m) { m.MailTargetDocument(); }},
    {"PopMenu_SinglLink", "PbtOpenWith", "Open With", 138, "RunWith", Shown::Always,
     [](F_MAIN& m) { m.OpenWithOnPopMenuClick(); }},
    {"PopMenu_SinglLink", "PbtCopySingleTo", "Copy To", 150, "", Shown::Never, nullptr},

    {"PopMenu_FindLinkE", "Pbt_FindERunLink", "Run Link", 9, "run", Shown::Always,
     [](F_MAIN&) { callSearchWindow("F_LinkFindR", "Click_PbtRunLink"); }},
    {"PopMenu_FindLinkE", "pbt_FindEShowCard", "Show Card", 10, "Card", Shown::Always,
     [](F_MAIN&) { callSearchWindow("F_LinkFindR", "Click_PbtShowCard"); }},
    {"PopMenu_FindLinkE", "pbt_FindEGoTo", "GoTo Link", 0, "", Shown::Always,
     [](F_MAIN&) { callSearchWindow("F_LinkFindR", "Click_PbtGoTo"); }},
    {"PopMenu_FindLinkE", "pbt_FindECallExplorer", "Call Explorer", 0, "WinExplorer",
     Shown::Unrestricted,
     [](F_MAIN&) { callSearchWindow("F_LinkFindR", "Click_PbtCallExplorer"); }},
    // The results' own operations on the selected rows, after the form's four.
    {"PopMenu_FindLinkE", "pbt_FindECopy", "Copy Links", 0, "Copy", Shown::Always,
     [](F_MAIN&) { callSearchWindow("F_LinkFindR", "Click_PbtCopy"); }, true},
    {"PopMenu_FindLinkE", "pbt_FindEDelete", "Delete Links", 0, "DeleteLink", Shown::Always,
     [](F_MAIN&) { callSearchWindow("F_LinkFindR", "Click_PbtDelete"); }},
    {"PopMenu_FindLinkE", "pbt_FindEExport", "Export List To Excel", 0, "ToExcell", Shown::Always,
     [](F_MAIN&) { callSearchWindow("F_LinkFindR", "Click_PbtExport"); }},

    // Stored in Hebrew and never replaced by the language's texts.
    {"PopMenu_FindLinkH", "Pbt_FindHRunLink", "פתח מסמך", 0, "run", Shown::Always,
     [](F_MAIN&) { callSearchWindow("F_LinkFindH", "Click_PbtRunLink"); }},
    {"PopMenu_FindLinkH", "pbt_FindHShowCard", "הצג כרטיס", 0, "Card", Shown::Always,
     [](F_MAIN&) { callSearchWindow("F_LinkFindH", "Click_PbtShowCard"); }},
    {"PopMenu_FindLinkH", "pbt_FindHGoTo", "לך לקישור", 0, "", Shown::Always,
     [](F_MAIN&) { callSearchWindow("F_LinkFindH", "Click_PbtGoTo"); }},
    {"PopMenu_FindLinkH", "pbt_FindHCallExplorer", "פתח סייר בתיקיית המסמך", 0, "WinExplorer",
     Shown::Unrestricted,
     [](F_MAIN&) { callSearchWindow("F_LinkFindH", "Click_PbtCallExplorer"); }},
    {"PopMenu_FindLinkH", "pbt_FindHCopy", "העתק קישורים", 0, "Copy", Shown::Always,
     [](F_MAIN&) { callSearchWindow("F_LinkFindH", "Click_PbtCopy"); }, true},
    {"PopMenu_FindLinkH", "pbt_FindHDelete", "מחק קישורים", 0, "DeleteLink", Shown::Always,
     [](F_MAIN&) { callSearchWindow("F_LinkFindH", "Click_PbtDelete"); }},
    {"PopMenu_FindLinkH", "pbt_FindHExport", "ייצא רשימה לאקסל", 0, "ToExcell", Shown::Always,
     [](F_MAIN&) { callSearchWindow("F_LinkFindH", "Click_PbtExport"); }},
};

// Compares exactly, case included, which matters as the names mix "Pbt" and "pbt". Gives null for
// a name without a row.
const PopItemDef* findItem(const QString& name) {
    for (const PopItemDef& def : kItems)
        if (name == QLatin1String(def.name))
            return &def;
    return nullptr;
}

} // namespace

F_PopMenus* F_PopMenus::Load(F_MAIN* main) {
    // One form per main window; it goes with the window.
    auto* form = main->findChild<F_PopMenus*>(QString(), Qt::FindDirectChildrenOnly);
    // The new form becomes a direct child of the main window, which is how the next call finds it
    // and why nobody else has to delete it.
    return form ? form : new F_PopMenus(main);
}

F_PopMenus::F_PopMenus(F_MAIN* main) : QWidget(main, Qt::Window), m_main(main) {
    setObjectName(QStringLiteral("F_PopMenus"));
    SessionScope::KeepAcrossSessions(this);
    setAttribute(Qt::WA_DontShowOnScreen);
    for (const auto& [name, caption] : kMenus) {
        auto* menu = new QMenu(QString::fromLatin1(caption), this);
        menu->setObjectName(QString::fromLatin1(name));
        // The desktop knows the open menu's window by the menu's caption.
        menu->setWindowTitle(menu->title());
        // The map serves lookups by name; the list keeps the table's order for walking through the
        // menus.
        m_menus.insert(menu->objectName(), menu);
        m_menuList << menu;
    }
    for (const PopItemDef& def : kItems) {
        const QString name = QString::fromLatin1(def.name);
        // A row's menu must be one of the names in kMenus: an unknown one gives null here, and the
        // lines below use the pointer unchecked.
        QMenu* menu = m_menus.value(QString::fromLatin1(def.menu));
        if (def.separatorBefore)
            menu->addSeparator();
        // The Hebrew captions need the UTF-8 reading; as Latin-1 each of their letters would turn
        // into two wrong characters.
        QAction* item = menu->addAction(QString::fromUtf8(def.storedCaption));
        item->setObjectName(name);
        item->setVisible(def.shown != Shown::Never);
        m_items.insert(name, item);
        // The name is captured by value, since the loop's variable is gone by the time of a click.
        connect(item, &QAction::triggered, this, [this, name] { runItem(name); });
    }
    // Emitted just before the menu appears, so Paste is judged by the clipboard at each opening.
    connect(Menu(QStringLiteral("PopMenu_LinkSpace")), &QMenu::aboutToShow, this,
            &F_PopMenus::PopMenu_LinkSpace_Click);
    Form_Load();
}

void F_PopMenus::Form_Load() {
    if (m_main)
        setLayoutDirection(m_main->layoutDirection());
    // The texts come before the mnemonics: Qt keeps a mnemonic inside the text, and a later
    // setText would wipe it out.
    for (const PopItemDef& def : kItems)
        if (def.textEntry > 0)
            m_items.value(QString::fromLatin1(def.name))->setText(LangText(def.textEntry));
    // The form's own skin draws its menus as the main window's draws the bar.
    if (!Vantrel) {
        // Made once and before the icons are set, as SetPopMenuIcons hands the pictures over only
        // to a skin that already exists.
        Vantrel = std::make_unique<MenuSkinPort>();
        Vantrel->Init(this);
    }
    SetPopMenuIcons();
    for (QMenu* menu : std::as_const(m_menuList))
        GiveMenuMnemonics(menu);
    if (gRestrictExplorer) {
        for (const PopItemDef& def : kItems)
            if (def.shown == Shown::Unrestricted)
                m_items.value(QString::fromLatin1(def.name))->setVisible(false);
    }
}

// Can be run again: the kept pictures are dropped first, so none is listed twice. Without a main
// window there is no image list to read, and the list stays empty.
void F_PopMenus::SetPopMenuIcons() {
    m_pictures.clear();
    if (!m_main)
        return;
    for (const PopItemDef& def : kItems) {
        // Tests the key's first character, so a row without an icon must have "" and not a null
        // pointer.
        if (!*def.iconKey)
            continue;
        const QString key = QString::fromLatin1(def.iconKey);
        QAction* item = m_items.value(QString::fromLatin1(def.name));
        const QPixmap picture = m_main->ImgLstMenuIcons.Picture(key).pixmap(16, 16);
        // Plain menus show the picture themselves until a skin draws them.
        item->setIcon(QIcon(picture));
        if (Vantrel)
            Vantrel->SetBitmap(item, picture);
        m_pictures.push_back({item, key, picture});
    }
}

void F_PopMenus::PopMenu_LinkSpace_Click() {
    // A failing test leaves the item as it was.
    try {
        // A count of 0 greys Paste out. Unlike winId, effectiveWinId does not create a native
        // window, so the handle passed can be 0 while this form has none.
        if (m_main)
            m_items.value(QStringLiteral("PbtLinkPaste"))
                ->setEnabled(m_main->O_Clipboard().CountWinClipboard(effectiveWinId()) > 0);
    } catch (const AppError&) {
        noteSwallowed(lcMainWindow);
    }
}

// Null for an unknown name; callers have to check, as PopupMenu does.
QMenu* F_PopMenus::Menu(const QString& name) const {
    return m_menus.value(name);
}

QAction* F_PopMenus::Item(const QString& name) const {
    return m_items.value(name);
}

// Returns at once without waiting for a choice, which arrives later through the action's signal
// and runItem. An unknown name opens nothing.
void F_PopMenus::PopupMenu(const QString& name, const QPoint& globalPos) {
    if (QMenu* menu = Menu(name))
        menu->popup(globalPos);
}

void F_PopMenus::runItem(const QString& name) {
    const PopItemDef* def = findItem(name);
    // Rows such as PbtCopyTo have no command, and choosing one does nothing.
    if (!def || !def->command || !m_main)
        return;
    // The commands trap nothing themselves; an error is shown here.
    try {
        def->command(*m_main);
    } catch (const AppError& e) {
        MsgBoxError(e, QString(), vbOKOnly);
    }
}

F_MAIN* F_PopMenus::MainWindow() const {
    return m_main;
}
