#pragma once

#include "app/widgets/TreeNode.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>

class C_LinkCardForm;
class ComboCtl;
class CtlFieldPanel;
class ListViewCtl;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TreeCtl;
class cFoldTree;

// The document card: one link, stored or new, on four tabs (document data,
// topics, opening history, custom fields). One class built for a text
// direction: "frm_DocCard_E" reads left to right, "frm_DocCard_H" right to
// left with its own captions and mirrored places. The card takes its caller
// and link list from the hand-over when it is made (its load); its
// controller does the work. Modeless; OK, Cancel and the close box unload it.
class F_LinkCard : public QWidget {
    Q_OBJECT
public:
    explicit F_LinkCard(Qt::LayoutDirection direction, QWidget* parent = nullptr);
    ~F_LinkCard() override;

    bool isRightToLeft() const { return m_rightToLeft; }
    C_LinkCardForm& controller() { return *m_controller; }

    // Members the controller calls.
    void SetActiveTab(double tabNumber);
    void tvFoldChose_DefineTree();
    bool tvFoldChose_LoadTree();
    // The folder's path as the folder chooser shows it; empty for a folder
    // the main window's tree does not hold.
    QString FolderPath(int32_t folderId) const;
    bool ExistInGivenKeys(int32_t keyId) const;
    bool ExistInAllKeys(int32_t keyId) const;
    void lvDocLogDefine();
    // The card's own folder tree, working on tvFoldChose.
    std::unique_ptr<cFoldTree> ObjFoldTree;

    // Handlers.
    void Butt_OK_Click();
    void Butt_CANCEL_Click();
    void Butt_SetPath_Click();
    void cmdShowTree_Click();
    void tvFoldChose_NodeClick(const NodePtr& node);
    void BtnAddKey_Click();
    void BtnRemKey_Click();
    void XTab5_Changed(int index);
    void DropFolderChooser();
    void LiftFolderChooser();
    void LoadTopicLists();
    // The opening history of a path stored from a computer.
    void LoadHistoryLog(const QString& path, const QString& computer);
    // How many more documents wait for the card, told in its title.
    Q_INVOKABLE void SetWaitingCount(int count);
    // The note takes at most what its column holds.
    void LINK_NOTE_Changed();
    // The card was closed while a step of OK waited on a box (the session
    // it was opened for ended): the step stores nothing more.
    bool IsCloseAsked() const { return m_closeAsked; }

    // Controls.
    QLabel* Image1;
    QLabel* Lbl_FOLDER_NAME;
    // The FOLDER_ID of the folder the label shows.
    QString Lbl_FOLDER_NAME_Tag;
    QPushButton* cmdShowTree;
    QLabel* LINK_NAME_Lbl;
    QLineEdit* LINK_NAME;
    QLabel* LINK_PATH_Lbl;
    QLineEdit* LINK_PATH;
    QPushButton* Butt_SetPath;
    QPushButton* Butt_OK;
    QPushButton* Butt_CANCEL;
    QTabWidget* XTab5;
    QWidget* FrameDocData;
    QLabel* LINK_USER_lbl;
    QLineEdit* LINK_USER;
    QLabel* LINK_DATE_Lbl;
    QLineEdit* LINK_DATE;
    QLabel* COMPUTER_Lbl;
    QLineEdit* COMPUTER;
    QLabel* LINK_NO_lbl;
    QLineEdit* LINK_NO;
    QLabel* Label1;
    ComboCtl* cbcAuthors;
    QLabel* lbl_Sharing;
    QCheckBox* IsShared;
    QLabel* LINK_NOTE_lbl;
    QPlainTextEdit* LINK_NOTE;
    QCheckBox* CardAutoraise_chk;
    QWidget* FrameDocKeys;
    QLabel* Lbl_AllKeys;
    QListWidget* List_ALL_KEYS;
    QPushButton* BtnAddKey;
    QPushButton* BtnRemKey;
    QLabel* Lbl_AddKeys;
    QListWidget* List_ADDED_KEYS;
    ListViewCtl* lvHistoryLog;
    CtlFieldPanel* CtlCustomFields;
    TreeCtl* tvFoldChose;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void fitCaptions();
    QList<QWidget*> tabStops() const;
    void createControls();
    void placeControls();
    void connectControls();
    // Drops or restores the topmost state around a step that shows a box.
    void setTopmost(bool on);
    // The text boxes take at most what their columns hold.
    void limitTexts();

    bool m_rightToLeft;
    std::unique_ptr<C_LinkCardForm> m_controller;
    // Unloading has begun: the close box must not ask the controller again.
    bool m_closing = false;
    // A step of OK runs; it may wait on a box, during which the card takes
    // no second OK or Cancel, and a close waits for the step's end.
    int m_busy = 0;
    bool m_closeAsked = false;
    class BusyStep;
    // The title without the count of documents waiting.
    QString m_baseTitle;
    // The characters the note column holds; 0: no known limit.
    int m_noteRoom = 0;
};
