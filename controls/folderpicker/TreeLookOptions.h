#pragma once

#include "CBrowseForFolder.h"

// Hands the engine what both folder controls keep of the tree: its root,
// what it lists, and its look.
template <class Control> void CopyTreeOptions(const Control& c, CBrowseForFolder& e) {
    e.IncludeFiles = c.IncludeFiles();
    e.DontGoBelowDomain = c.DontGoBelowDomain();
    e.RootFolder = c.RootFolder();
    e.setRootFolderPath(c.RootFolderPath());
    e.ForeColor = c.ForeColor();
    e.SingleSel = c.SingleSel();
    e.HotTracking = c.HotTracking();
    e.HasButtons = c.HasButtons();
    e.HasLines = c.HasLines();
    e.LinesAtRoot = c.LinesAtRoot();
    e.HideSelection = c.HideSelection();
    e.FullRowSelect = c.FullRowSelect();
    e.ToolTips = c.ToolTips();
    e.BorderStyle = c.BorderStyle();
    e.Font = c.Font();
}
