#pragma once

#include "MainWindowFixture.h"

#include "RecordingLauncher.h"
#include "tests/docmodel/cLinkListTest.h"

#include "app/widgets/TreeNode.h"

#include <QPoint>
#include <QString>

#include <functional>

#include <memory>

class ListItem;

// The main window started on a fresh upgraded database of each engine, its
// panes filled from there. The user has full rights, as the program gives
// them while no administrator is assigned.
class PaneTest : public LinkListDbTest, public MainWindowScripts {
public:
    // Types into the label editor that has the focus and ends the edit.
    static void typeLabel(const QString& text);
    // The clipboard as a file manager leaves it after copying these files.
    static void copyFilesInFileManager(const QStringList& paths);
    // Pumps the window's events until done holds; false after a generous wait.
    static bool pumpUntil(const std::function<bool()>& done);

protected:
    void SetUp() override;
    void TearDown() override;

    // A folder row; returns its id.
    int32_t addFolderRow(int32_t id, const QString& name, const Variant& father = Variant::null());
    // A link row with a chosen LINK_ID.
    void addLinkWithId(int32_t id, int32_t folder, const QString& name, const QString& path);
    // Starts the window (and shows it, so that clicks land).
    void start();
    // An application of the desktop that opens text and PDF files.
    void addEditorApplication();
    // A file of the test's own folder (folders made as needed); its path.
    QString file(const QString& name, const QByteArray& content = "text\n");

    // The node of a folder, or none.
    NodePtr node(int32_t folderId) const;
    NodePtr root() const;
    // A click with the left (or right) button on the node's text.
    void clickNode(const NodePtr& node, Qt::MouseButton button = Qt::LeftButton);
    // The rows of the list as "key|text|number|path|date|user|computer|icon".
    QStringList paneRows() const { return listRows(*w->LV_LINKS); }
    QStringList paneKeys() const { return listKeys(*w->LV_LINKS); }
    ListItem* paneRow(const QString& key) const;
    // Points of a row, in pixels of the inner list's viewport.
    QPoint markerPoint(ListItem* row) const;
    QPoint labelPoint(ListItem* row) const;
    // A point of the inner list's viewport in twips of the list, as its events give them.
    QPointF listTwips(const QPoint& viewportPoint) const;
    void clickList(const QPoint& at, Qt::MouseButton button = Qt::LeftButton,
                   Qt::KeyboardModifiers modifiers = {});
    QString status() const;
    // The enabled state of the seven folder commands, "1" or "0" each.
    QString folderCommands() const;

    // The opening-log rows written, oldest first: "path|user|computer".
    QStringList docLog();

    // Selects exactly the rows with these keys.
    void selectRows(const QStringList& keys);
    // Answers the file-selection dialog once it shows: picks these entries of
    // the folder and confirms, or cancels when there are none.
    void answerFileDialog(const QString& folder, const QStringList& entries);
    // These files pasted into the list after a file manager copied them.
    void pasteFiles(const QStringList& paths);
    // These files dropped onto the list from a file manager.
    void dropFiles(const QStringList& paths);

    std::unique_ptr<F_MAIN> w;
    // Records what would have been handed to the desktop.
    RecordingLauncher* launcher = nullptr;

private:
    std::unique_ptr<desktop::Launcher> m_previousLauncher;
    // The log database file of the file engine; the server keeps its log
    // in the main database.
    EngineDatabase m_logFile;
};
