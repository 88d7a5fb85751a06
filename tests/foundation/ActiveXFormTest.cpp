#include "FormsFixture.h"

#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/FormHelpers.h"

#include "platform/core/AppError.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>

namespace {

// The keys as the program's windows take them, in index order.
const QStringList kKeys16 = {
    "RUN",          "sum",      "URL",         "Link",    "doc",     "xls",       "msg",
    "QUESTION_ICO", "img",      "STOP",        "DOC_DB1", "DOC_DB",  "tallybook", "goldcylinder",
    "goldcyl16",    "FoldOpen", "LOG",         "LogBook", "Record",  "PROP",      "Page",
    "attachment",   "key",      "description", "field",   "gold_orb"};
const QStringList kKeys20 = {"User", "UsersFolder", "mscanrun", "mscanpause", "mscanstop"};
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
    EXPECT_FALSE(F_ACTIVEX::isLoaded());
    EXPECT_FALSE(IsFormLoaded("F_ACTIVEX"));
    F_ACTIVEX& form = F_ACTIVEX::instance();
    EXPECT_TRUE(F_ACTIVEX::isLoaded());
    EXPECT_TRUE(IsFormLoaded("F_ACTIVEX"));
    EXPECT_EQ(&form, &F_ACTIVEX::instance());
    EXPECT_EQ(form.windowTitle(), "ACTIVEX Container");

    form.CmnDLG.FileName = "kept";
    form.Sylvanor.setCaption("kept");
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
        const ImageList& list;
        const QStringList& keys;
        QSize size;
        QColor mask;
    };
    const Case cases[] = {
        {"16x16", form.ImgLst_16x16, kKeys16, {16, 16}, QColor(0xFF, 0xFF, 0xFF)},
        {"20x20", form.ImgLst_20x20, kKeys20, {18, 20}, QColor(0xC0, 0xC0, 0xC0)},
        {"32x32", form.ImgLst_32x32, kKeys32, {32, 32}, QColor(0xC0, 0xC0, 0xC0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.list.Count(), c.keys.size());
        EXPECT_EQ(QSize(c.list.ImageWidth(), c.list.ImageHeight()), c.size);
        EXPECT_EQ(c.list.MaskColor(), c.mask);
        for (int i = 0; i < c.keys.size(); ++i) {
            const auto& image = c.list.ListImages(i + 1);
            EXPECT_EQ(image.Key, c.keys[i]);
            EXPECT_EQ(image.Index, i + 1);
            EXPECT_EQ(c.list.IndexOf(c.keys[i]), i + 1);
            const QPixmap picture = c.list.Pixmap(c.keys[i]);
            EXPECT_FALSE(picture.isNull()) << c.keys[i].toStdString();
        }
    }
    EXPECT_EQ(form.ImgLst_16x16.ListImages("RUN").Index, 1);
    EXPECT_EQ(form.ImgLst_32x32.ListImages("RUN").Index, 13);
    EXPECT_FALSE(form.bmpPdfFactory.isNull());
    EXPECT_FALSE(form.picTallybookIcon.isNull());
}

TEST_F(ActiveXFormTest, UnknownKeyOrIndexIsAnError) {
    const ImageList& list = F_ACTIVEX::instance().ImgLst_20x20;
    struct Case {
        std::function<void()> call;
        long number;
    };
    const Case cases[] = {
        {[&] { list.ListImages("NoSuchKey"); }, 35601},
        {[&] { list.ListImages(0); }, 35600},
        {[&] { list.ListImages(6); }, 35600},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << "no error for " << c.number;
        } catch (const AppError& e) {
            EXPECT_EQ(e.Number(), c.number);
        }
    }
    EXPECT_EQ(list.IndexOf("NoSuchKey"), 0);
    EXPECT_TRUE(list.Pixmap("NoSuchKey").isNull());
}

// The shared file dialog keeps its state between callers and raises the
// cancel error only when asked to.
TEST_F(ActiveXFormTest, CommonDialogCancelAndState) {
    CommonDialog& dlg = F_ACTIVEX::instance().CmnDLG;
    dlg.Filter = "Text (*.txt)|*.txt|All Files (*.*)|*.*";
    dlg.FilterIndex = 2;
    dlg.FileName = home().path("last.txt");
    QStringList seenFilters;
    QString seenFilter, seenDir;
    QStringList seenFile;
    answerFileDialogs([&](QFileDialog& d) {
        seenFilters = d.nameFilters();
        seenFilter = d.selectedNameFilter();
        seenDir = d.directory().absolutePath();
        d.selectNameFilter(d.nameFilters()[0]);
        d.selectFile(home().path("chosen.txt"));
        return int(QDialog::Accepted);
    });
    dlg.ShowOpen();
    EXPECT_EQ(seenFilters, QStringList({"Text (*.txt) (*.txt)", "All Files (*.*) (*)"}));
    EXPECT_EQ(seenFilter, "All Files (*.*)");
    EXPECT_EQ(seenDir, QDir(home().root()).absolutePath());
    EXPECT_EQ(dlg.FileName, home().path("chosen.txt"));
    EXPECT_EQ(dlg.FilterIndex, 1);

    answerFileDialogs([](QFileDialog&) { return int(QDialog::Rejected); });
    dlg.CancelError = false;
    EXPECT_NO_THROW(dlg.ShowOpen());
    EXPECT_EQ(dlg.FileName, home().path("chosen.txt"));
    dlg.CancelError = true;
    try {
        dlg.ShowSave();
        ADD_FAILURE() << "cancel raised nothing";
    } catch (const AppError& e) {
        EXPECT_EQ(e.Number(), cdlCancel);
    }
    EXPECT_EQ(dlg.FileName, home().path("chosen.txt"));
}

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
        startFile = d.findChild<QLineEdit*>() ? d.findChild<QLineEdit*>()->text() : QString();
        return int(QDialog::Rejected);
    });
    const Variant cancelled = ShowOpenFileDialog("again");
    EXPECT_TRUE(cancelled.isEmpty());
    // The dialog starts with the name the shared control last held.
    EXPECT_EQ(startFile, "target.doc");
}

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
            confirms = !d.testOption(QFileDialog::DontConfirmOverwrite);
            d.selectFile(home().path("scan.") + c.ext);
            return int(QDialog::Accepted);
        });
        const QString path = ShowSaveImageDialog("Save image", home().home(), c.ext);
        EXPECT_EQ(filter, c.filter);
        EXPECT_EQ(suffix, c.ext);
        EXPECT_EQ(dir, QDir(home().home()).absolutePath());
        EXPECT_TRUE(confirms);
        EXPECT_EQ(path, home().path("scan.") + c.ext);
    }
    answerFileDialogs([](QFileDialog&) { return int(QDialog::Rejected); });
    EXPECT_EQ(ShowSaveImageDialog("Save image", home().home(), "bmp"), QString());
}

TEST_F(ActiveXFormTest, FolderBrowseKeepsTheCallersProtocol) {
    DirBrowse& browse = F_ACTIVEX::instance().Sylvanor;
    const std::shared_ptr<DirBrowseItem> before = browse.SelectedItem();
    EXPECT_TRUE(before->Name().isEmpty());

    const QString start = home().path("start");
    const QString chosen = home().path("chosen");
    QDir().mkpath(start);
    QDir().mkpath(chosen);
    browse.setCaption("Scan folder");
    browse.setPrompt("Choose the folder");
    browse.setInitialFolder("  " + start + "  ");
    browse.setStartUpPosition(DirBrowse::CenterScreen);
    EXPECT_EQ(browse.InitialFolder(), start);

    QString title, dir, prompt;
    QFileDialog::FileMode mode{};
    answerFileDialogs([&](QFileDialog& d) {
        title = d.windowTitle();
        dir = d.directory().absolutePath();
        prompt = d.labelText(QFileDialog::LookIn);
        mode = d.fileMode();
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(browse.Browse());
    EXPECT_EQ(title, "Scan folder");
    EXPECT_EQ(dir, start);
    EXPECT_EQ(prompt, "Choose the folder");
    EXPECT_EQ(mode, QFileDialog::Directory);
    EXPECT_TRUE(browse.SelectedItem()->Name().isEmpty());

    answerFileDialogs([&](QFileDialog& d) {
        d.setDirectory(chosen);
        d.selectFile(chosen);
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(browse.Browse());
    EXPECT_EQ(browse.SelectedItem()->Name(), chosen);
    // One item, refilled: a reference kept from before sees the new folder.
    EXPECT_EQ(before, browse.SelectedItem());
    answerFileDialogs([](QFileDialog&) { return int(QDialog::Rejected); });
    EXPECT_FALSE(browse.Browse());
    EXPECT_EQ(browse.SelectedItem()->Name(), chosen);
}

} // namespace
