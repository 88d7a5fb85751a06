#include "MainImageLists.h"

#include <QApplication>
#include <QHash>
#include <QStyle>

namespace {

struct Picture {
    const char* themeName;
    QStyle::StandardPixmap fallback;
};

// Desktop theme pictures where one fits, else the style's own.
const QHash<QString, Picture>& pictureTable() {
    static const QHash<QString, Picture> table = {
        {"new_folder", {"folder-new", QStyle::SP_FileDialogNewFolder}},
        {"folder_name", {"edit-rename", QStyle::SP_FileDialogDetailedView}},
        {"refresh_tree", {"view-refresh", QStyle::SP_BrowserReload}},
        {"del_folder", {"edit-delete", QStyle::SP_TrashIcon}},
        {"folder_prop", {"document-properties", QStyle::SP_FileDialogInfoView}},
        {"new_card", {"document-new", QStyle::SP_FileIcon}},
        {"new_card_2", {"document-new", QStyle::SP_FileIcon}},
        {"search_1", {"edit-find", QStyle::SP_FileDialogContentsView}},
        {"search_2", {"system-search", QStyle::SP_FileDialogContentsView}},
        {"log", {"x-office-address-book", QStyle::SP_FileDialogListView}},
        {"scanner", {"scanner", QStyle::SP_DriveFDIcon}},
        {"to_excell", {"x-office-spreadsheet", QStyle::SP_DialogSaveButton}},
        {"run_link", {"system-run", QStyle::SP_MediaPlay}},
        {"run_with", {"document-open", QStyle::SP_DialogOpenButton}},
        {"card", {"document-properties", QStyle::SP_FileDialogInfoView}},
        {"copy", {"edit-copy", QStyle::SP_FileLinkIcon}},
        {"paste", {"edit-paste", QStyle::SP_DialogApplyButton}},
        {"delete_card", {"edit-delete", QStyle::SP_DialogDiscardButton}},
        {"explorer", {"system-file-manager", QStyle::SP_DirOpenIcon}},
        {"wheel1", {"preferences-system", QStyle::SP_ComputerIcon}},
        {"wheel2", {"preferences-system", QStyle::SP_ComputerIcon}},
        {"config", {"preferences-system", QStyle::SP_ComputerIcon}},
        {"help", {"help-contents", QStyle::SP_DialogHelpButton}},
        {"internet", {"internet-web-browser", QStyle::SP_DriveNetIcon}},
        {"lt", {"go-previous", QStyle::SP_ArrowLeft}},
        {"Card", {"document-properties", QStyle::SP_FileDialogInfoView}},
        {"Terminate", {"application-exit", QStyle::SP_DialogCloseButton}},
        {"FoldCard2", {"folder", QStyle::SP_DirIcon}},
        {"FoldCard1", {"folder", QStyle::SP_DirIcon}},
        {"FoldCard", {"folder", QStyle::SP_DirIcon}},
        {"Scanner", {"scanner", QStyle::SP_DriveFDIcon}},
        {"NewLink", {"document-new", QStyle::SP_FileIcon}},
        {"AddFolder", {"folder-new", QStyle::SP_FileDialogNewFolder}},
        {"FolderLabel", {"edit-rename", QStyle::SP_FileDialogDetailedView}},
        {"DeleteFolder", {"edit-delete", QStyle::SP_TrashIcon}},
        {"SpyFolder", {"folder-saved-search", QStyle::SP_DirLinkIcon}},
        {"Paste", {"edit-paste", QStyle::SP_DialogApplyButton}},
        {"SetKeys", {"tag", QStyle::SP_FileDialogListView}},
        {"Copy", {"edit-copy", QStyle::SP_FileLinkIcon}},
        {"run", {"system-run", QStyle::SP_MediaPlay}},
        {"DeleteLink", {"edit-delete", QStyle::SP_DialogDiscardButton}},
        {"RunWith", {"document-open", QStyle::SP_DialogOpenButton}},
        {"WinExplorer", {"system-file-manager", QStyle::SP_DirOpenIcon}},
        {"ToExcell", {"x-office-spreadsheet", QStyle::SP_DialogSaveButton}},
        {"ChangeLocation", {"go-jump", QStyle::SP_ArrowRight}},
        {"SortKeys", {"view-sort-ascending", QStyle::SP_ArrowUp}},
        {"ExtList", {"view-list-details", QStyle::SP_FileDialogListView}},
        {"Search", {"edit-find", QStyle::SP_FileDialogContentsView}},
        {"ShadedSearch", {"system-search", QStyle::SP_FileDialogContentsView}},
        {"LogBook", {"x-office-address-book", QStyle::SP_FileDialogListView}},
        {"Exit", {"application-exit", QStyle::SP_DialogCloseButton}},
        {"CopyTo", {"edit-copy", QStyle::SP_FileLinkIcon}},
        {"SmallWeel", {"preferences-system", QStyle::SP_ComputerIcon}},
        {"Question", {"help-contents", QStyle::SP_DialogHelpButton}},
        {"Internet", {"internet-web-browser", QStyle::SP_DriveNetIcon}},
        {"AddPage", {"list-add", QStyle::SP_FileIcon}},
        {"scanMainForm", {"scanner", QStyle::SP_DriveFDIcon}},
        {"Smile", {"face-smile", QStyle::SP_DialogYesButton}},
        {"User", {"user-info", QStyle::SP_DirHomeIcon}},
        {"load", {"document-open", QStyle::SP_DialogOpenButton}},
        {"foldrefresh", {"view-refresh", QStyle::SP_BrowserReload}},
        {"exclamation", {"dialog-warning", QStyle::SP_MessageBoxWarning}},
        {"loadFrom", {"document-import", QStyle::SP_ArrowDown}},
        {"power", {"system-shutdown", QStyle::SP_BrowserStop}},
        {"printer", {"printer", QStyle::SP_DriveCDIcon}},
        {"users", {"system-users", QStyle::SP_DirHomeIcon}},
        {"lists", {"view-list-text", QStyle::SP_FileDialogListView}},
        {"gold_orb", {"starred", QStyle::SP_DialogYesButton}},
    };
    return table;
}

} // namespace

const QStringList& ToolbarImageKeys() {
    static const QStringList keys = {
        "new_folder", "folder_name", "refresh_tree", "del_folder", "folder_prop",
        "new_card",   "new_card_2",  "search_1",     "search_2",   "log",
        "scanner",    "to_excell",   "run_link",     "run_with",   "card",
        "copy",       "paste",       "delete_card",  "explorer",   "wheel1",
        "wheel2",     "config",      "help",         "internet",   "lt"};
    return keys;
}

const QStringList& MenuIconKeys() {
    static const QStringList keys = {"Card",        "Terminate",    "FoldCard2", "FoldCard1",
                                     "FoldCard",    "Scanner",      "NewLink",   "AddFolder",
                                     "FolderLabel", "DeleteFolder", "SpyFolder", "Paste",
                                     "SetKeys",     "Copy",         "run",       "DeleteLink",
                                     "RunWith",     "WinExplorer",  "ToExcell",  "ChangeLocation",
                                     "SortKeys",    "ExtList",      "Search",    "ShadedSearch",
                                     "LogBook",     "Exit",         "CopyTo",    "SmallWeel",
                                     "Question",    "Internet",     "AddPage",   "scanMainForm",
                                     "Smile",       "User",         "load",      "foldrefresh",
                                     "exclamation", "loadFrom",     "power",     "printer",
                                     "users",       "lists",        "gold_orb",  "lt"};
    return keys;
}

void FillImageList(ImageList& list, const QStringList& keys) {
    QStyle* style = QApplication::style();
    for (const QString& key : keys) {
        const auto it = pictureTable().constFind(key);
        QIcon icon;
        if (it != pictureTable().constEnd()) {
            icon = QIcon::fromTheme(QString::fromLatin1(it->themeName));
            if (icon.isNull() && style)
                icon = style->standardIcon(it->fallback);
        }
        list.Add(icon, key);
    }
}
