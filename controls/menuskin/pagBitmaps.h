#pragma once

#include "IconList.h"
#include "OleColor.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;
class ctlMenuSkin;

// "Menu Icons": gives the menu items of a skinned form their icons and mask
// colours, and sets the skin's common properties. It works on a copy of the
// skin's icon list and hands it back on Apply or OK, which also store the
// form's skin file. OK, Apply and Cancel stand for the property sheet.
class pagBitmaps : public QDialog {
    Q_OBJECT
public:
    explicit pagBitmaps(QWidget* parent = nullptr);

    // The sheet's events.
    void SelectionChanged(ctlMenuSkin* control);
    void ApplyChanges();

    bool Modified() const { return m_modified; }
    void SetModified(bool v);
    // The sheet's Changed state (Apply enabled).
    bool Changed() const { return m_changed; }

    const menuskin::IconList& WorkingList() const { return m_list; }
    int CurrentEntry() const { return m_current; }
    // Where cmdOpen finds its file; empty for a cancelled dialog.
    void SetOpenFileDialog(std::function<QString()> dialog) { m_openFile = std::move(dialog); }
    static QString OpenFileFilter();

    // The mask-colour text and its reading back ("#FF00FF - Magenta" reads
    // as &HFF00FF).
    static QString MaskText(menuskin::OLE_COLOR colour);
    static menuskin::OLE_COLOR MaskValue(const QString& text);

    // The page's controls, named as on the form.
    QLabel* labMenu;
    QLabel* labNum;
    QToolButton* cmdAdd;
    QToolButton* cmdRemove;
    QPushButton* cmdClear;
    QListWidget* lstMenus;
    QGroupBox* fraControls;
    QComboBox* cobMenus;
    QFrame* picBmp;
    QLabel* imgBmp;
    QToolButton* cmdOpen;
    QComboBox* cobMaskColor;
    QGroupBox* fraCommon;
    QCheckBox* chkDisabled;
    QLabel* chkDisabledCaption;
    QCheckBox* chkSystemFont;
    QComboBox* cobSize;
    QDialogButtonBox* sheetButtons;

    void cmdAdd_Click();
    void cmdRemove_Click();
    void cmdClear_Click();
    void cmdOpen_Click();
    void lstMenus_Click();
    // The picture dragged by the pointer (positions relative to the image).
    void imgBmp_MouseDown(QPointF at);
    void imgBmp_MouseMove(QPointF at);
    void imgBmp_MouseUp(QPointF at);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The constructor's parts: the menu list on top, the two frames below.
    void createMenuList(QWidget* page);
    void createIconFrame(QWidget* page, const QFont& frameFont);
    void createCommonFrame(QWidget* page, const QFont& frameFont);
    void connectControls();
    void pvFillLists();
    void pvSaveCurrent();
    void pvCenterImage();
    void setPicture(const StdPicture& picture);
    void edited();

    QPointer<ctlMenuSkin> m_control;
    menuskin::IconList m_list;
    int m_current = 0;
    bool m_updating = false;
    bool m_dragging = false;
    QPointF m_grab;
    bool m_modified = false;
    bool m_changed = false;
    StdPicture m_picture;
    std::function<QString()> m_openFile;
};
