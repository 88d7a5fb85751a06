// The File and Options menus' own commands: the basis lists, the
// developer's windows, and logging off.

#include "F_MAIN.h"

#include "app/basis/frmBasisListManage.h"
#include "app/foundation/F_IconAdd.h"
#include "app/foundation/F_SysActiveTaskEnum.h"
#include "app/foundation/SessionScope.h"
#include "app/foundation/frmAbout_E.h"
#include "app/users/CurrentUser.h"
#include "app/widgets/TreeCtl.h"

void F_MAIN::addFileMenuCommands() {
    // A window of its own: it stays when the main window goes to the tray.
    m_commands.insert(QStringLiteral("mbtBasisListManagement"),
                      [] { frmBasisListManage::ShowManager(); });
    m_commands.insert(QStringLiteral("mbtIconform"),
                      [this] { showManager(F_IconAdd::Load(this)); });
    m_commands.insert(QStringLiteral("mbtConception"),
                      [this] { showManager(F_SysActiveTaskEnum::Load(this)); });
}

bool F_MAIN::mayChangeUser() {
    // Nobody logged in: a login closes nothing.
    return gUserName.isEmpty() || SessionScope::MayEnd(SessionScope::Change::User);
}

void F_MAIN::mbtLogin_Click() {
    // The dialog shows only where users are defined; there, the windows of
    // the user now ask for their typed work first.
    if (!m_services.users->IsNoUsersDefined() && !mayChangeUser())
        return;
    Form_LoginAndBecomeVisible(-1);
}

void F_MAIN::mbtLogoff_Click() {
    if (!mayChangeUser())
        return;
    m_services.permits->LogOffCurrentUser();
    setPanel1(gVersionText + QStringLiteral(". user ") + gUserName +
              QStringLiteral(": Guest rights "));
    // Whoever sits down next sees only what a guest may see, not the
    // private links of the user who left.
    SelectFolderNode(TV_FOLDERS->SelectedItem(), true);
}
