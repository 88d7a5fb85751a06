#pragma once

#include "IListDesigner.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

class ListItem;
class ListViewCtl;
class QAction;
class QLineEdit;
class QPushButton;
class QToolBar;

// The window both list designers are made on: a toolbar (add, edit, delete,
// exit), the list and table names, the list of field designs with their
// role icons, and the button that writes the design. Fields are added and
// edited through the field dialog, which talks back through IListDesigner.
class BasisListDesigner : public QWidget, public IListDesigner {
    Q_OBJECT
public:
    // Where the parts sit, in twips.
    struct Layout {
        const char* formName;
        const char* caption;
        int width;
        int height;
        int headerLeft;
        int headerTop;
        int listLeft;
        int listTop;
        int listHeight;
        int buttonLeft;
        const char* buttonText;
    };

    BasisListDesigner(const Layout& layout, QWidget* owner);

    QToolBar* tbrMain;
    QWidget* picHeaderLabelFrame;
    QLineEdit* txt_list_name;
    QLineEdit* txt_table_name;
    ListViewCtl* lv_fields;
    QPushButton* cmdCreateList;

    // The toolbar button of that key ("ADD", "EDIT", "DELETE", "EXIT").
    QAction* toolbarButton(const QString& key) const;

    // The window to tell of a created or renamed list (an IBasisListsHost).
    QPointer<QObject> frmCallForm;

    std::shared_ptr<clsFieldDesign> key_field() override;
    std::shared_ptr<clsFieldDesign> name_field() override;
    bool UpdateField(const std::shared_ptr<clsFieldDesign>& design) override;

    // "ADD": the field dialog in add mode, with the role still missing.
    void AddNewField();
    // The field dialog in edit mode for the design of a row (with no design
    // when none has the row's text).
    void CallEditSelectedField(ListItem* item);
    // Adds the design's row.
    bool LoadFieldToListView(const std::shared_ptr<clsFieldDesign>& design);
    // "Create List" or "Update design".
    virtual void cmdCreateList_Click() = 0;
    // "EDIT": the field dialog for the selected row; without one, says so.
    void EditSelectedField();

protected:
    void closeEvent(QCloseEvent* event) override;
    // The designs a row can be edited through, in order.
    virtual std::vector<std::shared_ptr<clsFieldDesign>> EditableDesigns() = 0;
    // The last of the designs with that role, or none.
    static std::shared_ptr<clsFieldDesign>
    lastWithRole(const std::vector<std::shared_ptr<clsFieldDesign>>& designs, int32_t role);
    void showFieldDialog();
    // The icon key a row shows for a role: "key", "description" or "field".
    static QString RoleIcon(int32_t role);

private:
    float m_x = 0;
    float m_y = 0;
};
