/*
 * Builds and keeps the one hidden form whose dialog, folder control, mail objects and images other
 * windows share. instance() creates it on first use and registers a routine that drops it when the
 * application object is destroyed; Unload drops it sooner, and the next instance() builds a fresh
 * one. The image lists are filled from the tables below in table order, and the ImageKeys
 * functions read the same tables, so keys and positions agree.
 */
#include "F_ACTIVEX.h"

#include "ProgramIcon.h"
#include "ShellRoutines.h"
#include "platform/desktop/Launcher.h"

#include "controls/shellpath/KnownFolders.h"
#include "platform/core/PropertyBag.h"

#include <QCoreApplication>

#include <memory>

namespace {

// One image: its key and the desktop theme's name for a like picture (empty
// when the theme has none).
struct ImageSource {
    // Serves twice: as the key in the image list and as the name of the program's own picture in
    // the size's folder.
    const char* key;
    const char* themeName;
};

// The order is part of the contract, since images can also be taken by 1-based index: "RUN" is 1,
// "sum" is 2, "URL" is 3. A row put in the middle shifts the index of each one after it.
const QVector<ImageSource> kImages16 = {
    {"RUN", "media-playback-start"},
    {"sum", ""},
    {"URL", "text-html"},
    {"Link", "insert-link"},
    {"doc", "x-office-document"},
    {"xls", "x-office-spreadsheet"},
    {"msg", "mail-unread"},
    {"QUESTION_ICO", "dialog-question"},
    {"img", "image-x-generic"},
    {"STOP", "process-stop"},
    {"DOC_DB1", ""},
    {"DOC_DB", ""},
    {"tallybook", ""},
    {"goldcylinder", ""},
    {"goldcyl16", ""},
    {"FoldOpen", "folder-open"},
    {"LOG", "text-x-generic"},
    {"LogBook", ""},
    {"Record", ""},
    {"PROP", "document-properties"},
    {"Page", "text-x-generic"},
    {"attachment", "mail-attachment"},
    {"key", "dialog-password"},
    {"description", ""},
    {"field", "insert-text"},
    {"gold_orb", ""},
};

const QVector<ImageSource> kImages20 = {
    {"User", "user-identity"},
    {"UsersFolder", ""},
    {"mscanrun", "media-playback-start"},
    {"mscanpause", "media-playback-pause"},
    {"mscanstop", "media-playback-stop"},
};

// A key has meaning only within its own list: "RUN" is media-playback-start at 16 pixels but
// system-run here, and "mscanrun" has a theme name in the 20 list and none here.
const QVector<ImageSource> kImages32 = {
    {"EXCELL", "x-office-spreadsheet"},
    {"LOGBOOK", ""},
    {"DOC_DB", ""},
    {"Tallybook", ""},
    {"HAPPY", ""},
    {"Tallybook32", ""},
    {"FOLDER_OPN16COLOR", ""},
    {"FOLDER_OPN", "folder-open"},
    {"FirstFolderOpen", ""},
    {"FOLDER_CLS", "folder"},
    {"FirstFolderClose", ""},
    {"ROOT_FOLDER", ""},
    {"RUN", "system-run"},
    {"Link", "insert-link"},
    {"WASTE", "user-trash"},
    {"SELECT", "edit-select-all"},
    {"NEW", "document-new"},
    {"EDIT", "document-edit"},
    {"EDIT_NAME", "edit-rename"},
    {"SAVE", "document-save"},
    {"EXIT", "application-exit"},
    {"DELETE", "edit-delete"},
    {"DELETE_1", ""},
    {"EXPLORER", "system-file-manager"},
    {"SCANER_01", "scanner"},
    {"SCANER_02", ""},
    {"SCANSAVE", ""},
    {"scanrun", ""},
    {"scanrunrun", ""},
    {"scanmulti", ""},
    {"DRIVER", "drive-harddisk"},
    {"chosegraphic", ""},
    {"FOLD_NEWE", "folder-new"},
    {"FOLD_NEWH", ""},
    {"ADD_LINK", ""},
    {"CARD", ""},
    {"INDEX1", ""},
    {"KEY_LINK", ""},
    {"EXT_LIST", ""},
    {"KEY_LIST", ""},
    {"FIND", "edit-find"},
    {"NEW_DOC", "document-new"},
    {"FirstFolderClose16color", ""},
    {"mscanrun", ""},
    {"mscanpause", ""},
    {"mscanstop", ""},
    {"FirstFolderOpen16color", ""},
    {"MULTIDRAG", ""},
    {"AddUser", ""},
    {"SaveUser", ""},
    {"EditUser", ""},
    {"DelUser", ""},
    {"add", "list-add"},
    {"big_wheel", "preferences-system"},
};

// Pictures come from the desktop theme where it has one large enough, else
// from the program's own.
ImageList makeList(QSize size, const QString& folder, const QVector<ImageSource>& sources) {
    ImageList list(size);
    for (const ImageSource& s : sources) {
        const QString key = QString::fromLatin1(s.key);
        list.Add(ProgramIcon(QString::fromLatin1(s.themeName), ProgramImagePath(folder, key),
                             QIcon(), size),
                 key);
    }
    return list;
}

// The result is 0-based while the image lists count from 1, so the key at position 0 belongs to
// image 1.
QStringList keysOf(const QVector<ImageSource>& sources) {
    QStringList keys;
    for (const ImageSource& s : sources)
        keys << QString::fromLatin1(s.key);
    return keys;
}

// Returned by reference so that instance() can fill the slot and dropForm() can empty it. Being
// local to the function, the slot is set up at the first call and not during program start.
std::unique_ptr<F_ACTIVEX>& formSlot() {
    static std::unique_ptr<F_ACTIVEX> form;
    return form;
}

// A plain function because qAddPostRoutine takes a function pointer. Resetting an empty slot does
// nothing, so it may run after Unload.
void dropForm() {
    formSlot().reset();
}

// A picture that cannot be loaded gives a null pixmap, not an error.
QPixmap face(const QString& name) {
    return QPixmap(ProgramImagePath(QStringLiteral("faces"), name));
}

} // namespace

// The image lists and faces are const, so they must be filled in the initialiser list. The lambda
// asks for the launcher at each send instead of keeping the one present at construction.
F_ACTIVEX::F_ACTIVEX()
    : MAPIMsgs([](const QString& program, const QStringList& arguments) {
          return desktop::launcher().runProgram(program, arguments);
      }),
      ImgLst_16x16(makeList(QSize(16, 16), QStringLiteral("16"), kImages16)),
      ImgLst_20x20(makeList(QSize(18, 20), QStringLiteral("20"), kImages20)),
      ImgLst_32x32(makeList(QSize(32, 32), QStringLiteral("32"), kImages32)),
      bmpPdfFactory(face(QStringLiteral("bmpPdfFactory"))),
      picTallybookIcon(face(QStringLiteral("picTallybookIcon"))) {
    setObjectName(QStringLiteral("F_ACTIVEX"));
    setWindowTitle(QStringLiteral("ACTIVEX Container"));
    resize(420, 193);
    // Other computers' folders appear under the share root the settings name.
    shellpath::SetShareRootSource(&ShareRoot);
    // Placed with every property at its default, loaded in run mode.
    Sylvanor.setParent(this);
    // The form is the control's parent and also holds it as a member. That does not delete it
    // twice: members are destroyed before the QWidget base deletes its children, and the control
    // leaves the child list as it goes.
    Sylvanor.ReadProperties(PropertyBag(), true);
}

F_ACTIVEX& F_ACTIVEX::instance() {
    auto& form = formSlot();
    if (!form) {
        form.reset(new F_ACTIVEX());
        // Outlives the form, so a form loaded again after Unload does not register the routine a
        // second time.
        static bool hooked = false;
        if (!hooked) {
            // Widgets must go before the application object does.
            qAddPostRoutine(dropForm);
            hooked = true;
        }
    }
    return *form;
}

// Reads the table alone, so asking for keys does not load the form.
const QStringList& F_ACTIVEX::ImageKeys16() {
    static const QStringList keys = keysOf(kImages16);
    return keys;
}

const QStringList& F_ACTIVEX::ImageKeys20() {
    static const QStringList keys = keysOf(kImages20);
    return keys;
}

const QStringList& F_ACTIVEX::ImageKeys32() {
    static const QStringList keys = keysOf(kImages32);
    return keys;
}

// Only looks, unlike instance(), which would create the form.
bool F_ACTIVEX::isLoaded() {
    return formSlot() != nullptr;
}

// References got earlier from instance(), or to its members, are dangling after this.
void F_ACTIVEX::Unload() {
    dropForm();
}

// The argument is ignored. show() reaches the widget through this virtual method too, so it also
// leaves the form hidden.
void F_ACTIVEX::setVisible(bool) {
    QWidget::setVisible(false);
}
