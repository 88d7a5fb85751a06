#pragma once

#include "FOLDER.h"

#include <QDialog>
#include <QString>
#include <QWindow>

#include <cstdint>
#include <functional>

class FakeButton;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabBar;

// The option "RestrExplorer" as the main window read it: true greys out the
// card's scan-folder browse.
extern bool gRestrictExplorer;

// The folder card: name, scan folder, date and notes of one T_FOLDERS row.
// A borderless modal dialog built for one reading direction; the program
// has one per direction, F_FolderLeft() and F_FolderRight(). The caller hands
// it a folder with Set_O_FOLDER and runs it with exec(). After a save it asks
// the form "F_MAIN" to rebuild its tree through its invokable member
// TV_FOLDERS_NodeUpdate(int NodeIndx, QString NodeText).
class F_Folder : public QDialog {
    Q_OBJECT
public:
    explicit F_Folder(Qt::LayoutDirection direction, QWidget* parent = nullptr);

    // The folder shown. It outlives a close; each opening replaces its id
    // and node index and reads the rest again.
    FOLDER O_FOLDER;
    // True once a box changed after the last load.
    bool IsDataChanged = false;

    // The tab control that holds every other control and moves the window.
    QFrame* XTab1;
    QTabBar* XTab1Tabs;
    QLabel* DOC_NAME_Label;
    QLineEdit* FOLD_NAME;
    QLabel* SCAN_STORE_Label;
    QLineEdit* SCAN_STORE;
    QPushButton* Butt_Set_ScanPath;
    QLabel* DOC_DATE_Label;
    QLineEdit* FOLD_DATE;
    QLabel* DOC_NOTE_Label;
    QPlainTextEdit* FOLD_NOTES;
    FakeButton* btn_Ok;
    FakeButton* btn_Cancel;

    // Takes the folder's id and node index, loads the card when it is not
    // loaded and fills it from the database. Database errors reach the
    // caller.
    void Set_O_FOLDER(const FOLDER& Folder);
    // Reads O_FOLDER from its row and fills the boxes.
    void Load_FOLDER();

    // Handlers.
    void Form_Load();
    void Butt_Set_ScanPath_Click();
    void btn_Ok_Click();
    void btn_Cancel_Click();
    // A mouse press on the tab control; the left button (1) drags the window.
    void XTab1_MouseDown(int Button);
    // How a drag of the borderless window starts; tests watch it here.
    std::function<void(QWindow&)> StartWindowMove = [](QWindow& w) { w.startSystemMove(); };

    // The most the notes box takes from the keyboard.
    static constexpr int kNotesMaxLength = 250;

public slots:
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool SaveFolderCard();
    void Data_Change();
    void limitNotes();
    void clearBoxes();

    const bool m_rightToLeft;
    bool m_loaded = false;
    bool m_filling = false;
    // The character set of the labels and boxes, kept from load to load.
    int16_t m_charset = 0;
};

// The two cards, each made on first use and kept until the program ends.
F_Folder& F_FolderLeft();
F_Folder& F_FolderRight();
// Drops both cards with their state (tests start from fresh ones).
void UnloadFolderCards();
