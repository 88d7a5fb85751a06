/*
 * Checks what the options dialog shows after loading: settings are stored first, a dialog is
 * opened, and its controls are read back. Other tests act as the user, through clicks, list
 * choices, focus events and prepared answers to the browse, file and message dialogs, and then
 * look at which controls became marked. Settings, globals and the host's folder tree must be in
 * place before open(), which also closes the previous dialog, so a reference from an earlier
 * open() is dead after the next one. The last test paints check boxes into a recording device to
 * compare where their text lands.
 */
#include "OptionsFixture.h"

#include "app/docmodel/F_Folder.h"
#include "app/foundation/CommonDialog.h"
#include "app/foundation/RegistrySettings.h"
#include "app/options/OptionControls.h"
#include "app/users/C_Permits.h"
#include "app/users/CurrentUser.h"
#include "app/widgets/ComboCtl.h"
#include "platform/ui/Twips.h"
#include "tests/support/FolderBrowseAnswer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTest>

#include <algorithm>

using OptionsLoadTest = OptionsTest;
using OptionsPermitsTest = OptionsDbTest;
// The permit check reads the database, so its test takes the engine as a parameter, which
// GetParam() passes on to engine() in the fixture.
TALLYBOOK_DB_ENGINES(OptionsPermitsTest);

namespace {

// Every control the dialog marks, and whether it is marked.
QStringList marked(const F_Options& form) {
    // The names come out in the order of the OptionControls() table, not in the order in which the
    // controls were touched, so expected lists must follow the table.
    QStringList out;
    for (const OptionControl& row : OptionControls())
        if (F_Options::IsMarked(form.Control(row.name)))
            out << row.name;
    return out;
}

// Base is the palette role that fills the inside of an edit box, so this is the white or grey
// ground the provider test compares.
QColor back(const QWidget* box) {
    return box->palette().color(QPalette::Base);
}

} // namespace

// Nine boxes are each loaded with five stored texts, which makes 45 fresh dialogs. The text
// "maybe" tells the rules apart: a box that is off only for certain texts is ticked by it, and a
// box that wants a yes is not.
TEST_F(OptionsLoadTest, CheckBoxesShowTheirSettingsByTheirRules) {
    // The stored text: missing (null), "yes", "no", "YES", another text.
    struct Case {
        const char* box;
        const char* value;
        bool missing, yes, no, upper, other;
    };
    // The rows differ in what a missing value means and in which texts count. CheckWordToolbar and
    // CheckOutlookToolbar agree on all four texts but differ when nothing is stored: ticked for
    // the first, unticked for the second. CheckLoginOnStart is ticked even by "no", because its
    // off texts are the ones tried after this loop.
    const Case cases[] = {
        {"CheckWordToolbar", "MsWordToolbar", true, true, false, true, true},
        {"CheckOutlookToolbar", "MsOutlToolbar", false, true, false, true, true},
        {"CheckContextMenu", "ContextMenu", true, true, false, true, false},
        {"CheckIEToolbarHook", "HookInternetExplorerToolbar", true, true, false, true, false},
        {"CheckBrokenLinks", "CheckBrokenLinks", true, true, false, true, false},
        {"CheckDeleteDocWithLink", "DeleteFileWithLink", false, true, false, true, false},
        {"CheckExplorerRestrict", "RestrExplorer", false, true, false, true, false},
        {"CheckStopOnEachPage", "StopMultiScanAfterEachPage", true, true, false, true, false},
        {"CheckLoginOnStart", "loginOnStart", false, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        const std::pair<const char*, bool> stored[] = {{nullptr, c.missing},
                                                       {"yes", c.yes},
                                                       {"no", c.no},
                                                       {"YES", c.upper},
                                                       {"maybe", c.other}};
        // A null text means the value is deleted, so that the missing case is not confused with a
        // value stored empty.
        for (const auto& [text, checked] : stored) {
            SCOPED_TRACE(text ? text : "<missing>");
            if (text)
                store(c.value, text);
            else
                forget(c.value);
            F_Options& form = open();
            EXPECT_EQ(form.findChild<QCheckBox*>(c.box)->isChecked(), checked);
        }
        // The inner loop ends with "maybe" stored; without this the text would stay in the
        // settings for the dialogs of the following rows.
        forget(c.value);
    }
    // loginOnStart: also empty and "FALSE" read as off.
    for (const char* text : {"", "FALSE", "false"}) {
        store("loginOnStart", text);
        EXPECT_FALSE(open().CheckLoginOnStart->isChecked()) << text;
    }
    // Nothing clears the recorded boxes within this test, so this one check covers all the loads
    // above: an unexpected text has to be read silently.
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join("; ").toStdString();
}

TEST_F(OptionsLoadTest, TheCardRaiseBoxIsCheckedOnlyForActive) {
    // The comparison is exact. Lower-case "active" leaves the box unticked, unlike the yes and no
    // settings of the previous test, where "YES" counts as "yes".
    const std::pair<const char*, bool> cases[] = {
        {nullptr, false}, {"ACTIVE", true}, {"INACTIVE", false}, {"active", false}, {"on", false}};
    for (const auto& [text, checked] : cases) {
        SCOPED_TRACE(text ? text : "<missing>");
        if (text)
            RegSetAutoShowLinkCard(text);
        else
            forget("AutoShowLinkCard");
        EXPECT_EQ(open().CheckAutoraise->isChecked(), checked);
    }
}

// The box follows the entry file and not just the stored value: once the file at
// AutostartEntryPath() is gone the box is unticked, although the setting was last switched on.
// Each check opens a new dialog, because the state is read on loading.
TEST_F(OptionsLoadTest, TheAutostartBoxFollowsTheAutostartEntry) {
    EXPECT_FALSE(open().CheckAutoStart->isChecked());
    ASSERT_TRUE(RegSetRunAtWindowsStart(true));
    EXPECT_TRUE(open().CheckAutoStart->isChecked());
    // Removed through the desktop's settings: the program no longer starts.
    ASSERT_TRUE(QFile::remove(AutostartEntryPath()));
    EXPECT_FALSE(open().CheckAutoStart->isChecked());
    // Switched off: the value stays, empty, and reads as off.
    ASSERT_TRUE(RegSetRunAtWindowsStart(false));
    EXPECT_FALSE(open().CheckAutoStart->isChecked());
}

// The first half stores a different text for each box, so that two boxes swapped by mistake would
// show. The second half removes several of them and loads again to see the empty state.
TEST_F(OptionsLoadTest, TextsShowTheirSettingsAndNothingIsMarked) {
    RegSetMsOutlookStorage(home().path("mail"));
    RegSetScanToFolder(home().path("scans"));
    SetLogLocation(home().path("log.db"));
    SetLanguageSetting("heb");
    RegSetServerName("db.example");
    RegSetSqlDbName("books");
    RegSetSqlUserName("clerk");
    RegSetSqlParam("s3cret");
    // Neither of the fixture's two printers has this name. The stored printer must still be shown,
    // while the list keeps to the two that exist.
    RegSetPdfPrinter("Not Installed");
    // The three separators cover the three cases in turn: slot 1 holds a character, slot 2 is
    // stored blank, and slot 3 has no value at all.
    RegSetFolderOrderSeparator("/", 1);
    RegSetFolderOrderSeparator("", 2);
    forget("FolderOrderSlashSeparator3");

    F_Options& form = open();
    // Loading must be over when open() returns. Filling the controls must not count as the user's
    // doing either, which the check for marks further down confirms.
    EXPECT_FALSE(form.IsLoading());
    EXPECT_EQ(form.OutlookStoragePath->text(), home().path("mail"));
    EXPECT_EQ(form.ScanStoragePath->text(), home().path("scans"));
    EXPECT_EQ(form.txtDatabasePath->text(), GetDbLocation());
    EXPECT_EQ(form.txtLogPath->text(), home().path("log.db"));
    EXPECT_EQ(form.LANGUAGE_cbo->currentText(), "heb") << "stored as typed, not folded";
    EXPECT_EQ(form.txtSqlServerName->text(), "db.example");
    EXPECT_EQ(form.txtSqlDatabaseName->text(), "books");
    EXPECT_EQ(form.txtSqlServerUser->text(), "clerk");
    EXPECT_EQ(form.txtSqlServerUserPassword->text(), "s3cret");
    // text() gives the real password and displayText() what the box paints. The six characters of
    // "s3cret" become six mask characters.
    EXPECT_EQ(form.txtSqlServerUserPassword->displayText(), "******") << "never shown";
    EXPECT_EQ(form.cbPdfPrinter->Text(), "Not Installed");
    EXPECT_EQ(form.cbPdfPrinter->ListCount(), 2);
    // A missing or blank separator reads as a backslash.
    EXPECT_EQ(form.txtSlashSeparator1->text(), "/");
    EXPECT_EQ(form.txtSlashSeparator2->text(), "\\");
    EXPECT_EQ(form.txtSlashSeparator3->text(), "\\");
    EXPECT_EQ(form.lblSlashOrderExplanation->text(), SlashOrderExplanation());
    EXPECT_TRUE(form.lblSlashOrderExplanation->text().endsWith(
        "7\\12\\04 will be placed before folder 10\\12\\04"));
    EXPECT_EQ(form.tbsOptions->currentIndex(), 0);
    EXPECT_TRUE(marked(form).isEmpty()) << marked(form).join(",").toStdString();

    // Missing texts read empty; an empty password is stored as "False" and
    // reads back empty.
    for (const char* name : {"MsOutlookStorage", "Scan To Folder", "Log", "Language", "ServerName"})
        forget(name);
    RegSetSqlParam("");
    // This closes the dialog loaded above, so form must not be used from here on.
    F_Options& empty = open();
    for (QLineEdit* box : {empty.OutlookStoragePath, empty.ScanStoragePath, empty.txtLogPath,
                           empty.txtSqlServerName, empty.txtSqlServerUserPassword})
        EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString();
    EXPECT_TRUE(empty.LANGUAGE_cbo->currentText().isEmpty());
    // The list offers its three codes even with no language stored. The "heb" shown earlier was
    // not one of them as written, so the box can hold a text its list does not have.
    QStringList languages;
    for (int i = 0; i < empty.LANGUAGE_cbo->count(); ++i)
        languages << empty.LANGUAGE_cbo->itemText(i);
    EXPECT_EQ(languages, (QStringList{"ENG", "HEB", "RUS"}));
}

// The server fields and the file fields are opposites: one group is enabled and white, the other
// disabled and grey. With "SQLOLEDB" the four server boxes open and the two path boxes close
// together with their buttons; with a Jet provider it is the other way round.
TEST_F(OptionsLoadTest, TheProviderSetsWhichConnectionFieldsAreOpen) {
    const QColor white(255, 255, 255), grey(192, 192, 192);
    struct Case {
        const char* stored;
        const char* selected;
        bool server;
    };
    const Case cases[] = {
        {"SQLOLEDB", "SQLOLEDB", true},
        {"Microsoft.Jet.OLEDB.4.0", "Microsoft.Jet.OLEDB.4.0", false},
        // Not one of the five: nothing selected, the fields of a file.
        {"MSDASQL", "", false},
        {"Some Provider", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        RegSetOleDbProvider(c.stored);
        F_Options& form = open();
        EXPECT_EQ(form.cbOleDbProvider->ListValue().toString(), c.selected);
        // A stored provider that the list does not know must not be added to it, so the count is
        // the same in all four cases.
        EXPECT_EQ(form.cbOleDbProvider->ListCount(), 5);
        for (QLineEdit* box : {form.txtSqlServerName, form.txtSqlDatabaseName,
                               form.txtSqlServerUser, form.txtSqlServerUserPassword}) {
            EXPECT_EQ(box->isEnabled(), c.server);
            EXPECT_EQ(back(box), c.server ? white : grey);
        }
        for (QLineEdit* box : {form.txtDatabasePath, form.txtLogPath}) {
            EXPECT_EQ(box->isEnabled(), !c.server);
            EXPECT_EQ(back(box), c.server ? grey : white);
        }
        EXPECT_EQ(form.BtnSetDatabasePath->isEnabled(), !c.server);
        EXPECT_EQ(form.BtnSetLogPath->isEnabled(), !c.server);
        EXPECT_TRUE(marked(form).isEmpty());
    }

    // The user picks a file provider, then the server again.
    RegSetOleDbProvider("SQLOLEDB");
    F_Options& form = open();
    // A value set after loading counts as the user's pick: the box becomes marked and the fields
    // switch at once, without a reload.
    form.cbOleDbProvider->setListValue("Microsoft Jet 4.0 OLE DB Provider");
    EXPECT_TRUE(F_Options::IsMarked(form.cbOleDbProvider));
    EXPECT_TRUE(form.txtDatabasePath->isEnabled());
    EXPECT_TRUE(form.BtnSetDatabasePath->isEnabled());
    EXPECT_FALSE(form.txtSqlServerName->isEnabled());
    form.cbOleDbProvider->setListValue("SQLOLEDB");
    EXPECT_FALSE(form.BtnSetLogPath->isEnabled());
    EXPECT_EQ(back(form.txtLogPath), grey);
}

// The database and log buttons need two things, a file provider and no restriction. Under
// "SQLOLEDB" both are lacking; the switch to Jet supplies the first, which is enough for the path
// box but not for its button.
TEST_F(OptionsLoadTest, UnderTheExplorerRestrictionTheBrowseButtonsStayClosed) {
    gRestrictExplorer = true;
    RegSetOleDbProvider("SQLOLEDB");
    F_Options& form = open();
    for (QPushButton* button : {form.Btn_SetScanStoragePath, form.Btn_SetOutlkStoragePath,
                                form.BtnSetDatabasePath, form.BtnSetLogPath})
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    // A file provider opens the path boxes, not their buttons.
    form.cbOleDbProvider->setListValue("Microsoft Jet 4.0 OLE DB Provider");
    EXPECT_TRUE(form.txtDatabasePath->isEnabled());
    EXPECT_FALSE(form.BtnSetDatabasePath->isEnabled());
    EXPECT_FALSE(form.BtnSetLogPath->isEnabled());
    EXPECT_TRUE(form.cmdShowTree->isEnabled()) << "the folder chooser is no file browser";
}

// While no administrator is stored, the two security boxes are open to everybody, even with no
// user name. Once "boss" is stored, they close for "ann" and for an empty name and stay open for
// "boss".
TEST_P(OptionsPermitsTest, OnlyAnAdministratorChangesTheSecurityBoxesOnceOneExists) {
    struct Case {
        const char* admin; // the stored administrator, null for none
        const char* user;
        bool open;
    };
    const Case cases[] = {
        {nullptr, "", true}, {nullptr, "ann", true}, {"boss", "ann", false},
        {"boss", "", false}, {"boss", "boss", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.admin ? c.admin : "-") + "/" + c.user);
        // The rows share one database, so an administrator stored by an earlier row would
        // otherwise still count in this one.
        m_db.exec("DELETE FROM T_UserPermits");
        if (c.admin)
            m_db.exec("INSERT INTO T_UserPermits (PERMIT_ID, UserName) VALUES (1, ?)",
                      {Variant(QString(c.admin))});
        // The user name and the loaded permits must change together and before the dialog opens,
        // or it would judge this row by the user of the previous one.
        gUserName = c.user;
        gPermits().LoadUserAddedPermits(c.user);
        F_Options& form = open();
        EXPECT_EQ(form.CheckLoginOnStart->isEnabled(), c.open);
        EXPECT_EQ(form.CheckExplorerRestrict->isEnabled(), c.open);
        // These controls must stay open in the closed cases too, which shows that the lock is
        // confined to the security boxes.
        for (QWidget* other : std::initializer_list<QWidget*>{
                 form.CheckAutoraise, form.CheckWordToolbar, form.CheckStopOnEachPage,
                 form.LANGUAGE_cbo, form.cbOleDbProvider, form.cbPdfPrinter, form.cmdShowTree})
            EXPECT_TRUE(other->isEnabled()) << other->objectName().toStdString();
    }
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join("; ").toStdString();
}

// A mark says that the user touched a control, not that its value differs from the stored one.
// Putting the old value back therefore leaves the mark, as the check box and the second separator
// both show.
TEST_F(OptionsLoadTest, MarksComeFromTheUserAndStay) {
    F_Options& form = open();
    const bool before = form.CheckBrokenLinks->isChecked();
    form.CheckBrokenLinks->click();
    form.CheckBrokenLinks->click();
    EXPECT_EQ(form.CheckBrokenLinks->isChecked(), before);
    EXPECT_TRUE(F_Options::IsMarked(form.CheckBrokenLinks)) << "ticked then unticked: marked";

    // Leaving the language box marks it, changed or not; its own list
    // taking the focus does not.
    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    // The events are sent straight to the box, so the test does not need a window that really
    // holds the focus. The two differ only in their focus reason, which decides whether the box is
    // marked.
    QCoreApplication::sendEvent(form.LANGUAGE_cbo, &popup);
    EXPECT_FALSE(F_Options::IsMarked(form.LANGUAGE_cbo));
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(form.LANGUAGE_cbo, &leave);
    EXPECT_TRUE(F_Options::IsMarked(form.LANGUAGE_cbo));

    const QString sep = form.txtSlashSeparator2->text();
    form.txtSlashSeparator2->setText("-");
    form.txtSlashSeparator2->setText(sep);
    // QLineEdit::setText() emits textChanged but not textEdited, so marking that listened to
    // textEdited alone would miss this change.
    form.txtSqlServerUserPassword->setText("x");
    form.cbPdfPrinter->setListValue("PDF Writer");
    // The separator was changed before the password and the printer, yet it comes last here,
    // because marked() follows the table.
    EXPECT_EQ(marked(form),
              (QStringList{"CheckBrokenLinks", "LANGUAGE_cbo", "txtSqlServerUserPassword",
                           "cbPdfPrinter", "txtSlashSeparator2"}));
    F_Options::ClearMark(form.CheckBrokenLinks);
    EXPECT_FALSE(F_Options::IsMarked(form.CheckBrokenLinks));
}

TEST_F(OptionsLoadTest, TheFolderChooserCopiesTheMainTreeAndTakesAClickedFolder) {
    // Folder id 2 belongs to node "N2", Acme, which lies under Clients. The label is the path from
    // the root, joined with backslashes.
    RegSetScanDefaultLogicalFolder(2);
    F_Options& form = open();
    EXPECT_EQ(form.FolderTag(), "2");
    EXPECT_EQ(form.Lbl_FOLDER_NAME->text(), "Files\\Clients\\Acme");
    EXPECT_EQ(form.Lbl_FOLDER_NAME->frameShape(), QFrame::NoFrame);
    TreeCtl* tree = form.tvFoldChose;
    // The tree's tag tells where it stands: empty before its first use, "Downed" while it is open
    // and "Lifted" after it was closed again.
    EXPECT_TRUE(tree->Tag().isEmpty());
    EXPECT_TRUE(tree->isHidden());
    EXPECT_TRUE(tree->Exists("N3"));

    form.cmdShowTree->click();
    EXPECT_EQ(tree->Tag(), "Downed");
    EXPECT_FALSE(tree->isHidden());
    // The designed dialog (6330 twips) drops it to 3500 twips; a dialog
    // grown for its texts' font lets it drop further, within the dialog.
    EXPECT_GE(tree->height(), ui::PixelsFromTwips(3500));
    // The tree's lower edge is converted to the dialog's coordinates, because a widget's own
    // position counts from its direct parent and not from the dialog.
    EXPECT_LE(tree->mapTo(&form, QPoint(0, tree->height())).y(), form.height());
    EXPECT_EQ(tree->Node("R")->Text(), "Files");

    // The root changes nothing; a folder takes the label and its tag.
    emit tree->NodeClick(tree->Node("R"));
    EXPECT_EQ(form.Lbl_FOLDER_NAME->text(), "Files\\Clients\\Acme");
    EXPECT_EQ(form.FolderTag(), "2");
    // The key "N3" gives the tag "3": the folder id is the key without its letter.
    emit tree->NodeClick(tree->Node("N3"));
    EXPECT_EQ(form.Lbl_FOLDER_NAME->text(), "Files\\Archive");
    EXPECT_EQ(form.FolderTag(), "3");
    EXPECT_TRUE(marked(form).isEmpty()) << "the label's tag is its mark";

    // Label edits are refused; a double click lifts the tree.
    int cancel = 0;
    // The answer comes back through the pointer. This works because a directly connected slot has
    // run by the time emit returns.
    emit tree->BeforeLabelEdit(&cancel);
    EXPECT_EQ(cancel, 1);
    emit tree->DblClick();
    EXPECT_EQ(tree->Tag(), "Lifted");
    EXPECT_TRUE(tree->isHidden());
    EXPECT_EQ(tree->height(), ui::PixelsFromTwips(280));
    // The button toggles, so one click drops the tree and the next lifts it, and it ends as it
    // began.
    form.cmdShowTree->click();
    form.cmdShowTree->click();
    EXPECT_EQ(tree->Tag(), "Lifted");
}

// An id without a node in the tree, such as 77, is still returned by FolderTag() and not replaced
// by the root's 0. Only the empty label shows that there is no folder to name.
TEST_F(OptionsLoadTest, AStoredFolderThatIsGoneKeepsItsIdWithAnEmptyLabel) {
    // Not numeric or missing reads as 0, the root's id.
    struct Case {
        const char* stored;
        const char* tag;
        const char* label;
    };
    const Case cases[] = {
        {"77", "77", ""}, {"3", "3", "Files\\Archive"}, {"", "0", "Files"}, {"abc", "0", "Files"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        store("ScanDefaultLogicalFolder", c.stored);
        F_Options& form = open();
        EXPECT_EQ(form.FolderTag(), c.tag);
        EXPECT_EQ(form.Lbl_FOLDER_NAME->text(), c.label);
    }
    forget("ScanDefaultLogicalFolder");
    EXPECT_EQ(open().FolderTag(), "0");

    // No folders at all: the chooser holds the root alone.
    m_host.tree.Clear();
    m_host.tree.Add(QString(), tvwLast, "R", "Files");
    // The chooser takes its copy of the host's tree on loading, so the emptied tree is seen only
    // by a newly opened dialog. No folder is stored at this point, which reads as 0 and gives the
    // root's name.
    F_Options& bare = open();
    EXPECT_EQ(bare.tvFoldChose->Count(), 1);
    EXPECT_EQ(bare.Lbl_FOLDER_NAME->text(), "Files");
}

TEST_F(OptionsLoadTest, TheFolderBrowsersOpenAtTheirBoxesFolders) {
    const QString scans = home().path("scans"), mail = home().path("mail"),
                  chosen = home().path("chosen");
    for (const QString& dir : {scans, mail, chosen})
        QDir().mkpath(dir);
    RegSetScanToFolder(scans);
    RegSetMsOutlookStorage(mail);
    F_Options& form = open();
    // Both buttons use this one browser object, so what it holds after a click shows how the
    // button clicked last has set it up.
    QBrowse& browse = F_ACTIVEX::instance().Sylvanor;

    struct Case {
        QPushButton* button;
        QLineEdit* box;
        QString start;
        const char* caption;
        const char* prompt;
    };
    const Case cases[] = {
        {form.Btn_SetScanStoragePath, form.ScanStoragePath, scans,
         "chose the scaned images location",
         "Chose the folder to store by default the images\r\nthat will be asquired from scaner"},
        {form.Btn_SetOutlkStoragePath, form.OutlookStoragePath, mail,
         "chose the Outlook messages storage location",
         "Chose the folder to store by default the saved messages\r\n"
         "that will be stored from Microsoft Outlook mail items"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // Cancelled: nothing changes.
        answerFolderBrowse([](FolderBrowseDialog& d) { d.reject(); });
        // The browser's properties and the box are checked as soon as click() returns, so the
        // whole browse happens within the click and its answer has to be arranged beforehand.
        c.button->click();
        EXPECT_EQ(browse.Caption(), c.caption);
        EXPECT_EQ(browse.Prompt(), c.prompt);
        EXPECT_EQ(browse.InitialFolder(), c.start);
        EXPECT_EQ(browse.StartUpPosition(), QBrowse::CenterScreen);
        EXPECT_EQ(c.box->text(), c.start);
        EXPECT_FALSE(F_Options::IsMarked(c.box));

        answerFolderBrowse([&](FolderBrowseDialog& d) {
            // Typed keys are added to what the box already holds, so it is emptied first to leave
            // just the chosen path.
            d.editBox()->clear();
            QTest::keyClicks(d.editBox(), chosen);
            QTest::mouseClick(d.okButton(), Qt::LeftButton);
        });
        c.button->click();
        EXPECT_EQ(c.box->text(), chosen);
        EXPECT_TRUE(F_Options::IsMarked(c.box));
    }
}

TEST_F(OptionsLoadTest, TheDatabaseFileIsTakenOnlyAfterTheWarning) {
    const QString file = home().path("other.db");
    // The temporary QFile creates an empty file and closes it when it is destroyed at the end of
    // the statement. Only the file's path is used in this test, not its content.
    QFile(file).open(QIODevice::WriteOnly);
    QString filter;
    QStringList filters;
    // The runner stands in for the user at the file dialog: it receives the prepared dialog, notes
    // its filters, selects the file and returns the result. It holds references to local
    // variables, so it must not be run after this test has ended; TearDown clears it.
    setFileDialogRunner([&](QFileDialog& d) {
        filters = d.nameFilters();
        filter = d.selectedNameFilter();
        d.selectFile(file);
        return int(QDialog::Accepted);
    });
    F_Options& form = open();
    const QString before = form.txtDatabasePath->text();

    boxes().answer(vbCancel);
    // The file dialog comes first and the warning second. The filters are recorded although the
    // warning is cancelled, and at the end of the test a rejected file dialog raises no warning at
    // all.
    form.BtnSetDatabasePath->click();
    ASSERT_EQ(boxes().boxes().size(), 1u);
    const ui::MessageRequest& warning = boxes().boxes().front();
    EXPECT_EQ(warning.text, "זהירות !!!\nלא להשתמש באופציה ללא ידיעה ברורה של משימה\n"
                            "יש להיזהר מרישום נתונים לבסיס נתונים לא נכון");
    EXPECT_EQ(warning.buttons(), vbOKCancel);
    EXPECT_EQ(warning.icon(), vbCritical);
    EXPECT_EQ(form.txtDatabasePath->text(), before);
    EXPECT_FALSE(F_Options::IsMarked(form.txtDatabasePath));
    ASSERT_EQ(filters.size(), 2);
    // The Access filter stands first in the list, but the one selected at the start is the filter
    // for all files.
    EXPECT_TRUE(filters[0].startsWith("Access Database Files (*.mdb)"));
    EXPECT_TRUE(filter.startsWith("All Files")) << "all files first";

    boxes().answer(vbOK);
    form.BtnSetDatabasePath->click();
    EXPECT_EQ(form.txtDatabasePath->text(), file);
    EXPECT_TRUE(F_Options::IsMarked(form.txtDatabasePath));

    // The log file goes in at once; a cancelled dialog does nothing.
    boxes().clear();
    form.BtnSetLogPath->click();
    EXPECT_EQ(form.txtLogPath->text(), file);
    EXPECT_TRUE(F_Options::IsMarked(form.txtLogPath));
    EXPECT_TRUE(boxes().texts().isEmpty());
    setFileDialogRunner([](QFileDialog&) { return int(QDialog::Rejected); });
    // A text that no dialog could have supplied shows that a rejected dialog leaves the box alone.
    form.txtLogPath->setText("kept");
    form.BtnSetLogPath->click();
    form.BtnSetDatabasePath->click();
    EXPECT_EQ(form.txtLogPath->text(), "kept");
    EXPECT_EQ(form.txtDatabasePath->text(), file);
    EXPECT_TRUE(boxes().texts().isEmpty());
}

TEST_F(OptionsLoadTest, EachTwinIsOneModelessDialogLoadedAfreshAfterClosing) {
    F_Options& english = open(2);
    EXPECT_EQ(english.objectName(), "F_Options_E");
    EXPECT_EQ(english.windowTitle(), "Options");
    EXPECT_FALSE(english.isModal());
    EXPECT_EQ(F_Options::Load(2, &m_host), &english) << "loaded already";
    // Load() is called directly because open() would close the English dialog first, and the two
    // could not be loaded side by side.
    F_Options* hebrew = F_Options::Load(1, &m_host);
    ASSERT_NE(hebrew, nullptr);
    EXPECT_NE(hebrew, &english);
    EXPECT_EQ(hebrew->objectName(), "F_Options_H");
    // Direction 0 names no twin, and the answer is null, not one of the two as a default.
    EXPECT_EQ(F_Options::Load(0, &m_host), nullptr);

    english.CheckBrokenLinks->click();
    // After this key english must not be used any more; the Load() that follows gives a new
    // dialog, whose check box carries no mark.
    QTest::keyClick(&english, Qt::Key_Escape);
    EXPECT_EQ(F_Options::Loaded(2), nullptr) << "Esc closes and drops the marks";
    F_Options* again = F_Options::Load(2, &m_host);
    EXPECT_FALSE(F_Options::IsMarked(again->CheckBrokenLinks));
    again->cmdCancel->click();
    EXPECT_EQ(F_Options::Loaded(2), nullptr);
    // Closing the English twin twice has left the Hebrew one loaded, so each direction is tracked
    // on its own.
    EXPECT_EQ(F_Options::Loaded(1), hebrew);
}

TEST_F(OptionsLoadTest, TheHebrewTwinReadsRightToLeftButTheFolderPageStaysEnglish) {
    F_Options& form = open(1);
    EXPECT_EQ(form.layoutDirection(), Qt::RightToLeft);
    QStringList tabs;
    for (int i = 0; i < form.tbsOptions->count(); ++i)
        tabs << form.tbsOptions->tabText(i);
    EXPECT_EQ(tabs,
              (QStringList{"כללי", "בסיס נתונים", "אבטחה", "כלים מיוחדים", "עץ תיקיות", "סריקה"}));
    EXPECT_EQ(form.CheckAutoraise->text(), "הצג כרטיסים בצורה אוטומטית עבור קבצים שנפתחו:");
    EXPECT_EQ(form.findChild<QGroupBox*>("fraOutlookStorage")->title(),
              "מיקום ברירת מחדל לשמירת הודאות של אוטלוק ");
    EXPECT_EQ(form.findChild<QLabel*>("lblSlashSeparators")->text(),
              "Separator for folder slash ordering");
    EXPECT_EQ(form.findChild<QGroupBox*>("fraDefaultFolder")->title(),
              "Default folder for short no preview scanning process dialog  (main window toolbar)");
    EXPECT_EQ(form.cmdApply->text(), "Apply");

    // This closes the Hebrew dialog, so form is dead from here on.
    F_Options& english = open(2);
    EXPECT_EQ(english.layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(english.tbsOptions->tabText(0), "General");
    // The two twins differ by one letter in this caption, "Separators" here and "Separator" in the
    // Hebrew one, so a text shared between them would fail.
    EXPECT_EQ(english.findChild<QLabel*>("lblSlashSeparators")->text(),
              "Separators for folder slash ordering");
    EXPECT_EQ(english.findChild<QLabel*>("lbl_txtSqlServerName")->text(),
              "Server Name Or IP address:");
    // Every control of the table exists under its name.
    for (const OptionControl& row : OptionControls())
        EXPECT_NE(english.findChild<QWidget*>(row.name), nullptr) << row.name;
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(english.picOptions[i]->objectName(), QString("picOptions(%1)").arg(i));
}

namespace {

// Records where each run of text is drawn: its text and its left edge.
class TextRunRecorder : public QPaintDevice {
public:
    QList<std::pair<QString, qreal>> runs() const { return m_engine.runs; }
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    // Painting asks the device for its size and resolution. The fixed answers, 2000 by 2000 pixels
    // at 96 dpi, give the text a steady scale that does not depend on the screen.
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 2000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        // Qt expects the pixel ratio multiplied by its own fixed scale here, so returning the
        // scale alone means a ratio of 1, in line with the case above.
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    struct Engine : QPaintEngine {
        // Claiming all features keeps QPainter from emulating missing ones with other drawing
        // calls, so that text arrives in drawTextItem() as text.
        Engine() : QPaintEngine(AllFeatures) {}
        // A false here would leave the painter inactive, and nothing would be recorded.
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        // Pictures, paths and polygons, such as those of the tick box, are accepted and dropped,
        // since only text positions are compared.
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        // The empty updateState() ignores transforms, so x is in the painter's own coordinates.
        // That serves to compare the runs of one box with each other, not to tell where they would
        // be on a screen.
        void drawTextItem(const QPointF& at, const QTextItem& item) override {
            runs.append({item.text(), at.x()});
        }
        Type type() const override { return User; }
        QList<std::pair<QString, qreal>> runs;
    };
    // paintEngine() is const but has to hand out an engine that painting can change, since each
    // text drawn is added to its runs.
    mutable Engine m_engine;
};

} // namespace

// The program's painters run left to right whatever a window's direction, so
// each box is painted through such a painter. The run holding a caption's
// first word is drawn rightmost in Hebrew (a trailing colon or a Latin name
// goes left of it) and leftmost in English, whatever the font.
TEST_F(OptionsLoadTest, CheckBoxCaptionsReadInTheDialogsDirection) {
    const struct {
        uint8_t direction;
        bool rightToLeft;
    } twins[] = {{1, true}, {2, false}};
    for (const auto& twin : twins) {
        F_Options& form = open(twin.direction);
        const QList<QCheckBox*> boxes = form.findChildren<QCheckBox*>();
        // With no boxes found the loop below would pass without checking anything.
        ASSERT_FALSE(boxes.isEmpty());
        for (QCheckBox* box : boxes) {
            SCOPED_TRACE(box->objectName().toStdString());
            // The dialog is not shown here, so a box may not have its laid-out size yet; its size
            // hint gives the caption the room it asks for.
            box->resize(box->sizeHint());
            QStyleOptionButton option;
            // initFrom() copies the widget's rectangle and layout direction into the option, and
            // that direction is what makes the style mirror the two rectangles asked for next.
            option.initFrom(box);
            const QRect mark =
                box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
            const QRect caption =
                box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
            // One comparison serves both twins: the tick mark must lie right of the caption in
            // Hebrew, and must not in English.
            EXPECT_EQ(mark.center().x() > caption.center().x(), twin.rightToLeft);

            TextRunRecorder device;
            QPainter painter(&device);
            painter.setLayoutDirection(Qt::LeftToRight);
            box->render(&painter);
            // The painter has to let go of the device before the runs are read and before the
            // device is destroyed at the end of this pass.
            painter.end();
            const auto runs = device.runs();
            ASSERT_FALSE(runs.isEmpty());
            // This is the caption up to its first blank. It is looked for at the start of a run,
            // because one run may hold several words.
            const QString firstWord = box->text().section(QLatin1Char(' '), 0, 0);
            const auto first = std::find_if(runs.begin(), runs.end(), [&](const auto& run) {
                return run.first.startsWith(firstWord);
            });
            // The loop below reads through first, so the test has to stop here if no run begins
            // with that word.
            ASSERT_NE(first, runs.end()) << box->text().toStdString();
            // The first word's run is among those compared, and it equals itself, so the
            // comparisons have to allow equal positions. A caption drawn as a single run passes by
            // that alone.
            for (const auto& run : runs) {
                if (twin.rightToLeft)
                    EXPECT_LE(run.second, first->second) << run.first.toStdString();
                else
                    EXPECT_GE(run.second, first->second) << run.first.toStdString();
            }
        }
    }
}
