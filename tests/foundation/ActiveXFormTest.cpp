/*
 * Exercises the one shared F_ACTIVEX form: its three image lists, its file dialog and its folder
 * browser, along with the helper functions that show file dialogs. No dialog waits for a user: a
 * test first installs a callback that looks at the dialog and answers it, then calls the code that
 * opens it. The controls keep their state from one call to the next, so the steps inside a test
 * depend on their order. The fixture unloads the form around each test, so no state passes from
 * one test to another.
 */
#include "FolderBrowseAnswer.h"
#include "FormsFixture.h"

#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/FormHelpers.h"
#include "controls/shellpath/ShellPath.h"

#include "platform/core/AppError.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The keys as the program's windows take them, in index order.
const QStringList kKeys16 = {
    "RUN",          "sum",      "URL",         "Link",    "doc",     "xls",       "msg",
    "QUESTION_ICO", "img",      "STOP",        "DOC_DB1", "DOC_DB",  "tallybook", "goldcylinder",
    "goldcyl16",    "FoldOpen", "LOG",         "LogBook", "Record",  "PROP",      "Page",
    "attachment",   "key",      "description", "field",   "gold_orb"};
// The three mscan keys occur in the 32x32 list as well. A key belongs to one list, and the same
// key may stand at another position elsewhere.
const QStringList kKeys20 = {"User", "UsersFolder", "mscanrun", "mscanpause", "mscanstop"};
// A key's position here plus one is its picture index, so a key put in the middle shifts those
// after it. DOC_DB is picture 3 here but picture 12 of the small list.
const QStringList kKeys32 = {"EXCELL",
                             "LOGBOOK",
                             "DOC_DB",
                             "Tallybook",
                             "HAPPY",
                             "Tallybook32",
                             "FOLDER_OPN16COLOR",
                             "FOLDER_OPN",
                             "FirstFolderOpen",
                             "FOLDER_CLS",
                             "FirstFolderClose",
                             "ROOT_FOLDER",
                             "RUN",
                             "Link",
                             "WASTE",
                             "SELECT",
                             "NEW",
                             "EDIT",
                             "EDIT_NAME",
                             "SAVE",
                             "EXIT",
                             "DELETE",
                             "DELETE_1",
                             "EXPLORER",
                             "SCANER_01",
                             "SCANER_02",
                             "SCANSAVE",
                             "scanrun",
                             "scanrunrun",
                             "scanmulti",
                             "DRIVER",
                             "chosegraphic",
                             "FOLD_NEWE",
                             "FOLD_NEWH",
                             "ADD_LINK",
                             "CARD",
                             "INDEX1",
                             "KEY_LINK",
                             "EXT_LIST",
                             "KEY_LIST",
                             "FIND",
                             "NEW_DOC",
                             "FirstFolderClose16color",
                             "mscanrun",
                             "mscanpause",
                             "mscanstop",
                             "FirstFolderOpen16color",
                             "MULTIDRAG",
                             "AddUser",
                             "SaveUser",
                             "EditUser",
                             "DelUser",
                             "add",
                             "big_wheel"};

class ActiveXFormTest : public FormsTest {};

TEST_F(ActiveXFormTest, LoadsOnFirstUseAndIsNeverShown) {
    // These two checks must come before the first instance() call, because that call loads the
    // form. The class and the lookup by name have to agree both before and after it.
    EXPECT_FALSE(F_ACTIVEX::isLoaded());
    EXPECT_FALSE(IsFormLoaded("F_ACTIVEX"));
    F_ACTIVEX& form = F_ACTIVEX::instance();
    EXPECT_TRUE(F_ACTIVEX::isLoaded());
    EXPECT_TRUE(IsFormLoaded("F_ACTIVEX"));
    EXPECT_EQ(&form, &F_ACTIVEX::instance());
    EXPECT_EQ(form.windowTitle(), "ACTIVEX Container");

    // Marks on two of the controls: if show() or a later instance() call built a new form, the
    // marks would be gone at the end.
    form.CmnDLG.FileName = "kept";
    form.Sylvanor.setCaption("kept");
    // Both calls would normally bring a window to the screen; this form has to stay hidden through
    // them.
    form.show();
    SetWindowTopmost(&form, true);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(F_ACTIVEX::instance().CmnDLG.FileName, "kept");
    EXPECT_EQ(F_ACTIVEX::instance().Sylvanor.Caption(), "kept");
}

TEST_F(ActiveXFormTest, ImageListsHoldTheirKeysInOrder) {
    const F_ACTIVEX& form = F_ACTIVEX::instance();
    struct Case {
        const char* name;
        // References, so the form's own lists are checked and not copies of them.
        const ImageList& list;
        const QStringList& expected;
        const QStringList& keys;
        // Width, then height. The 20x20 list holds pictures 18 wide and 20 high, so the size can't
        // be taken from the list's name.
        QSize size;
    };
    const Case cases[] = {
        {"16x16", form.ImgLst_16x16, kKeys16, F_ACTIVEX::ImageKeys16(), {16, 16}},
        {"20x20", form.ImgLst_20x20, kKeys20, F_ACTIVEX::ImageKeys20(), {18, 20}},
        {"32x32", form.ImgLst_32x32, kKeys32, F_ACTIVEX::ImageKeys32(), {32, 32}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.keys, c.expected);
        // A wrong count ends the test here, since the loop below asks for each index from 1 up to
        // the expected size.
        ASSERT_EQ(c.list.Count(), c.expected.size());
        EXPECT_EQ(c.list.ImageSize(), c.size);
        for (int i = 0; i < c.expected.size(); ++i) {
            SCOPED_TRACE(c.expected[i].toStdString());
            const QIcon byKey = c.list.Picture(Variant(c.expected[i]));
            // Pictures count from 1 and the string list from 0: at i = 0 the key "RUN" must give
            // the same picture as index 1.
            const QIcon byIndex = c.list.Picture(Variant(int32_t(i + 1)));
            // Checked before the keys are compared, because two null icons would have equal cache
            // keys and pass as a match.
            ASSERT_FALSE(byKey.isNull());
            // Equal cache keys mean that both icons refer to the same contents, so no pixels need
            // comparing.
            EXPECT_EQ(byKey.cacheKey(), byIndex.cacheKey());
            // An icon can be non-null and still have no image to draw, for example when its file
            // can't be read. Asking for a pixmap shows that there is a picture behind the key.
            EXPECT_FALSE(byKey.pixmap(c.size).isNull());
        }
        EXPECT_FALSE(c.list.Contains(Variant("NoSuchKey")));
    }
    // "RUN" is image 1 of the small list and image 13 of the large one.
    EXPECT_EQ(form.ImgLst_16x16.Picture(Variant("RUN")).cacheKey(),
              form.ImgLst_16x16.Picture(Variant(int32_t(1))).cacheKey());
    EXPECT_EQ(form.ImgLst_32x32.Picture(Variant("RUN")).cacheKey(),
              form.ImgLst_32x32.Picture(Variant(int32_t(13))).cacheKey());
    EXPECT_FALSE(form.bmpPdfFactory.isNull());
    EXPECT_FALSE(form.picTallybookIcon.isNull());
}

// The shared file dialog keeps its state between callers and raises the
// cancel error only when asked to.
TEST_F(ActiveXFormTest, CommonDialogCancelAndState) {
    CommonDialog& dlg = F_ACTIVEX::instance().CmnDLG;
    // Descriptions and patterns alternate between the bars, so this text makes two filters.
    // FilterIndex counts them from 1, and 2 therefore preselects "All Files".
    dlg.Filter = "Text (*.txt)|*.txt|All Files (*.*)|*.*";
    dlg.FilterIndex = 2;
    // A full path: its folder is where the dialog is expected to open, which seenDir checks below.
    dlg.FileName = home().path("last.txt");
    QStringList seenFilters;
    QString seenFilter, seenDir;
    QStringList seenFile;
    // Runs while ShowOpen has the dialog open. It records the starting state first and only then
    // changes the filter and the file, so the seen values are those the control supplied.
    answerFileDialogs([&](QFileDialog& d) {
        seenFilters = d.nameFilters();
        seenFilter = d.selectedNameFilter();
        seenDir = d.directory().absolutePath();
        d.selectNameFilter(d.nameFilters()[0]);
        d.selectFile(home().path("chosen.txt"));
        return int(QDialog::Accepted);
    });
    dlg.ShowOpen();
    // Each pattern is added after its description, even when the description already names it, and
    // *.* turns into *, which also fits names without a dot. The selected filter reads back
    // without the added part.
    EXPECT_EQ(seenFilters, QStringList({"Text (*.txt) (*.txt)", "All Files (*.*) (*)"}));
    EXPECT_EQ(seenFilter, "All Files (*.*)");
    EXPECT_EQ(seenDir, QDir(home().root()).absolutePath());
    EXPECT_EQ(dlg.FileName, home().path("chosen.txt"));
    // The callback chose entry 0 of the dialog's list, which comes back as 1. The index is thus
    // output as well as input, and a caller that needs a certain filter has to set it before each
    // call.
    EXPECT_EQ(dlg.FilterIndex, 1);

    answerFileDialogs([](QFileDialog&) { return int(QDialog::Rejected); });
    dlg.CancelError = false;
    EXPECT_NO_THROW(dlg.ShowOpen());
    // A cancel leaves the last accepted name in place, so with CancelError off FileName alone
    // doesn't tell a cancel from a choice.
    EXPECT_EQ(dlg.FileName, home().path("chosen.txt"));
    dlg.CancelError = true;
    try {
        dlg.ShowSave();
        // Reached only when ShowSave returns normally. Without it a silent cancel would pass,
        // since the error number is checked only in the catch block.
        ADD_FAILURE() << "cancel raised nothing";
    } catch (const AppError& e) {
        EXPECT_EQ(e.Number(), cdlCancel);
    }
    EXPECT_EQ(dlg.FileName, home().path("chosen.txt"));
}

// The helper hands back the chosen path in a Variant, or an empty Variant on cancel, so its
// callers test isEmpty() and need no error handling.
TEST_F(ActiveXFormTest, ShowOpenFileDialog) {
    QString title, filter;
    QFileDialog::AcceptMode mode{};
    answerFileDialogs([&](QFileDialog& d) {
        title = d.windowTitle();
        filter = d.selectedNameFilter();
        mode = d.acceptMode();
        d.selectFile(home().path("target.doc"));
        return int(QDialog::Accepted);
    });
    const Variant chosen = ShowOpenFileDialog("No Target Found ,Set New Location for the link");
    EXPECT_EQ(chosen.toString(), home().path("target.doc"));
    EXPECT_EQ(title, "No Target Found ,Set New Location for the link");
    // The only filter, though the index asks for a second.
    EXPECT_EQ(filter, "All Files (*.*)");
    EXPECT_EQ(mode, QFileDialog::AcceptOpen);

    QString startFile;
    answerFileDialogs([&](QFileDialog& d) {
        // The dialog's name box. Without such a child the result is an empty string, and the
        // comparison below fails rather than a null pointer being used.
        startFile = d.findChild<QLineEdit*>() ? d.findChild<QLineEdit*>()->text() : QString();
        return int(QDialog::Rejected);
    });
    const Variant cancelled = ShowOpenFileDialog("again");
    EXPECT_TRUE(cancelled.isEmpty());
    // The dialog starts with the name the shared control last held.
    EXPECT_EQ(startFile, "target.doc");
}

// The extension is matched with its case: "bmp" finds its own filter, while "BMP" falls back to
// "All Files", as do "png" and an empty extension.
TEST_F(ActiveXFormTest, ShowSaveImageDialogPicksTheFilterByExtension) {
    struct Case {
        const char* ext;
        const char* filter;
    };
    const Case cases[] = {
        {"bmp", "Bmp Pictures (*.bmp)"}, {"jpg", "Jpg Pictures (*.jpg)"},
        {"BMP", "All Files (*.*)"},      {"png", "All Files (*.*)"},
        {"", "All Files (*.*)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ext);
        QString filter, suffix, dir;
        bool confirms = false;
        answerFileDialogs([&](QFileDialog& d) {
            filter = d.selectedNameFilter();
            suffix = d.defaultSuffix();
            dir = d.directory().absolutePath();
            // The option is a negative one: when it is off, the dialog asks before it overwrites a
            // file.
            confirms = !d.testOption(QFileDialog::DontConfirmOverwrite);
            d.selectFile(home().path("scan.") + c.ext);
            return int(QDialog::Accepted);
        });
        const QString path = ShowSaveImageDialog("Save image", home().home(), c.ext);
        EXPECT_EQ(filter, c.filter);
        // The suffix follows the extension as given, even where the filter fell back: "BMP"
        // selects "All Files" but keeps "BMP" as the suffix for names typed without one.
        EXPECT_EQ(suffix, c.ext);
        EXPECT_EQ(dir, QDir(home().home()).absolutePath());
        EXPECT_TRUE(confirms);
        EXPECT_EQ(path, home().path("scan.") + c.ext);
    }
    answerFileDialogs([](QFileDialog&) { return int(QDialog::Rejected); });
    // QString() equals any empty string here, so callers should test isEmpty() and not rely on a
    // null string.
    EXPECT_EQ(ShowSaveImageDialog("Save image", home().home(), "bmp"), QString());
}

TEST_F(ActiveXFormTest, FolderBrowseKeepsTheCallersProtocol) {
    QBrowse& browse = F_ACTIVEX::instance().Sylvanor;
    // Ends the test when there is no item, because the next line dereferences it. Before any
    // choice the item exists with an empty name.
    ASSERT_NE(browse.SelectedItem(), nullptr) << "the form loads its control in run mode";
    EXPECT_TRUE(browse.SelectedItem()->Name().isEmpty());

    const QString start = home().path("start");
    const QString chosen = home().path("chosen");
    QDir().mkpath(start);
    QDir().mkpath(chosen);
    browse.setCaption("Scan folder");
    browse.setPrompt("Choose the folder");
    // The spaces are there on purpose: the property reads back trimmed, and the dialog must then
    // find and select the folder.
    browse.setInitialFolder("  " + start + "  ");
    browse.setStartUpPosition(QBrowse::CenterScreen);
    EXPECT_EQ(browse.InitialFolder(), start);

    QString title, selected;
    QStringList labels;
    // Unlike the file dialog callbacks, this one returns nothing; it has to end the dialog itself,
    // by reject() or by a click on OK.
    answerFolderBrowse([&](FolderBrowseDialog& d) {
        title = d.windowTitle();
        // The dialog holds its selection as a shell item list, so it is turned back into a path
        // before it is compared with the start folder.
        selected = shellpath::ShellPathFromPidl(d.selectedItem());
        // The texts of all labels are gathered, so the check for the prompt doesn't depend on
        // which label shows it.
        for (const QLabel* label : d.findChildren<QLabel*>())
            labels << label->text();
        d.reject();
    });
    EXPECT_FALSE(browse.Browse());
    EXPECT_EQ(title, "Scan folder");
    EXPECT_EQ(selected, start);
    EXPECT_TRUE(labels.contains("Choose the folder"));
    // The start folder was already selected when the dialog was cancelled, yet it must not be
    // taken over as the choice.
    EXPECT_TRUE(browse.SelectedItem()->Name().isEmpty());

    answerFolderBrowse([&](FolderBrowseDialog& d) {
        d.SetSelection(shellpath::ShellPidlFromPath(chosen));
        // A real click on OK, so that the button's own connection is tested along with the result.
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(browse.Browse());
    EXPECT_EQ(browse.SelectedItem()->Name(), chosen);
    // One item, refilled: a reference kept from the first choice sees the next.
    const std::shared_ptr<ShellItem> first = browse.SelectedItem();
    answerFolderBrowse([&](FolderBrowseDialog& d) {
        d.SetSelection(shellpath::ShellPidlFromPath(start));
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(browse.Browse());
    // Compares the pointers, not the names: Browse() has to fill the existing item and not put a
    // new one in its place. Code that wants to keep a choice must copy the name, not the item.
    EXPECT_EQ(first, browse.SelectedItem());
    EXPECT_EQ(first->Name(), start);
    answerFolderBrowse([&](FolderBrowseDialog& d) {
        d.SetSelection(shellpath::ShellPidlFromPath(chosen));
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(browse.Browse());
    // After chosen, start and chosen again, a cancel keeps "chosen". A filled name may thus stem
    // from an earlier run, and only the return value of Browse() tells whether this one was
    // accepted.
    answerFolderBrowse([](FolderBrowseDialog& d) { d.reject(); });
    EXPECT_FALSE(browse.Browse());
    EXPECT_EQ(browse.SelectedItem()->Name(), chosen);
}

} // namespace
