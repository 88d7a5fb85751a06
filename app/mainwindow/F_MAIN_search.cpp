// The main window as the search windows' host: its folder tree, the go-to of
// a result and the clipboard.
#include "F_MAIN.h"
#include "SearchWindowPort.h"

#include "app/docmodel/C_Clipboard.h"
#include "app/docmodel/cFoldTree.h"
#include "app/docmodel/cLinkList.h"
#include "app/docmodel/lvPwCtl.h"
#include "app/foundation/ValueConversions.h"
#include "app/search/ILinkFindHost.h"
#include "app/search/LinkFindWindows.h"
#include "app/widgets/TreeCtl.h"

#include <QPointer>

namespace {

class MainLinkFindHost : public ILinkFindHost {
public:
    explicit MainLinkFindHost(F_MAIN* window) : m_window(window) {}
    TreeCtl* MainFolderTree() override { return m_window ? m_window->TV_FOLDERS : nullptr; }
    void GoToLink(const Variant& folderId, const QString& name) override {
        if (!m_window)
            return;
        if (!m_window->isVisible())
            m_window->show();
        if (m_window->isMinimized())
            m_window->showMaximized();
        m_window->raise();
        m_window->activateWindow();
        m_window->Tree_GoToFolderByID(folderId);
        m_window->List_GoToLinkByName(Variant(name));
    }
    void CopyLinks(lvPwCtl& list) override {
        if (!m_window)
            return;
        C_Clipboard& clipboard = m_window->O_Clipboard();
        clipboard.ClearShadeItems();
        clipboard.ClearClipboardItems();
        clipboard.CopyFiles(m_window->winId(), list, 2, 5);
        // The rows come from many folders: a paste does not move them.
        m_window->CopySourceFolderId = 0;
    }
    void PopupMenu(const QString& menuName, const QPoint& globalPos) override {
        if (m_window)
            m_window->PopupMenu(menuName, globalPos);
    }
    void LinksDeleted() override {
        if (!m_window)
            return;
        const Variant folder = m_window->O_FoldTree().SelectedFoldID();
        if (HasValue(folder))
            m_window->O_LinkList().LoadListByFolder(folder, true);
    }

private:
    QPointer<F_MAIN> m_window;
};

} // namespace

void F_MAIN::PopupMenu(const QString& menuName, const QPoint& globalPos) {
    m_services.popMenus->PopupMenu(menuName, globalPos);
}

void SearchWindowPort::Show(uint8_t direction) {
    ShowLinkFindWindow(direction);
}

void RegisterMainLinkFindHost(F_MAIN* window) {
    RegisterLinkFindHost(std::make_shared<MainLinkFindHost>(window));
}
