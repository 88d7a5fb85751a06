/*
 * Turns lists of picture keys into filled image lists for the toolbar and the menus. One static
 * table gives each key a desktop theme name, a standard picture of the style and, for some keys,
 * an image of the program; the two key lists settle which pictures a list gets and in what order.
 * FillImageList first collects the style's pictures with the theme switched off, then walks the
 * keys again, hands the candidates to ProgramIcon and adds the result under its key.
 */
#include "MainImageLists.h"

#include "app/foundation/ProgramIcon.h"

#include <QApplication>
#include <QHash>
#include <QStyle>

namespace {

// The candidates for one picture. The table's rows fill these fields by position, so a field moved
// or inserted here means changing the rows as well. The pointers are set to string literals, which
// live as long as the program.
struct Picture {
    // Several keys may share a theme name: "wheel1" and "config" both ask for
    // "preferences-system".
    const char* themeName;
    // Kept as an enum value and not as an icon, so the table can be built without asking the
    // style.
    QStyle::StandardPixmap fallback;
    // The program's own image (32 px) where it has one.
    const char* own;
};

// Desktop theme pictures where one fits, the program's own, else the style's.
const QHash<QString, Picture>& pictureTable() {
    // Built on the first call and shared afterwards. Keys are case-sensitive: "card" of the
    // toolbar and "Card" of the menus are separate rows, and a new picture for both places means
    // changing both. A key written twice would keep only its later row. The hash has no order to
    // rely on; the order of the pictures comes from the key lists below. A row without an image of
    // its own needs "" and not a null pointer, because FillImageList reads the first character.
    static const QHash<QString, Picture> table = {
        {"new_folder", {"folder-new", QStyle::SP_FileDialogNewFolder, "FOLD_NEWE"}},
        {"folder_name", {"edit-rename", QStyle::SP_FileDialogDetailedView, "EDIT_NAME"}},
        {"refresh_tree", {"view-refresh", QStyle::SP_BrowserReload, ""}},
        {"del_folder", {"edit-delete", QStyle::SP_TrashIcon, "WASTE"}},
        {"folder_prop", {"document-properties", QStyle::SP_FileDialogInfoView, "FOLDER_OPN"}},
        {"new_card", {"document-new", QStyle::SP_FileIcon, "NEW_DOC"}},
        {"new_card_2", {"document-new", QStyle::SP_FileIcon, "NEW"}},
        {"search_1", {"edit-find", QStyle::SP_FileDialogContentsView, "FIND"}},
        {"search_2", {"system-search", QStyle::SP_FileDialogContentsView, "FIND"}},
        {"log", {"x-office-address-book", QStyle::SP_FileDialogListView, "LOGBOOK"}},
        {"scanner", {"scanner", QStyle::SP_DriveFDIcon, "SCANER_01"}},
        {"to_excell", {"x-office-spreadsheet", QStyle::SP_DialogSaveButton, "EXCELL"}},
        {"run_link", {"system-run", QStyle::SP_MediaPlay, "RUN"}},
        {"run_with", {"document-open", QStyle::SP_DialogOpenButton, ""}},
        {"card", {"document-properties", QStyle::SP_FileDialogInfoView, "CARD"}},
        {"copy", {"edit-copy", QStyle::SP_FileLinkIcon, ""}},
        {"paste", {"edit-paste", QStyle::SP_DialogApplyButton, ""}},
        {"delete_card", {"edit-delete", QStyle::SP_DialogDiscardButton, "DELETE"}},
        {"explorer", {"system-file-manager", QStyle::SP_DirOpenIcon, "FirstFolderOpen"}},
        {"wheel1", {"preferences-system", QStyle::SP_ComputerIcon, "big_wheel"}},
        {"wheel2", {"preferences-system", QStyle::SP_ComputerIcon, "big_wheel"}},
        {"config", {"preferences-system", QStyle::SP_ComputerIcon, "big_wheel"}},
        {"help", {"help-contents", QStyle::SP_MessageBoxQuestion, ""}},
        {"internet", {"internet-web-browser", QStyle::SP_DriveNetIcon, "EXPLORER"}},
        {"lt", {"go-previous", QStyle::SP_ArrowLeft, ""}},
        {"Card", {"document-properties", QStyle::SP_FileDialogInfoView, "CARD"}},
        {"Terminate", {"application-exit", QStyle::SP_DialogCloseButton, "EXIT"}},
        {"FoldCard2", {"folder", QStyle::SP_DirIcon, "FOLDER_CLS"}},
        {"FoldCard1", {"folder", QStyle::SP_DirIcon, "FOLDER_CLS"}},
        {"FoldCard", {"folder", QStyle::SP_DirIcon, "FOLDER_CLS"}},
        {"Scanner", {"scanner", QStyle::SP_DriveFDIcon, "SCANER_01"}},
        {"NewLink", {"document-new", QStyle::SP_FileIcon, "ADD_LINK"}},
        {"AddFolder", {"folder-new", QStyle::SP_FileDialogNewFolder, "FOLD_NEWE"}},
        {"FolderLabel", {"edit-rename", QStyle::SP_FileDialogDetailedView, "EDIT_NAME"}},
        {"DeleteFolder", {"edit-delete", QStyle::SP_TrashIcon, "WASTE"}},
        {"SpyFolder", {"folder-saved-search", QStyle::SP_DirLinkIcon, "FOLDER_OPN16COLOR"}},
        {"Paste", {"edit-paste", QStyle::SP_DialogApplyButton, ""}},
        {"SetKeys", {"tag", QStyle::SP_FileDialogListView, "KEY_LIST"}},
        {"Copy", {"edit-copy", QStyle::SP_FileLinkIcon, "Link"}},
        {"run", {"system-run", QStyle::SP_MediaPlay, "RUN"}},
        {"DeleteLink", {"edit-delete", QStyle::SP_DialogDiscardButton, "DELETE"}},
        {"RunWith", {"document-open", QStyle::SP_DialogOpenButton, ""}},
        {"WinExplorer", {"system-file-manager", QStyle::SP_DirOpenIcon, "FirstFolderOpen"}},
        {"ToExcell", {"x-office-spreadsheet", QStyle::SP_DialogSaveButton, "EXCELL"}},
        {"ChangeLocation", {"go-jump", QStyle::SP_ArrowRight, ""}},
        {"SortKeys", {"view-sort-ascending", QStyle::SP_ArrowUp, ""}},
        {"ExtList", {"view-list-details", QStyle::SP_FileDialogListView, "EXT_LIST"}},
        {"Search", {"edit-find", QStyle::SP_FileDialogContentsView, "FIND"}},
        {"ShadedSearch", {"system-search", QStyle::SP_FileDialogContentsView, "FIND"}},
        {"LogBook", {"x-office-address-book", QStyle::SP_FileDialogListView, "LOGBOOK"}},
        {"Exit", {"application-exit", QStyle::SP_DialogCloseButton, "EXIT"}},
        {"CopyTo", {"edit-copy", QStyle::SP_FileLinkIcon, "Link"}},
        {"SmallWeel", {"preferences-system", QStyle::SP_ComputerIcon, "big_wheel"}},
        {"Question", {"help-contents", QStyle::SP_MessageBoxQuestion, ""}},
        {"Internet", {"internet-web-browser", QStyle::SP_DriveNetIcon, "EXPLORER"}},
        {"AddPage", {"list-add", QStyle::SP_FileIcon, "NEW"}},
        {"scanMainForm", {"scanner", QStyle::SP_DriveFDIcon, "SCANER_02"}},
        {"Smile", {"face-smile", QStyle::SP_DialogYesButton, "HAPPY"}},
        {"User", {"user-info", QStyle::SP_DirHomeIcon, "EditUser"}},
        {"load", {"document-open", QStyle::SP_DialogOpenButton, ""}},
        {"foldrefresh", {"view-refresh", QStyle::SP_BrowserReload, ""}},
        {"exclamation", {"dialog-warning", QStyle::SP_MessageBoxWarning, ""}},
        {"loadFrom", {"document-import", QStyle::SP_ArrowDown, ""}},
        {"power", {"system-shutdown", QStyle::SP_BrowserStop, "EXIT"}},
        {"printer", {"printer", QStyle::SP_DriveCDIcon, ""}},
        {"users", {"system-users", QStyle::SP_DirHomeIcon, "AddUser"}},
        {"lists", {"view-list-text", QStyle::SP_FileDialogListView, "INDEX1"}},
        {"gold_orb", {"starred", QStyle::SP_DialogYesButton, "Tallybook"}},
    };
    return table;
}

} // namespace

// FillImageList adds the pictures in this order, so "new_folder" comes first and "lt" last. An
// imageKey used in MainToolbarTable has to be listed here; the reverse does not hold, as "wheel1"
// has no toolbar entry.
const QStringList& ToolbarImageKeys() {
    static const QStringList keys = {
        "new_folder", "folder_name", "refresh_tree", "del_folder", "folder_prop",
        "new_card",   "new_card_2",  "search_1",     "search_2",   "log",
        "scanner",    "to_excell",   "run_link",     "run_with",   "card",
        "copy",       "paste",       "delete_card",  "explorer",   "wheel1",
        "wheel2",     "config",      "help",         "internet",   "lt"};
    return keys;
}

// The icon keys of MainMenuTable are taken from this list, so a new one needs an entry here and a
// row in pictureTable. "lt" is in the toolbar's list too and leads to the same row.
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

// Calls Add once for each key and clears nothing beforehand, so the list should be empty if its
// order is to match the keys.
void FillImageList(ImageList& list, const QStringList& keys) {
    QStyle* style = QApplication::style();
    // The style's own pictures come in 16, 32 and 128 px, but it takes the
    // desktop theme's first, which may be too small: it is asked while no
    // theme answers.
    QHash<QString, QIcon> builtIn;
    if (style) {
        const QString theme = QIcon::themeName();
        // The theme name holds for the whole application, so it is saved above and put back after
        // the loop. Leaving the block early would keep the made-up name in force for icons loaded
        // later.
        QIcon::setThemeName(QStringLiteral("tallybook-style-only"));
        // A key without a row is passed over here, which leaves no entry for it in builtIn.
        for (const QString& key : keys)
            if (const auto it = pictureTable().constFind(key); it != pictureTable().constEnd())
                builtIn.insert(key, style->standardIcon(it->fallback));
        QIcon::setThemeName(theme);
    }
    for (const QString& key : keys) {
        const auto it = pictureTable().constFind(key);
        QIcon icon;
        // A key without a row keeps the null icon but still reaches Add below, so the keys after
        // it do not move up a place.
        if (it != pictureTable().constEnd()) {
            // For "search_1" the own name is "FIND", so the path is built from "32" and "FIND";
            // for "copy" it is "", and an empty path is handed on.
            const QString own =
                *it->own ? ProgramImagePath(QStringLiteral("32"), QString::fromLatin1(it->own))
                         : QString();
            // The size is read from the list at this moment, so it has to be set before the list
            // is filled. If there was no style, builtIn is empty and value() gives a null icon as
            // the last candidate.
            icon = ProgramIcon(QString::fromLatin1(it->themeName), own, builtIn.value(key),
                               list.ImageSize());
        }
        list.Add(icon, key);
    }
}
