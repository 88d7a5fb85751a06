/*
 * Puts three items into the file managers' context menus and turns their clicks into calls on the
 * host. AddTallybookMenos fills a new menu, wires its signals and click handler and only then
 * keeps it; the destructor takes the items out again. Before a popup, PopupTable decides from the
 * target which items are visible, and a click is told apart by the tag its item was given when
 * added. Shortcuts are followed for the popup, the card and the list, so a shortcut to a folder is
 * treated as that folder.
 */
#include "cShellMenu.h"

#include "app/docmodel/C_FileList.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/ProgramIcon.h"
#include "app/foundation/ShellRoutines.h"
#include "platform/core/AppError.h"
#include "platform/core/AppPaths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

namespace {

struct ItemDef {
    const char* caption;
    const char* image;  // the program's own 32 px image
    const char* bitmap; // the name of its copy beside the menu files
    const char* tag;
    filemanager::ItemTargets targets;
};

// Positions 1 to 3, after the separator.
constexpr ItemDef kItems[] = {
    {"Tallybook Card", "CARD", "card", "ShowCard", filemanager::ItemTargets::FilesAndFolders},
    {"Tallybook Search", "FIND", "SmallSearchDB", "ShowSearch", filemanager::ItemTargets::Folders},
    {"Tallybook List To Excell", "EXCELL", "SmallToExcell", "OutToExcell",
     filemanager::ItemTargets::Folders},
};

constexpr long kCannotCreateObject = 429;

} // namespace

cShellMenu::cShellMenu(IShellMenuHost& host, QObject* parent) : QObject(parent), m_host(host) {}

cShellMenu::~cShellMenu() {
    RemoveTallybookMenos();
}

QString cShellMenu::ComputerNameHebrew() {
    // The units carry no terminating zero, so the length 13 passed below must match the array.
    static const char16_t units[] = {0x05BC, 0x05DE, 0x05D9, 0x0020, 0x05DA, 0x05DE, 0x05DC,
                                     0x05DF, 0xF895, 0x200F, 0x05E2, 0x05D5, 0x05E0};
    return QString::fromUtf16(units, 13);
}

QString cShellMenu::SenderPath() {
    const QString found = AppPaths::sender();
    // None found: the items name where an installed one would be, and the
    // file manager says that it cannot run it.
    return found.isEmpty()
               ? QCoreApplication::applicationDirPath() + QStringLiteral("/tallybook-send")
               : found;
}

void cShellMenu::AddTallybookMenos() {
    auto menu = std::make_unique<filemanager::ShellMenu>(SenderPath());
    // The earlier items go before the new ones take the endpoint.
    m_contextMenu.reset();
    // Stays 0 if the set-up below throws, when no menu is held either.
    ContextMenuOn = 0;
    menu->AddItem(QStringLiteral("-"));
    QString failure;
    // The separator took position 0, so these land on 1 to 3, the ids that ContextMenu_BeforePopup
    // shows and hides. Reordering kItems would break that pairing.
    for (const ItemDef& def : kItems) {
        filemanager::ShellMenuItem* item = menu->AddItem(QString::fromLatin1(def.caption));
        item->SetBitmap(ProgramImagePath(QStringLiteral("32"), QString::fromLatin1(def.image)),
                        QString::fromLatin1(def.bitmap));
        item->SetTag(QString::fromLatin1(def.tag));
        item->SetTargets(def.targets);
        // With the table above this holds for the second and third items. Once a call has failed
        // no further one is made, so the first failure's text is the one reported.
        if (def.targets == filemanager::ItemTargets::Folders && failure.isEmpty())
            failure = menu->SetActive(true);
    }
    // The new menu is still owned by the local pointer, so throwing discards it.
    if (!failure.isEmpty())
        throw AppError(kCannotCreateObject, failure, QStringLiteral("cShellMenu"));
    connect(menu.get(), &filemanager::ShellMenu::BeforePopup, this,
            &cShellMenu::ContextMenu_BeforePopup);
    connect(menu.get(), &filemanager::ShellMenu::NotOffered, this,
            &cShellMenu::ContextMenu_NotOffered);
    // The handler keeps a bare this, which works because this object owns the menu and drops it in
    // its destructor.
    menu->SetClickHandler([this](filemanager::ShellMenuItem* Item, const QString& Name,
                                 const QString& Directory, const QString& Targets) {
        return ContextMenu_Click(Item, Name, Directory, Targets);
    });
    m_contextMenu = std::move(menu);
    ContextMenuOn = -1;
}

void cShellMenu::RemoveTallybookMenos() {
    // Nothing held: nothing to remove.
    if (!m_contextMenu)
        return;
    m_contextMenu->RemoveAll();
    m_contextMenu.reset();
    ContextMenuOn = 0;
}

void cShellMenu::HideTallybookMenuItem(int ItemId) {
    // Without a menu, or with an id that has no item, the call does nothing.
    if (m_contextMenu)
        if (filemanager::ShellMenuItem* item = m_contextMenu->Item(ItemId))
            item->SetVisible(false);
}

void cShellMenu::ShowTallybookMenuItem(int ItemId) {
    if (m_contextMenu)
        if (filemanager::ShellMenuItem* item = m_contextMenu->Item(ItemId))
            item->SetVisible(true);
}

QString cShellMenu::targetOf(const QString& Targets) {
    if (IsShortcutFile(Variant(Targets)))
        return ResolveShortcutPath(Targets);
    return Targets;
}

bool cShellMenu::ShellIsDirectoryTarget(const QString& /*Name*/, const QString& Targets) {
    if (Targets.isEmpty())
        return false;
    return DirectoryExists(targetOf(Targets));
}

ShellMenuVisibility cShellMenu::PopupTable(bool hasTarget, const QString& Name, bool isDirectory) {
    if (!hasTarget) {
        // No path: only the search can be shown, and only when the name is empty or one of the two
        // that mean the computer.
        const bool computer =
            Name.isEmpty() || Name == QLatin1String("My Computer") || Name == ComputerNameHebrew();
        return {false, computer, false};
    }
    // A plain file gives card only; a folder gives all three.
    return {true, isDirectory, isDirectory};
}

void cShellMenu::ContextMenu_BeforePopup(const QString& Name, const QString& Targets) {
    const ShellMenuVisibility shown =
        PopupTable(!Targets.isEmpty(), Name, ShellIsDirectoryTarget(Name, Targets));
    // Ids are positions in the menu, with the separator before them. Each item is set either way,
    // so nothing is left over from the previous popup.
    for (const auto& [id, visible] :
         {std::pair{1, shown.card}, std::pair{2, shown.search}, std::pair{3, shown.list}})
        visible ? ShowTallybookMenuItem(id) : HideTallybookMenuItem(id);
}

bool cShellMenu::ContextMenu_Click(filemanager::ShellMenuItem* Item, const QString& /*Name*/,
                                   const QString& /*Directory*/, const QString& Targets) {
    // A null item gives an empty tag, which matches no branch and ends as not taken.
    const QString tag = Item ? Item->Tag() : QString();
    if (tag == QLatin1String("ShowCard")) {
        const QString path = targetOf(Targets);
        if (path.isEmpty()) {
            // The resolved path is empty here, so the message names the path that was clicked.
            m_host.TellNotTaken({Targets}, gLanguage == 2
                                               ? QStringLiteral("קיצור הדרך אינו מוביל לשום מקום")
                                               : QStringLiteral("the shortcut leads nowhere"));
            return false;
        }
        return m_host.TakeDocPathInput(path, true, 0);
    }
    // The sender is answered first: these open windows.
    if (tag == QLatin1String("ShowSearch")) {
        // A zero timer fires from the event loop, after this method has returned. With this as its
        // context, the call is dropped if the object is destroyed first.
        QTimer::singleShot(0, this, [this] { m_host.ShowSearchWindow(); });
        return true;
    }
    if (tag == QLatin1String("OutToExcell")) {
        // The folder is resolved now and captured by value, because the Targets reference may no
        // longer be valid when the timer fires.
        QTimer::singleShot(0, this, [this, folder = targetOf(Targets)] {
            C_FileList list;
            list.ExportToExcell(m_host.MainWindowHandle(), folder);
        });
        return true;
    }
    return false;
}

void cShellMenu::ContextMenu_NotOffered(filemanager::ShellMenuItem* Item,
                                        const QStringList& Targets) {
    const QString caption = Item ? Item->Caption() : QString();
    m_host.TellNotTaken(Targets, gLanguage == 2
                                     ? QStringLiteral("\"%1\" פועל על תיקיות בלבד").arg(caption)
                                     : QStringLiteral("\"%1\" works on folders only").arg(caption));
}
