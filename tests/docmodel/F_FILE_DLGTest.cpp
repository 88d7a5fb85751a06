/*
 * Operates the file selection dialog as a user would and checks what it hands back. Selecting a
 * folder in the tree fills the file list; a button, a double click or the Enter key then ends the
 * choice. The outcome is left in STATUS, where 0 means still open, 1 accepted and 2 cancelled, and
 * in the global gSelectedFiles, whose element 0 stays empty so that results start at index 1.
 * Ending the choice also destroys the tree control, though the window itself remains until its
 * owner closes it.
 */
#include "TallybookTest.h"

#include "app/docmodel/F_FILE_DLG.h"
#include "app/widgets/ListItem.h"
#include "app/widgets/ListViewCtl.h"
#include "controls/folderpicker/QTree.h"
#include "tests/widgets/WidgetEvents.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

class F_FILE_DLGTest : public TallybookTest {
protected:
    void SetUp() override {
        TallybookTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        for (const char* name : {"a.txt", "b.doc", "sub/inner.txt"}) {
            QDir(root()).mkpath(QFileInfo(root() + u'/' + QString::fromUtf8(name)).path());
            QFile f(root() + u'/' + QString::fromUtf8(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        m_dlg = std::make_unique<F_FILE_DLG>();
        m_dlg->show();
        // Form_Activate brings the folder tree to life, so it runs before a path is set; the
        // selection made by that path then fills the file list.
        m_dlg->Form_Activate();
        m_dlg->DirTree->SetCurrentPath(root());
        ASSERT_EQ(selectedFolder(), root());
    }
    void TearDown() override {
        m_dlg.reset();
        TallybookTest::TearDown();
    }

    QString root() const { return m_dir.path(); }
    QString selectedFolder() const { return m_dlg->DirTree->SelectedItem()->Name(); }
    // The handle is null once the tree has been destroyed, until Form_Activate builds it again.
    bool treeLive() const { return m_dlg->DirTree->hWnd() != nullptr; }
    QString path(const char* name) const { return root() + u'/' + QString::fromUtf8(name); }
    ListItem* item(const QString& text) const { return m_dlg->FileList->FindItem(text); }
    QStringList listed() const {
        QStringList out;
        for (int i = 1; i <= m_dlg->FileList->ListItems().Count(); ++i)
            out << m_dlg->FileList->ListItems().Item(Variant(int32_t(i)))->Text();
        return out;
    }
    QPoint centre(const QString& text) const {
        // The point is in viewport coordinates, so mouse events that use it have to go to the
        // viewport too.
        return m_dlg->FileList->itemRect(item(text)).center();
    }
    QWidget* viewport() const { return m_dlg->FileList->viewport(); }

    QTemporaryDir m_dir;
    std::unique_ptr<F_FILE_DLG> m_dlg;
};

TEST_F(F_FILE_DLGTest, TreeSelectionListsTheFolderAndVirtualFolderEmptiesIt) {
    EXPECT_EQ(m_dlg->windowTitle(), QStringLiteral("Select Target Files"));
    EXPECT_EQ(listed(), (QStringList{"sub", "a.txt", "b.doc"}));
    auto* tree = qobject_cast<QTreeWidget*>(m_dlg->DirTree->hWnd());
    ASSERT_NE(tree, nullptr);
    // The first top-level node is Desktop, which has no files to list, so selecting it empties the
    // view.
    tree->setCurrentItem(tree->topLevelItem(0));
    EXPECT_EQ(selectedFolder(), QStringLiteral("Desktop"));
    EXPECT_TRUE(listed().isEmpty());
}

TEST_F(F_FILE_DLGTest, AddWithNothingSelectedIsCancelled) {
    // Left-over results must not survive a cancelled choice, so the stale second element has to
    // disappear.
    gSelectedFiles = {QString(), QStringLiteral("/stale")};
    m_dlg->Butt_OK_Click();
    EXPECT_EQ(m_dlg->STATUS, 2);
    EXPECT_EQ(gSelectedFiles, std::vector<QString>{QString()});
    EXPECT_FALSE(treeLive());
}

TEST_F(F_FILE_DLGTest, AddReturnsSelectedFilesAndFoldersWithoutTrailingSeparator) {
    item("sub")->setSelected(true);
    item("b.doc")->setSelected(true);
    m_dlg->Butt_OK->click();
    EXPECT_EQ(m_dlg->STATUS, 1);
    EXPECT_EQ(gSelectedFiles, (std::vector<QString>{QString(), path("sub"), path("b.doc")}));
}

TEST_F(F_FILE_DLGTest, ClickOnFileRecordsItAndClickOnFolderClearsIt) {
    QString owners;
    // The dialog writes the clicked file's path through this pointer while it is still open, and a
    // click on a folder empties the string again.
    m_dlg->LinkHandAddedName = &owners;
    widget_events::click(viewport(), centre("a.txt"));
    EXPECT_EQ(m_dlg->Selection, path("a.txt"));
    EXPECT_EQ(owners, path("a.txt"));
    widget_events::click(viewport(), centre("sub"));
    EXPECT_TRUE(owners.isEmpty());
    EXPECT_EQ(m_dlg->STATUS, 0);
}

TEST_F(F_FILE_DLGTest, DoubleClickOnFolderNavigatesWithoutAccepting) {
    widget_events::doubleClick(viewport(), centre("sub"));
    EXPECT_EQ(m_dlg->STATUS, 0);
    EXPECT_EQ(selectedFolder(), path("sub"));
    EXPECT_EQ(listed(), QStringList{"inner.txt"});
    EXPECT_EQ(gSelectedFiles, std::vector<QString>{QString()});
}

TEST_F(F_FILE_DLGTest, EnterOnAFolderOpensItAndOnAFileAccepts) {
    m_dlg->FileList->setCurrentIndex(m_dlg->FileList->indexOf(item("sub")));
    m_dlg->FileList->setFocus();
    QTest::keyClick(m_dlg->FileList, Qt::Key_Return);
    EXPECT_EQ(m_dlg->STATUS, 0) << "the folder is not added as a link";
    EXPECT_EQ(selectedFolder(), path("sub"));
    EXPECT_EQ(listed(), QStringList{"inner.txt"});

    // Opening the folder has refilled the list, so the row is looked up afresh. Return and the
    // keypad's Enter are separate key codes, and each is tried once.
    m_dlg->FileList->setCurrentIndex(m_dlg->FileList->indexOf(item("inner.txt")));
    QTest::keyClick(m_dlg->FileList, Qt::Key_Enter);
    EXPECT_EQ(m_dlg->STATUS, 1);
    EXPECT_EQ(gSelectedFiles, (std::vector<QString>{QString(), path("sub/inner.txt")}));
}

TEST_F(F_FILE_DLGTest, DoubleClickOnFileAcceptsWithEverySelectedItem) {
    item("b.doc")->setSelected(true);
    // Ctrl adds a.txt to the selection, where a plain press would drop b.doc. The result follows
    // list order, with a.txt first although b.doc was selected before it.
    widget_events::mouse(viewport(), QEvent::MouseButtonPress, centre("a.txt"), Qt::LeftButton,
                         Qt::ControlModifier);
    widget_events::mouse(viewport(), QEvent::MouseButtonRelease, centre("a.txt"), Qt::LeftButton,
                         Qt::ControlModifier);
    widget_events::mouse(viewport(), QEvent::MouseButtonDblClick, centre("a.txt"));
    EXPECT_EQ(m_dlg->STATUS, 1);
    EXPECT_EQ(gSelectedFiles, (std::vector<QString>{QString(), path("a.txt"), path("b.doc")}));
    EXPECT_FALSE(treeLive());
}

TEST_F(F_FILE_DLGTest, DoubleClickOnEmptySpaceAcceptsOnlyAfterAFileClick) {
    const QPoint nowhere(5, viewport()->height() - 5);
    struct Case {
        const char* clicked;
        int status;
    } cases[] = {{"sub", 0}, {"b.doc", 1}};
    // After a click on sub the double click has no file to accept and STATUS stays 0; after a
    // click on b.doc it becomes 1. STATUS is reset so that each case starts from an open dialog.
    for (const Case& c : cases) {
        m_dlg->STATUS = 0;
        widget_events::click(viewport(), centre(c.clicked));
        // A press on empty space clears the view's selection by itself, so
        // the double click's own steps are driven here.
        m_dlg->FileList_MouseDown(1, 0, ListViewCtl::toTwips(nowhere.x()),
                                  ListViewCtl::toTwips(nowhere.y()));
        m_dlg->FileList_DblClick();
        EXPECT_EQ(m_dlg->STATUS, c.status) << c.clicked;
    }
    EXPECT_EQ(gSelectedFiles, (std::vector<QString>{QString(), path("b.doc")}));
}

TEST_F(F_FILE_DLGTest, CloseBoxKeepsItLoadedAsCancelled) {
    item("a.txt")->setSelected(true);
    // The first close is refused and turned into a cancel: the tree is destroyed, the selected
    // a.txt is not returned, and the window stays up so that its owner can still read STATUS.
    EXPECT_FALSE(m_dlg->close());
    EXPECT_TRUE(m_dlg->isVisible());
    EXPECT_EQ(m_dlg->STATUS, 2);
    EXPECT_FALSE(treeLive());
    EXPECT_EQ(gSelectedFiles, std::vector<QString>{QString()});
    // Once the status is set the owner's unload goes through.
    EXPECT_TRUE(m_dlg->close());
}

TEST_F(F_FILE_DLGTest, CancelAndFolderRootPaths) {
    m_dlg->Butt_CANCEL->click();
    EXPECT_EQ(m_dlg->STATUS, 2);
    EXPECT_FALSE(treeLive());
    m_dlg->DirTree->Destroy(); // a second Destroy does nothing
    m_dlg->Form_Activate();
    ASSERT_TRUE(treeLive());
    m_dlg->DirTree->SetCurrentPath(QStringLiteral("/"));
    EXPECT_EQ(selectedFolder(), QStringLiteral("/"));
    ASSERT_TRUE(item("tmp") || item("usr"));
    ListItem* top = item("tmp") ? item("tmp") : item("usr");
    top->setSelected(true);
    m_dlg->Butt_OK_Click();
    // The root path already ends in a separator, so the joined result has to be /tmp and not
    // //tmp.
    EXPECT_EQ(gSelectedFiles[1], u'/' + top->Text());
}

} // namespace
