// The main window's side of the options dialog: the switches the apply
// sequence throws at once, and the reload after a change of connection.

#include "F_MAIN.h"

#include "MainWindowLog.h"
#include "ProgramConstants.h"

#include "app/cards/cDocLog.h"
#include "app/docmodel/cFoldTree.h"
#include "app/foundation/LangTable.h"
#include "app/options/F_Options.h"
#include "app/options/IOptionsHost.h"
#include "app/widgets/TreeCtl.h"
#include "controls/msghook/Windows.h"
#include "platform/ui/MsgBox.h"

#include <QAction>
#include <QPointer>

namespace {

// The options dialog's view of the main window.
class MainOptionsHost : public IOptionsHost {
public:
    explicit MainOptionsHost(F_MAIN* window) : m_window(window) {}
    QWidget* OwnerWindow() override { return m_window; }
    TreeCtl* MainFolderTree() override { return m_window ? m_window->TV_FOLDERS : nullptr; }

    void SetAutoRiseLinkCard(bool on) override {
        if (m_window)
            m_window->SetAutoRiseLinkCard(on);
    }
    void SetAutoStartChecked(bool on) override {
        if (m_window)
            m_window->SetAutoStartChecked(on);
    }
    void WordSubclassOn() override {
        if (m_window)
            m_window->WordSubclassOn();
    }
    void WordSubclassOff() override {
        if (m_window)
            m_window->WordSubclassOff();
    }
    // The window's watch tick reads it and makes the mail holder.
    void SetOutlookToolbarOn(bool on) override { gOutlookToolbarOn = on; }
    void SwitchContextMenu(bool on) override {
        if (m_window)
            m_window->SwitchContextMenu(on ? -1 : 0, 0);
    }
    void HookIeButtonMessages() override {
        if (m_window)
            m_window->HookIeButtonMessages();
    }
    void UnhookIeButtonMessages() override {
        if (m_window)
            m_window->UnhookIeButtonMessages();
    }
    void SetStopMultiScanAfterEachPage(bool on) override { gStopMultiScanAfterEachPage = on; }
    void SetFolderOrderSeparator(int level, const QString& separator) override {
        if (m_window)
            m_window->SetFolderOrderSeparator(level, separator);
    }
    void SetDocLogLocation(const QString& path) override {
        if (m_window)
            m_window->SetDocLogLocation(path);
    }
    void ReloadPanes() override {
        if (m_window)
            m_window->ReloadPanes();
    }
    void LogOffUser() override {
        if (m_window)
            m_window->LogOffUser();
    }

private:
    QPointer<F_MAIN> m_window;
};

} // namespace

void F_MAIN::ShowOptionsDialog() {
    // Hebrew has the right-to-left twin, English and Russian the
    // left-to-right one; without a known language neither opens.
    const QString twin = OptionsFormName(gLanguage);
    if (twin.isEmpty()) {
        qCWarning(lcMainWindow) << "no options dialog for the language" << gLanguage;
        MsgBox(QStringLiteral("The settings cannot be shown: the program has no language set "
                              "(the setting \"Language\" names none of ENG, HEB or RUS)."),
               vbExclamation);
        return;
    }
    if (!m_optionsHost)
        m_optionsHost = std::make_unique<MainOptionsHost>(this);
    const uint8_t direction = gLanguage == 2 ? 1 : 2;
    qCDebug(lcMainWindow) << "options dialog" << twin;
    F_Options* dialog = F_Options::Load(direction, m_optionsHost.get());
    if (!dialog)
        return;
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void F_MAIN::unloadOptionsDialogs() {
    if (!m_optionsHost)
        return;
    for (const uint8_t direction : {uint8_t{1}, uint8_t{2}})
        if (F_Options* dialog = F_Options::Loaded(direction);
            dialog && dialog->Host() == m_optionsHost.get())
            delete dialog;
}

void F_MAIN::SetAutoRiseLinkCard(bool on) {
    IsAutoRiseLinkCard = on ? -1 : 0;
    if (QAction* item = MenuItem(QStringLiteral("Tbt_AutoCardRaise")))
        item->setChecked(on);
}

void F_MAIN::SetAutoStartChecked(bool on) {
    if (QAction* item = MenuItem(QStringLiteral("Tbt_AutoStart")))
        item->setChecked(on);
}

void F_MAIN::HookIeButtonMessages() {
    m_services.ieButton->HookIeButtonMessages(msghook::HandleOf(this));
}

void F_MAIN::UnhookIeButtonMessages() {
    m_services.ieButton->UnhookIeButtonMessages(msghook::HandleOf(this));
}

void F_MAIN::SetFolderOrderSeparator(int level, const QString& separator) {
    cFoldTree& tree = O_FoldTree();
    QString* const separators[] = {&tree.slashSeparator1, &tree.slashSeparator2,
                                   &tree.slashSeparator3};
    if (level >= 1 && level <= 3)
        *separators[level - 1] = separator;
}

void F_MAIN::SetDocLogLocation(const QString& path) {
    cDocLog& log = O_DocLog();
    log.LogLocation = path;
    log.ValidateConnect();
    log.GotLocation = true;
}

void F_MAIN::ReloadPanes() {
    LV_LINKS_Clear();
    TV_FOLDERS_Clear();
    TV_FOLDERS_LoadTree();
    // Another database's links are followed now.
    FollowLinkedFiles();
}

void F_MAIN::LogOffUser() {
    qCInfo(lcMainWindow) << "the connection changed: the user is logged off";
    m_services.permits->LogOffCurrentUser();
}
