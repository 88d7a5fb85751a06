/*
 * Runs one folder browse by copying the stored settings into a fresh engine, waiting for it, and
 * keeping the chosen path. The engine lives only as long as the call, while the selected item
 * outlasts it.
 */
#include "DirBrowse.h"

#include "ShellRoutines.h"

#include "controls/folderpicker/CBrowseForFolder.h"
#include "controls/shellpath/KnownFolders.h"

DirBrowse::DirBrowse(QObject* parent) : QObject(parent) {}

bool DirBrowse::Browse() {
    // Other computers' folders appear under the share root the settings name.
    shellpath::SetShareRoot(ShareRoot());
    CBrowseForFolder engine;
    engine.hWndOwner = m_owner;
    engine.Caption = m_caption;
    engine.Prompt = m_prompt;
    engine.setInitialFolder(m_initialFolder);
    engine.setRootFolderPath(m_rootFolderPath);
    engine.RootFolder =
        m_rootFolderPath.isEmpty() ? int(shellpath::QDesktop) : int(shellpath::QUserDefinedPath);
    engine.ReturnOnlyFSDirs = true;
    engine.UseExtendedUI = true;
    engine.StartUpPosition = m_startUpPosition;
    engine.LeftDialogPos = m_left;
    engine.TopDialogPos = m_top;
    // Capturing the local engine by reference works because the connection ends when the engine is
    // destroyed on return.
    connect(&engine, &CBrowseForFolder::Initialized, this, [this, &engine] {
        m_dialog = engine.hWnd();
        emit Initialized();
    });
    const bool chosen = engine.Browse();
    m_dialog = nullptr;
    if (!chosen || engine.SelectedItem()->FullPath().isEmpty())
        return false;
    // The existing item is refilled, not replaced, so callers already holding it see the new path.
    m_selected->fill(engine.SelectedItem()->FullPath());
    return true;
}
