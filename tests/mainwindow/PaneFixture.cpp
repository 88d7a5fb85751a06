/*
 * Builds the surroundings for main window tests and acts as the user's hands on the window.
 * SetUp() stores the connection settings, provides a log and swaps in a launcher that records;
 * start() then opens a window on these, and TearDown() undoes it all in reverse. The other methods
 * put rows and files in place, find nodes and rows, and send clicks, keys, pastes and drops. Those
 * that touch the window need w to be set first. Points for the list are in viewport coordinates,
 * which is what clickList() expects.
 */
#include "PaneFixture.h"

#include "ProgramDatabase.h"

#include "app/data/ConnectionGlobals.h"
#include "app/data/Installation.h"
#include "app/docmodel/F_FILE_DLG.h"
#include "app/docmodel/lvPwCtl.h"
#include "app/foundation/RegistrySettings.h"
#include "app/foundation/clsIniFile.h"
#include "app/widgets/ListItem.h"
#include "app/widgets/TreeCtl.h"
#include "controls/folderpicker/QTree.h"

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

void PaneTest::SetUp() {
    LinkListDbTest::SetUp();
    // The base may have skipped or failed, which does not stop this method by itself.
    if (IsSkipped() || HasFatalFailure())
        return;
    resetGlobals();
    // The settings the start-up reads the connection from.
    if (isServer()) {
        // Copies the connection globals as they stand after resetGlobals(), so this must stay
        // behind that call.
        RegSetServerName(gSqlServerName);
        RegSetSqlDbName(gSqlDatabaseName);
        RegSetSqlUserName(gSqlUserName);
    }
    // The opening log: a log file of its own, or on the server any text
    // that switches the log on.
    if (isServer()) {
        RegSetLogLocation(QStringLiteral("server"));
    } else {
        CreateUpgradedDatabase(m_logFile, DbEngine::File, home().path(QStringLiteral("log.db")),
                               SuppliedDatabase::Log);
        RegSetLogLocation(m_logFile.path());
    }
    programPermits = true;
    // Opening a file for writing does not create its folder, so addEditorApplication() relies on
    // this one.
    QDir().mkpath(home().path(QStringLiteral("desktop/applications")));
    auto recording = std::make_unique<RecordingLauncher>(home().path(QStringLiteral("desktop")),
                                                         home().path(QStringLiteral("desktop")));
    // The plain pointer is taken before ownership moves away, so tests can still read what was
    // recorded.
    launcher = recording.get();
    m_previousLauncher = desktop::setLauncher(std::move(recording));
}

void PaneTest::TearDown() {
    // The window goes first, while the globals, the launcher and the database it uses are still
    // there.
    w.reset();
    resetGlobals();
    // The launcher is set near the end of SetUp(), so after an early return there is no earlier
    // one to put back.
    if (launcher)
        desktop::setLauncher(std::move(m_previousLauncher));
    LinkListDbTest::TearDown();
}

// On the file engine the log has a database of its own; on the server T_LOG is in the main one.
// Nulls come out as empty text either way, so tests can expect the same rows on both engines.
QStringList PaneTest::docLog() {
    const QString sql = QStringLiteral("SELECT PATH, SysUser, MACHINE FROM T_LOG ORDER BY LOG_ID");
    if (!isServer())
        return m_logFile.rows(sql, {}, QString());
    QStringList out;
    for (const QString& row : rows(sql))
        out << QString(row).replace(QStringLiteral("<null>"), QString());
    return out;
}

void PaneTest::addLinkWithId(int32_t id, int32_t folder, const QString& name, const QString& path) {
    exec(QStringLiteral("INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NAME, PATH) VALUES (?, ?, ?, ?)"),
         {Variant(id), Variant(folder), Variant(name), Variant(path)});
}

QString PaneTest::file(const QString& name, const QByteArray& content) {
    const QString path = home().path(QStringLiteral("files/") + name);
    // The name may contain subfolders: "a/b.txt" first makes files/a.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(content);
    return path;
}

// The condition is tested before anything else, so one that already holds returns true without
// running events. After 15 seconds the answer is false.
bool PaneTest::pumpUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(15000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Handles events for up to 20 ms; the short sleep after it keeps the loop from taking the
        // whole processor.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

void PaneTest::typeLabel(const QString& text) {
    // The label editor is found by its focus, so editing must have begun and the window must be
    // active.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor) << "no label editor";
    // The editor opens with the old label, which would otherwise stay in front of the typed text.
    editor->clear();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
}

void PaneTest::copyFilesInFileManager(const QStringList& paths) {
    // On the heap because the clipboard takes ownership in setMimeData() and deletes it later.
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    QApplication::clipboard()->setMimeData(data);
}

void PaneTest::pasteFiles(const QStringList& paths) {
    copyFilesInFileManager(paths);
    w->RunMenuCommand("Mbt_LinkPaste");
}

void PaneTest::dropFiles(const QStringList& paths) {
    // On the stack, unlike the clipboard's data, because the drop handler is called directly and
    // only borrows it.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    int32_t effect = 0;
    w->LV_LINKS_OLEDragDrop(&data, &effect, 1, 0, 0, 0);
}

void PaneTest::selectRows(const QStringList& keys) {
    w->LV_LINKS->lvObj().clearSelection();
    // Each key has to belong to a row that the list shows now.
    for (const QString& key : keys)
        paneRow(key)->setSelected(true);
}

// Call this before the action that opens the dialog. It returns at once, and the timer does its
// work from the event loop while the dialog is open. An empty entry list means Cancel.
void PaneTest::answerFileDialog(const QString& folder, const QStringList& entries) {
    // Owned by the window, so a timer whose dialog never appeared ends with it.
    auto* timer = new QTimer(w.get());
    // Folder and entries are captured by copy, since this method has long returned when the timer
    // fires.
    QObject::connect(timer, &QTimer::timeout, [=, this] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<F_FILE_DLG*>(top);
            if (!dialog || !dialog->isVisible() || dialog->STATUS != 0)
                continue;
            // Stopped before anything is clicked, as the dialog's reactions could run events and
            // fire the timer again.
            timer->stop();
            dialog->Form_Activate();
            dialog->DirTree->SetCurrentPath(folder);
            if (entries.isEmpty()) {
                dialog->Butt_CANCEL->click();
                return;
            }
            for (const QString& entry : entries) {
                ListItem* item = dialog->FileList->FindItem(entry);
                if (item)
                    item->setSelected(true);
                // An entry the list does not hold still reaches the handler, with a null item.
                dialog->FileList_ItemClick(item);
            }
            EXPECT_FALSE(w->LinkHandAddedName.isEmpty()) << "the dialog writes the last click";
            dialog->Butt_OK->click();
        }
    });
    timer->start(10);
}

int32_t PaneTest::addFolderRow(int32_t id, const QString& name, const Variant& father) {
    exec(QStringLiteral(
             "INSERT INTO T_FOLDERS (FOLDER_ID, FATHER_ID, FOLDER_NAME) VALUES (?, ?, ?)"),
         {Variant(id), father, Variant(name)});
    return id;
}

void PaneTest::addEditorApplication() {
    QFile editor(home().path("desktop/applications/editor.desktop"));
    ASSERT_TRUE(editor.open(QIODevice::WriteOnly));
    // The entry offers itself for plain text and PDF files; %f hands the program one file.
    editor.write("[Desktop Entry]\nType=Application\nName=Editor\nExec=editor %f\n"
                 "MimeType=text/plain;application/pdf;\n");
}

void PaneTest::start() {
    w = startWindow();
    w->resize(1000, 700);
    w->show();
    // Clicks and row rectangles need a window that is really laid out and on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
}

NodePtr PaneTest::node(int32_t folderId) const {
    // Folder keys are "N" plus the number, so folder 7 is "N7"; the root has the key "R".
    return w->TV_FOLDERS->Find(QStringLiteral("N%1").arg(folderId));
}

NodePtr PaneTest::root() const {
    return w->TV_FOLDERS->Find(QStringLiteral("R"));
}

void PaneTest::clickNode(const NodePtr& n, Qt::MouseButton button) {
    QTreeWidget* view = w->TV_FOLDERS->view();
    // Scrolled into view first, because an item that is not visible has no usable rectangle to
    // click in.
    n->EnsureVisible();
    // Tests give their folders names of their own.
    const auto items = view->findItems(n->Text(), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(items.size(), 1) << n->Text().toStdString();
    QTreeWidgetItem* item = items.front();
    const QRect rect = view->visualItemRect(item);
    const QPoint at(rect.left() + 40, rect.center().y());
    QTest::mouseClick(view->viewport(), button, {}, at);
}

ListItem* PaneTest::paneRow(const QString& key) const {
    return w->LV_LINKS->ListItems().Find(key);
}

namespace {

// The name cell of a row; the number column stands left of it.
ListViewCtl::RowParts nameCellParts(ListViewCtl& list, ListItem* row) {
    // The row gives top and height, the header gives left and width. A name column at 60 and 200
    // wide, on a row at 40 and 20 high, makes the cell 60, 40, 200, 20.
    const QRect line = list.itemRect(row);
    const QRect cell(list.header()->sectionViewportPosition(0), line.top(),
                     list.header()->sectionSize(0), line.height());
    return list.rowParts(row, cell);
}

} // namespace

QPoint PaneTest::markerPoint(ListItem* row) const {
    return nameCellParts(w->LV_LINKS->lvObj(), row).state.center();
}

QPoint PaneTest::labelPoint(ListItem* row) const {
    return nameCellParts(w->LV_LINKS->lvObj(), row).label.center();
}

QPointF PaneTest::listTwips(const QPoint& viewportPoint) const {
    // Adds the viewport's offset within the list before converting: with the viewport at 0, 25 the
    // point 10, 5 becomes 10, 30.
    const QPoint client = viewportPoint + w->LV_LINKS->lvObj().viewport()->pos();
    return {ListViewCtl::toTwips(client.x()), ListViewCtl::toTwips(client.y())};
}

void PaneTest::clickList(const QPoint& at, Qt::MouseButton button,
                         Qt::KeyboardModifiers modifiers) {
    QTest::mouseClick(w->LV_LINKS->lvObj().viewport(), button, modifiers, at);
}

QString PaneTest::status() const {
    return w->MainStatusBarPanel2->text();
}

// One digit per command in the order listed, so "1100000" means that only adding a folder and
// adding a link are enabled.
QString PaneTest::folderCommands() const {
    QString out;
    for (const char* name : {"Mbt_Add_FOLDER", "Mbt_Add_LINK", "Mbt_Edit_Name", "Mbt_Del_FOLDER",
                             "Mbt_ShowFoldCard", "Mbt_SCAN_IMG", "Mbt_Sys_FOLDER"})
        out += w->MenuItem(QString::fromLatin1(name))->isEnabled() ? '1' : '0';
    return out;
}
