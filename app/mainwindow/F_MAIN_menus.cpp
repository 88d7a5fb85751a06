// The Folders, Links, Options and Help menus: when their items are enabled,
// which twin form a command opens, and the commands on the link under the
// last mouse press that the single-link context menu calls.

#include "F_MAIN.h"

#include "MainWindowLog.h"
#include "ProgramConstants.h"

#include "app/docmodel/C_Clipboard.h"
#include "app/docmodel/F_RELOCATION.h"
#include "app/docmodel/cLinkList.h"
#include "app/docmodel/lvPwCtl.h"
#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/ShellRoutines.h"
#include "app/foundation/SystemHelpers.h"
#include "app/foundation/ValueConversions.h"
#include "app/foundation/frmAbout_E.h"
#include "app/integration/C_WebLink.h"
#include "app/integration/C_mailer.h"
#include "app/widgets/ListItem.h"
#include "app/widgets/TreeCtl.h"
#include "platform/core/AppError.h"
#include "platform/core/SwallowedError.h"
#include "platform/ui/MsgBox.h"

#include <QAction>
#include <QMenu>

#include <exception>

namespace {

// The product's web site, opened by "To Our Internet Site".
const QString kProductWebSite = QStringLiteral("https://tallybook.example.org/");

// A menu's opening ends quietly on any error; its items keep their state.
template <class Work> void quietly(Work&& work) {
    try {
        work();
    } catch (const AppError&) {
        noteSwallowed(lcMainWindow);
    } catch (const std::exception&) {
        noteSwallowed(lcMainWindow);
    }
}

} // namespace

void F_MAIN::addMenuCommands() {
    const std::pair<const char*, std::function<void()>> commands[] = {
        // The commands of the menu bar and the toolbar act on the selected
        // link; the pop-up menu's act on the row pressed.
        {"Mbt_LinkRun",
         [this] {
             QString verb = QStringLiteral("open");
             if (ListItem* row = chosenLink())
                 Open_LINK(row, verb);
         }},
        {"Mbt_LinkCard",
         [this] {
             if (ListItem* row = chosenLink())
                 ShowLinkCardOfItem(row);
         }},
        {"Mbt_OpenWith",
         [this] {
             if (ListItem* row = chosenLink())
                 openWith(placeOf(row).target);
         }},
        {"Mbt_Explore",
         [this] {
             if (chosenLink())
                 O_LinkList().ExploreLinkPath(this, Variant(O_LinkList().lvFirstSelectedItemId()));
         }},
        {"Mbt_ExportToExcell", [this] { ExportListToExcell(); }},
        {"Mbt_LinksRetarget",
         [this] {
             F_RELOCATION* dialog = F_RELOCATION::Load(this, &O_LinkList());
             dialog->show();
             dialog->raise();
         }},
        {"Mbt_Options", [this] { ShowOptionsDialog(); }},
        {"Mbt_ABOUT",
         [this] {
             frmAbout_E* about = frmAbout_E::Load(this);
             about->show();
             about->raise();
         }},
        {"Mbt_GoToInternetSite", [] { C_WebLink().OpenWebSite(kProductWebSite); }},
    };
    for (const auto& [name, command] : commands)
        m_commands.insert(QString::fromLatin1(name), command);

    connect(Menu(QStringLiteral("Mnu_FOLDERS")), &QMenu::aboutToShow, this,
            &F_MAIN::Mnu_FOLDERS_Click);
    connect(Menu(QStringLiteral("Mnu_LINKS")), &QMenu::aboutToShow, this, &F_MAIN::Mnu_LINKS_Click);
}

QString F_MAIN::OptionsFormName(int16_t language) {
    switch (language) {
    case 1:
    case 3:
        return QStringLiteral("F_Options_E");
    case 2:
        return QStringLiteral("F_Options_H");
    default:
        return QString();
    }
}

void F_MAIN::Mnu_FOLDERS_Click() {
    quietly([this] {
        MenuItem(QStringLiteral("Mbt_FoldPaste"))
            ->setEnabled(O_Clipboard().CountWinClipboard(winId()) > 0);
    });
}

void F_MAIN::Mnu_LINKS_Click() {
    quietly([this] {
        MenuItem(QStringLiteral("Mbt_LinkPaste"))
            ->setEnabled(O_Clipboard().CountWinClipboard(winId()) > 0);
        const bool any = SelectedLinkCount() > 0;
        // Run Link and Show Card have nothing to act on without a link.
        for (const char* item : {"Mbt_LinkCopy", "Mbt_LinkDelete", "Mbt_LinkRun", "Mbt_LinkCard"})
            MenuItem(QString::fromLatin1(item))->setEnabled(any);
        const bool one = SelectedLinkCount() == 1;
        MenuItem(QStringLiteral("Mbt_OpenWith"))->setEnabled(one);
        MenuItem(QStringLiteral("Mbt_Explore"))->setEnabled(one);
    });
}

ListItem* F_MAIN::chosenLink() {
    // The toolbar's buttons are never greyed; they say why they do nothing.
    ListItem* row = O_LinkList().lvFirstSelectedItem();
    if (!row)
        MsgBox(QString::fromLatin1(kChooseLink), vbInformation);
    return row;
}

void F_MAIN::ExportListToExcell() {
    const NodePtr node = TV_FOLDERS->SelectedItem();
    O_LinkList().ExportToExcell(winId(), node ? node->Text() : QString());
}

// ---- The link under the last mouse press ------------------------------------------------

void F_MAIN::ExploreLinkOnPopMenuClick() {
    const cLinkList& links = O_LinkList();
    const ListItem* row = LV_LINKS->HitTest(links.MsDnX, links.MsDnY);
    if (!row)
        return;
    const Variant id = ListItemKeyToId(row->Key());
    if (HasValue(id))
        O_LinkList().ExploreLinkPath(this, id);
}

ListItem* F_MAIN::pressedRow() {
    const cLinkList& links = O_LinkList();
    return LV_LINKS->HitTest(links.MsDnX, links.MsDnY);
}

void F_MAIN::OpenWithOnPopMenuClick() {
    openWith(placeOf(pressedRow()).target);
}

void F_MAIN::openWith(const QString& path) {
    if (!path.isEmpty())
        ShowOpenWithDialog(path);
}

void F_MAIN::PrintTargetDocument() {
    const QString path = placeOf(pressedRow()).target;
    if (!path.isEmpty())
        PrintDocument(path, this);
}

void F_MAIN::MailTargetDocument() {
    const QString path = placeOf(pressedRow()).target;
    if (path.isEmpty())
        return;
    C_mailer mailer;
    mailer.Profile = QStringLiteral("MS Exchange Settings");
    mailer.DisplaySendDialog = true;
    mailer.MailSession = &F_ACTIVEX::instance().MAPISess;
    mailer.MailMessages = &F_ACTIVEX::instance().MAPIMsgs;
    mailer.SendToDefaultMailProgram(path);
}
