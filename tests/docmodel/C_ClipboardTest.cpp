/*
 * Takes selected list rows through the system clipboard and back, checking both what other
 * programs would read there and what C_Clipboard reads itself. A typical test makes real files,
 * adds rows that point at them, copies, and compares the clipboard's addresses with the path and
 * name pairs that a paste yields. Other tests put foreign data on the clipboard directly, to cover
 * pasting without a preceding copy. The clipboard is shared by the whole process, so the fixture
 * clears it before and after each of its tests.
 */
#include "TallybookTest.h"

#include "app/docmodel/C_Clipboard.h"
#include "app/docmodel/lvPwCtl.h"
#include "app/foundation/RegistrySettings.h"
#include "app/foundation/SystemHelpers.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace {

// A list shaped like the main window's (path in column 2, computer in 5) on
// this computer THISPC, and files to copy.
class C_ClipboardTest : public TallybookTest {
protected:
    void SetUp() override {
        TallybookTest::SetUp();
        gComputerName = Variant("THISPC");
        list.setMultiSelect(true);
        // Six columns make 5 a usable sub-item index; the failed copy below relies on 9 being out
        // of range.
        for (int i = 0; i < 6; ++i)
            list.ColumnHeaders().Add();
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override {
        QGuiApplication::clipboard()->clear();
        TallybookTest::TearDown();
    }

    QString file(const QString& name) {
        const QString p = home().path(name);
        QDir().mkpath(QFileInfo(p).path());
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return p;
    }
    void addRow(const QString& name, const QString& path, bool selected,
                const QString& machine = QStringLiteral("THISPC")) {
        ListItem* row =
            list.Add(Variant(), QStringLiteral("L%1").arg(list.ListItems().Count() + 1), name);
        row->setSubItems(2, path);
        row->setSubItems(5, machine);
        row->setSelected(selected);
    }
    void copy() {
        // Clearing both lists first keeps items of an earlier step from passing for the result of
        // this copy.
        clip.ClearShadeItems();
        clip.ClearClipboardItems();
        clip.CopyFiles(0, list, 2, 5);
    }
    // path => name of every clipboard item.
    QStringList pasted() {
        // Loading comes first because the item getters read what the last successful load stored.
        // Item indexes start at 1.
        clip.LoadClipboardItems(0);
        QStringList out;
        for (int i = 1; i <= static_cast<int>(clip.ClipbItems.size()); ++i)
            out << clip.ClipbItemPath(i) + QStringLiteral(" => ") + clip.ClipbItemName(i);
        return out;
    }
    void putOnClipboard(const QString& format, const QByteArray& bytes) {
        auto data = std::make_unique<QMimeData>();
        data->setData(format, bytes);
        QGuiApplication::clipboard()->setMimeData(data.release());
    }

    lvPwCtl list;
    C_Clipboard clip;
};

TEST_F(C_ClipboardTest, CopiedRowsPasteBackWithTheirNames) {
    const QString a = file("docs/report one.doc");
    const QString b = file("docs/b.xls");
    const QString c = file("docs/not chosen.doc");
    addRow("Annual report", a, true);
    addRow("Not chosen", c, false);
    addRow("Budget", b, true);
    addRow("Gone", home().path("docs/missing.doc"), true);
    copy();

    // File managers read either list.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->urls(), (QList<QUrl>{QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)}));
    // The first line is the word copy, then comes one encoded address per line with no line break
    // at the end; the space in report one.doc appears as %20.
    EXPECT_EQ(data->data("x-special/gnome-copied-files"),
              "copy\n" + QUrl::fromLocalFile(a).toEncoded() + "\n" +
                  QUrl::fromLocalFile(b).toEncoded());
    EXPECT_EQ(clip.CountWinClipboard(0), 2);
    EXPECT_EQ(clip.ShadeItemName(1), QStringLiteral("Annual report"));
    EXPECT_EQ(clip.ShadeItemPath(2), b);

    EXPECT_EQ(pasted(), (QStringList{a + " => Annual report", b + " => Budget"}));
    // With two items the valid indexes are 1 and 2; on either side of that the getters give an
    // empty string and raise no error.
    for (int outside : {0, 3, -1}) {
        EXPECT_EQ(clip.ClipbItemPath(outside), QString());
        EXPECT_EQ(clip.ShadeItemName(outside), QString());
    }
}

TEST_F(C_ClipboardTest, AnotherComputersLinkGoesOutInItsShareForm) {
    const QString root = home().path("net");
    ASSERT_TRUE(RegSetSetting(QStringLiteral("ShareRoot"), root));
    const QString stored = QStringLiteral("/data/plans/site.doc");
    // ShareRoot, the computer name and the stored path are joined, giving
    // net/PC7/data/plans/site.doc under the home folder. The file is made there and not at the
    // stored path, so the copy has to look for it in its share form.
    const QString share = file("net/PC7/data/plans/site.doc");
    ASSERT_EQ(share, root + "/PC7" + stored);
    addRow("Site plan", stored, true, QStringLiteral("PC7"));
    copy();

    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->urls(),
              QList<QUrl>{QUrl::fromLocalFile(share)});
    EXPECT_EQ(pasted(), QStringList{share + " => Site plan"});
}

TEST_F(C_ClipboardTest, SamePathTwiceTakesTheLaterName) {
    const QString a = file("a.doc");
    addRow("First", a, true);
    addRow("Second", a, true);
    copy();
    // Names are found by path: both entries survive, but the second row's name has replaced First
    // for each of them.
    EXPECT_EQ(pasted(), (QStringList{a + " => Second", a + " => Second"}));
}

TEST_F(C_ClipboardTest, NothingToCopyLeavesAnEmptyList) {
    file("a.doc");
    addRow("Not selected", home().path("a.doc"), false);
    addRow("Missing", home().path("missing.doc"), true);
    QGuiApplication::clipboard()->setText("earlier text");
    copy();
    EXPECT_TRUE(clip.ShadeItems.empty());
    EXPECT_NE(QGuiApplication::clipboard()->text(), QStringLiteral("earlier text"));
    EXPECT_EQ(clip.CountWinClipboard(0), 0);
    EXPECT_TRUE(pasted().isEmpty());
}

TEST_F(C_ClipboardTest, FileManagersListsPasteWithoutNames) {
    const QString a = file("from outside/x y.pdf");
    const QString b = file("b.txt");
    // An address list ends each line with CR LF, the last one included, and that final break must
    // not count as a third file.
    const QByteArray uris =
        QUrl::fromLocalFile(a).toEncoded() + "\r\n" + QUrl::fromLocalFile(b).toEncoded() + "\r\n";
    struct Case {
        const char* name;
        const char* format;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"address list", "text/uri-list", uris},
        {"copied files", "x-special/gnome-copied-files",
         "copy\n" + QUrl::fromLocalFile(a).toEncoded() + "\n" + QUrl::fromLocalFile(b).toEncoded()},
    };
    // Both cases load into the same object, so finding two items in the second also shows that a
    // load replaces the earlier ones. Names stay empty because no copy was made here.
    for (const Case& c : cases) {
        putOnClipboard(c.format, c.bytes);
        EXPECT_EQ(clip.CountWinClipboard(0), 2) << c.name;
        EXPECT_EQ(pasted(), (QStringList{a + " => ", b + " => "})) << c.name;
    }
}

TEST_F(C_ClipboardTest, WithoutAFileListThePastedItemsStay) {
    const QString a = file("a.doc");
    addRow("A", a, true);
    copy();
    ASSERT_EQ(pasted().size(), 1);

    struct Case {
        const char* name;
        const char* format;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"text only", "text/plain", "/home/user/a.doc"},
        {"web addresses only", "text/uri-list", "https://example.org/a.doc\r\n"},
    };
    for (const Case& c : cases) {
        putOnClipboard(c.format, c.bytes);
        EXPECT_EQ(clip.CountWinClipboard(0), 0) << c.name;
        // No local file is offered, so the load must leave item 1 from the earlier paste in place.
        clip.LoadClipboardItems(0);
        EXPECT_EQ(clip.ClipbItemPath(1), a) << c.name;
    }
}

TEST_F(C_ClipboardTest, AFailedCopySaysWhyAndLeavesTheClipboardEmpty) {
    const QString a = file("a.doc");
    addRow("A", a, true);
    QGuiApplication::clipboard()->setText("earlier text");
    clip.CopyFiles(0, list, 9, 5); // the list has no column 9
    // The failure shows as one message box, and the earlier text is gone from the clipboard as
    // well.
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_EQ(boxes().boxes()[0].buttons(), vbOKOnly);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());
    EXPECT_EQ(clip.CountWinClipboard(0), 0);
}

TEST(C_ClipboardText, NullCharSpace) {
    EXPECT_EQ(C_Clipboard::GetNullCharSpace(3), QString(3, QChar(0)));
    EXPECT_EQ(C_Clipboard::GetNullCharSpace(0), QString());
}

} // namespace
