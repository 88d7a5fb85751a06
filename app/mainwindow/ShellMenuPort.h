#pragma once

#include "SubsystemPorts.h"

#include <QPointer>

#include <memory>

class F_MAIN;
class cShellMenu;

// The main window's one cShellMenu: the file managers' items whose clicks
// reach the window's intake and its search window.
class ShellMenuPort : public IcShellMenu {
public:
    ShellMenuPort();
    ~ShellMenuPort() override;
    void Init(QWidget* host) override;
    void AddTallybookMenos() override;
    void RemoveTallybookMenos() override;

private:
    class Host;
    std::unique_ptr<Host> m_host;
    std::unique_ptr<cShellMenu> m_menu;
};
