#pragma once

#include "clsCmdListItem.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class QScrollBar;
class clsBalloonTip;

// A scrolling column of rows, each a label, an icon box with a balloon tip
// and up to three picture buttons (edit, design, delete). The host adds a
// clsCmdListItem per row and builds the rows with LoadPanel; a button's click
// names its own row's table and key. Positions and sizes are twips. Errors
// reach the host.
class ctlButtonList : public QWidget {
    Q_OBJECT
public:
    using ItemList = std::vector<std::shared_ptr<clsCmdListItem>>;

    explicit ctlButtonList(QWidget* parent = nullptr);
    ~ctlButtonList() override;

    // The layout of the rows, used by the next LoadPanel.
    int32_t LabelsLeft() const { return m_labelsLeft; }
    void setLabelsLeft(int32_t v) { m_labelsLeft = v; }
    int32_t LabelsWidth() const { return m_labelsWidth; }
    void setLabelsWidth(int32_t v) { m_labelsWidth = v; }
    // 0 left, 1 right, 2 centre.
    int32_t LabelsTextAlign() const { return m_labelsTextAlign; }
    void setLabelsTextAlign(int32_t v) { m_labelsTextAlign = v; }
    int32_t cmdEditButtonLeft() const { return m_editLeft; }
    void setcmdEditButtonLeft(int32_t v) { m_editLeft = v; }
    int32_t cmdEditButtonWidth() const { return m_editWidth; }
    void setcmdEditButtonWidth(int32_t v) { m_editWidth = v; }
    int32_t cmdDesignButtonLeft() const { return m_designLeft; }
    void setcmdDesignButtonLeft(int32_t v) { m_designLeft = v; }
    int32_t cmdDesignButtonWidth() const { return m_designWidth; }
    void setcmdDesignButtonWidth(int32_t v) { m_designWidth = v; }
    int32_t cmdDeleteButtonLeft() const { return m_deleteLeft; }
    void setcmdDeleteButtonLeft(int32_t v) { m_deleteLeft = v; }
    int32_t cmdDeleteButtonWidth() const { return m_deleteWidth; }
    void setcmdDeleteButtonWidth(int32_t v) { m_deleteWidth = v; }
    int32_t ItemIconLeft() const { return m_iconLeft; }
    void setItemIconLeft(int32_t v) { m_iconLeft = v; }
    int32_t ItemIconWidth() const { return m_iconWidth; }
    void setItemIconWidth(int32_t v) { m_iconWidth = v; }

    void setMinScroll(int16_t value);
    void setMaxScroll(int16_t value);
    // Rows scrolled off the top; a negative value is ignored.
    void setScrollPosition(int32_t pos);
    // Height of the surface (twips).
    void setPictureHeight(int32_t picHeight);

    // The items, in the order added.
    ItemList& ItemCollection() { return m_items; }
    // Rows on screen stay until the next LoadPanel.
    void ClearItemCollection() { m_items.clear(); }
    // Appends the item and numbers it; nothing for no item.
    void AddItem(const std::shared_ptr<clsCmdListItem>& item);
    // Builds one row per item. A Visible or Enabled value that is not a truth
    // value raises error 13 after the rows before it were built.
    void LoadPanel();
    void UnloadInputFields();
    // A walk over the items for a debugger's eye; it changes nothing.
    void PrintOutInputFields() const;
    // The label text of every built row of that table; error 91 for a row
    // that was not built.
    void setLabelCaption(const QString& tableName, const QString& caption);

    // The surface, the scroll bar, the tip and the elements of the row arrays
    // (1 .. rows; 0 is the hidden template).
    QWidget* frameFieldPanel() const { return m_surface; }
    QScrollBar* VScroll1() const { return m_scroll; }
    clsBalloonTip& BalloonTip();
    QAbstractButton* btnItem(int index) const { return element(m_edit, index); }
    QAbstractButton* cmdDesign(int index) const { return element(m_design, index); }
    QAbstractButton* cmdDelete(int index) const { return element(m_delete, index); }
    QLabel* txtFieldlbl(int index) const { return element(m_labels, index); }
    QLabel* ItemIcon(int index) const { return element(m_icons, index); }
    int RowPitch() const { return kRowPitch; }

signals:
    void btnItemClick(QString& TableName, QString& PrimaryKey);
    void cmdDesignClick(QString& TableName, QString& PrimaryKey);
    void cmdDeleteClick(QString& TableName, QString& PrimaryKey);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr int kRowHeight = 360;
    static constexpr int kRowGap = 55;
    static constexpr int kRowPitch = kRowHeight + kRowGap;

    template <typename T> using Array = std::map<int, QPointer<T>>;
    template <typename T> static T* element(const Array<T>& array, int index) {
        const auto it = array.find(index);
        return it == array.end() ? nullptr : it->second.data();
    }
    enum class Button { Edit, Design, Delete };
    QAbstractButton* loadButton(Button which, int index, const clsCmdListItem& item);
    void buttonClicked(Button which, int index);
    void iconHovered(int index);
    void layoutSurface();

    QWidget* m_surface;
    QScrollBar* m_scroll;
    Array<QAbstractButton> m_edit;
    Array<QAbstractButton> m_design;
    Array<QAbstractButton> m_delete;
    Array<QLabel> m_labels;
    Array<QLabel> m_icons;
    ItemList m_items;
    // The item of each built row, by row index.
    std::map<int, std::shared_ptr<clsCmdListItem>> m_rows;
    std::unique_ptr<clsBalloonTip> m_tip;
    int16_t m_lastTipIndex = 0;
    int32_t m_labelsLeft = 70;
    int32_t m_labelsWidth = 500;
    int32_t m_labelsTextAlign = 1;
    int32_t m_editLeft = 650;
    int32_t m_editWidth = 500;
    int32_t m_designLeft = 0;
    int32_t m_designWidth = 0;
    int32_t m_deleteLeft = 0;
    int32_t m_deleteWidth = 0;
    int32_t m_iconLeft = 0;
    int32_t m_iconWidth = 0;
};
