#pragma once

#include "LinkFindLayout.h"

#include "app/cards/FieldCollection.h"
#include "platform/core/Variant.h"

#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <memory>

class ComboCtl;
class CtlFieldPanel;
class ILinkFindHost;
class ListItem;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class SlideCalendar;
class TreeCtl;
class cFoldTree;
class cLinkList;
class clsLinkFindForm;
class lvPwCtl;

// The search window: criteria in the tool bar (topic, dates) and in the
// slide-down panel (folder branch, text in names and notes, custom fields),
// the floating Find button and the result list with its actions. The two
// reading directions are its twins F_LinkFindR and F_LinkFindH; this class
// is what they share. Modeless; closing unloads it.
class LinkFindForm : public QWidget {
    Q_OBJECT
public:
    // The texts of a twin.
    struct Twin {
        LinkFindDirection direction;
        const char* sortKeyLabel;
        const char* dateFromLabel;
        const char* dateToLabel;
        const char* folderLabel;
        const char* searchLabel;
        const char* namesCheck;
        const char* notesCheck;
        const char* stripTip;
    };
    static constexpr const char* kLightTip = "Click here to open additional searching options";
    static constexpr const char* kExportSheet = "Tallybook Search Results";

    ~LinkFindForm() override;

    bool isRightToLeft() const { return m_twin.direction == LinkFindDirection::RightToLeft; }
    LinkFindDirection direction() const { return m_twin.direction; }

    // The search: the text as typed and the topic's key (null for none).
    void RunLinkSearch(const QString& text, const Variant& topic);

    // Set-up steps (run by clsLinkFindForm and the load).
    void AdoptToScreen();
    void Load_CBox_KEYS();
    void tvFoldChose_DefineTree();
    void tvFoldChose_LoadTree();
    void LoadCustomFields();
    void Define_LINK_LIST();
    void Clear_LinkLIST();

    // The result actions; the main window's pop-up menu form calls them by
    // name.
    void Open_LINK(const Variant& linkId, const QString& verb);
    Q_INVOKABLE void Click_PbtRunLink();
    Q_INVOKABLE void Click_PbtShowCard();
    Q_INVOKABLE void Click_PbtGoTo();
    Q_INVOKABLE void Click_PbtCallExplorer();
    Q_INVOKABLE void Click_PbtCopy();
    Q_INVOKABLE void Click_PbtDelete();
    Q_INVOKABLE void Click_PbtExport();

    // Handlers.
    void ButFind_Click();
    void cmdShowTree_Click();
    void ToggleCriteriaPanel();
    void tvFoldChose_NodeClick(const QString& nodeKey);
    void tvFoldChose_DblClick();
    void LinkList_DblClick();
    void LinkList_MouseDown(float x, float y);
    // Right button over a row: the row is selected and the pop-up menu form's
    // results menu of this twin pops up.
    void LinkList_MouseUp(int16_t button, float x, float y);
    // "PopMenu_FindLinkE", or "PopMenu_FindLinkH" for the right-to-left twin.
    QString ResultMenuName() const;

    bool IsFrameOpened() const { return m_frameOpened; }
    // The status line: how many links the last search found.
    QString StatusText() const;

    cLinkList* OLinkList;
    cFoldTree* ObjFoldTree;
    std::unique_ptr<clsLinkFindForm> oLinkFindForm;

    QWidget* Frame_Tool1;
    QLabel* SortKey_Lbl;
    ComboCtl* SortKey;
    QLabel* Lbl_DateFr;
    QLineEdit* DATE_FR;
    QPushButton* Butt_SetDateFr;
    QLabel* Lbl_DateTo;
    QLineEdit* DATE_TO;
    QPushButton* Butt_SetDateTo;
    SlideCalendar* Calendar1;
    QFrame* Frame_SearchCriteria;
    // Label1 left-to-right, lblChosefolder right-to-left.
    QLabel* FolderLabel;
    QLineEdit* txtChosenFolder;
    QPushButton* cmdShowTree;
    QLabel* lblSearchString;
    QLineEdit* Find_STRING;
    QCheckBox* FindInNames_chk;
    QCheckBox* FindInNotes_chk;
    CtlFieldPanel* CtlCustomFields;
    QLabel* Img_OpenStrSearchFrameBack;
    QLabel* Img_OpenStrSearchFrameLeft;
    QLabel* Img_OpenStrSearchFrameRight;
    QLabel* Img_OpenSearchPanelLeftLightOn;
    QLabel* Img_OpenSearchPanelRightLightOn;
    lvPwCtl* LinkList;
    QFrame* FrameButFind;
    QLabel* Image1;
    QPushButton* ButFind;
    TreeCtl* tvFoldChose;
    QLabel* lblStatus;

protected:
    LinkFindForm(std::shared_ptr<ILinkFindHost> host, const Twin& twin);

    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // The constructor's parts, in order.
    void nameControls();
    void setTexts();
    void paintPanels();
    void connectControls();
    void Form_Load();
    void placeControls();
    // Controls of the closed criteria panel leave the tab chain.
    void keepClosedPanelOutOfTabChain();
    QList<QWidget*> tabStops() const;
    void criteriaChanged();
    void checkBoxClick();
    void showFind();
    void OpenCriteriaPanel();
    void CloseCriteriaPanel();
    void DropFolderChooser();
    void LiftFolderChooser();
    void BlinkPanelLights();
    void ShowResultCard();
    void GoToResultLink();
    // The criteria fields take what their editors show.
    void rereadCriteriaEditors();
    Variant selectedLinkId() const;

    std::shared_ptr<ILinkFindHost> m_host;
    Twin m_twin;
    // Shared: a card shown from the results keeps it after the window closes.
    std::shared_ptr<cLinkList> m_linkList;
    std::unique_ptr<cFoldTree> m_foldTree;
    std::shared_ptr<FieldCollection> m_criteria;
    QTimer m_blink;
    int m_blinksLeft = 0;
    bool m_frameOpened = false;
    bool m_searched = false;
};
