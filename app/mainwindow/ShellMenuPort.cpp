/*
 * Links the shell menu to the main window through a small host object. Init gives the host its
 * window; the menu's calls then go through Host to F_MAIN, and adding or removing items goes
 * straight to cShellMenu.
 */
#include "ShellMenuPort.h"

#include "F_MAIN.h"

#include "app/shellmenu/cShellMenu.h"

class ShellMenuPort::Host : public IShellMenuHost {
public:
    bool TakeDocPathInput(const QString& path, bool StandAloneCard, int16_t ActSource) override {
        return window && window->TakeDocPathInput(path, StandAloneCard, ActSource);
    }
    void TellNotTaken(const QStringList& paths, const QString& why) override {
        if (window)
            window->TellNotTaken(paths, why);
    }
    void ShowSearchWindow() override {
        if (window)
            window->ShowSearchWindow();
    }
    // internalWinId does not force a native window into being, as winId would; it gives 0 until
    // there is one.
    WId MainWindowHandle() override { return window ? window->internalWinId() : 0; }

    // Turns null when the window is destroyed, so later calls find no window and do nothing.
    QPointer<F_MAIN> window;
};

// The menu is given a reference to the host, so m_host must stay declared before m_menu: it is
// made first and destroyed last.
ShellMenuPort::ShellMenuPort()
    : m_host(std::make_unique<Host>()), m_menu(std::make_unique<cShellMenu>(*m_host)) {}

ShellMenuPort::~ShellMenuPort() = default;

void ShellMenuPort::Init(QWidget* host) {
    m_host->window = qobject_cast<F_MAIN*>(host);
}

void ShellMenuPort::AddTallybookMenos() {
    m_menu->AddTallybookMenos();
}

void ShellMenuPort::RemoveTallybookMenos() {
    m_menu->RemoveTallybookMenos();
}
