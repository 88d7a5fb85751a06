/*
 * Base window for dialogs that show a data object's fields in a panel and report a status when
 * they end. The calls go in order: setDataObject, InitDataInterface, which hands the fields to the
 * panel, then Show. The buttons leave through Finish and the close box through closeEvent;
 * m_statusWritten keeps the second from writing over the first. For a new record,
 * BuildInsertStatement makes the SQL from the panel's fields and ExecuteStatement runs it, and
 * both show an AppError to the user and return an empty or false result.
 */
#include "DataObjectDialogBase.h"

#include "DataObjectStore.h"

#include "clsDataObject.h"
#include "clsSqlBuilder.h"

#include "app/cards/CtlFieldPanel.h"
#include "app/cards/clsListBuffer.h"
#include "app/foundation/FormHelpers.h"
#include "app/users/UserRights.h"
#include "app/widgets/DefaultButton.h"
#include "app/widgets/EscapeCloser.h"
#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"

#include <QCloseEvent>
#include <QPushButton>

namespace {

// Button positions in twips, the same for each dialog on this base; the caption, window size and
// panel position come from Geometry.
constexpr int kButtonLeft = 6855;
constexpr int kOkTop = 45;
constexpr int kCancelTop = 570;
constexpr int kButtonWidth = 975;
constexpr int kButtonHeight = 450;
// The panel's rows, in twips.
constexpr int32_t kLabelsLeft = 50;
constexpr int32_t kLabelsWidth = 2000;
constexpr int32_t kInputsLeft = 2200;
constexpr int32_t kInputsWidth = 4000;

void place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(ui::RectFromTwips(left, top, width, height));
}

// The builder's value type of a field type.
int32_t valueTypeOf(int32_t fieldType) {
    switch (fieldType) {
    case clsField::typeString:
        return 8;
    case clsField::typeInteger:
        return 2;
    case clsField::typeDate:
        return 7;
    case clsField::typeBoolean:
        return 11;
    case clsField::typeDecimal:
        return 4;
    // A field type outside the five above gives 0 instead of raising an error.
    default:
        return 0;
    }
}

} // namespace

DataObjectDialogBase::DataObjectDialogBase(const Geometry& g, bool panelOnSharedCache)
    : QWidget(nullptr, Qt::Window), m_panelOnSharedCache(panelOnSharedCache) {
    // Qt deletes the window after an accepted close, so a pointer to it must not be used after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromLatin1(g.caption));
    resize(ui::PixelsFromTwips(g.width), ui::PixelsFromTwips(g.height));
    objFieldPanel = new CtlFieldPanel(this);
    objFieldPanel->setObjectName(QStringLiteral("objFieldPanel"));
    place(objFieldPanel, g.panelLeft, g.panelTop, g.panelWidth, g.panelHeight);
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    place(btnOk, kButtonLeft, kOkTop, kButtonWidth, kButtonHeight);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    place(btnCancel, kButtonLeft, kCancelTop, kButtonWidth, kButtonHeight);
    // Cancel is taken even while an editor holds a value it would refuse.
    FieldPanelBase::SetCausesValidation(btnCancel, false);
    // The scenario is read at click time because InitDataInterface sets it after construction. Ok
    // does nothing unless it is 1.
    connect(btnOk, &QPushButton::clicked, this, [this] {
        if (m_scenario == 1)
            OkClicked();
    });
    connect(btnCancel, &QPushButton::clicked, this,
            [this] { Finish(clsDataObject::statusCancelled); });
    // Esc is Cancel; the user's edits are asked about first. Enter is Ok.
    EscapeCloser::Install(this);
    DefaultButton::Install(this, btnOk);
}

void DataObjectDialogBase::setDataObject(const std::shared_ptr<clsDataObject>& dataObject) {
    DataObject = dataObject;
}

void DataObjectDialogBase::InitDataInterface(const QString& tableName, int32_t scenario) {
    m_tableName = tableName;
    m_scenario = scenario;
    objFieldPanel->setLabelsLeft(kLabelsLeft);
    objFieldPanel->setLabelsWidth(kLabelsWidth);
    objFieldPanel->setInputFieldsLeft(kInputsLeft);
    objFieldPanel->setInputFieldsWidth(kInputsWidth);
    // The update dialog's list editors take and leave their lists in the
    // shared cache; the add dialog keeps lists of its own.
    if (m_panelOnSharedCache)
        objFieldPanel->setListBuffer(gListBuffer().colGrandList());
    // setDataObject has to be called earlier, since without a data object the panel gets a null
    // collection. Loading is the last step, after positions, list buffer and fields are set.
    objFieldPanel->setInputFieldsCollection(DataObject ? DataObject->Fields() : nullptr);
    objFieldPanel->LoadFieldPanel();
}

void DataObjectDialogBase::Show() {
    // Placed before it is shown, so that the window does not appear elsewhere and then jump.
    CenterOnScreen(this);
    show();
    raise();
    activateWindow();
}

std::shared_ptr<FieldCollection> DataObjectDialogBase::fields() const {
    return objFieldPanel->InputFieldsCollection();
}

void DataObjectDialogBase::Finish(int32_t status) {
    try {
        // Set before the write, so that a close set off by WriteStatus itself does not add a
        // Cancelled status.
        m_statusWritten = true;
        WriteStatus(status);
    } catch (const AppError& e) {
        // The write failed, so the flag is taken back and the dialog stays open; the user can try
        // again, and closing it will still report Cancelled.
        m_statusWritten = false;
        MsgBox(e.Description());
        return;
    }
    close();
}

void DataObjectDialogBase::closeEvent(QCloseEvent* event) {
    // The close box counts as Cancel, so that nobody waits for a dialog that
    // is gone.
    if (!m_statusWritten) {
        // Set first for the same reason as in Finish: a close event arriving during the write must
        // not write a second time.
        m_statusWritten = true;
        WriteStatus(clsDataObject::statusCancelled);
    }
    QWidget::closeEvent(event);
}

void DataObjectDialogBase::ReadFieldsFromRecord(const DataRow& row) {
    // The try block surrounds the whole loop, so an error ends it at that field; the fields before
    // it keep their new values and the rest keep their old ones.
    try {
        for (const auto& f : *fields())
            f->Value = row.value(f->DataField);
    } catch (const AppError& e) {
        MsgBox(e.Description());
    }
}

ado::SqlCondition DataObjectDialogBase::BuildInsertStatement() {
    try {
        // Runs before the loop, so field values the derived class changes in this step still reach
        // the statement.
        PrepareInsert();
        clsSqlBuilder builder;
        for (const auto& f : *fields()) {
            // The database assigns an identity column itself, so it is left out of the insert.
            if (f->Identity)
                continue;
            builder.AddInsertField(f->DataField, f->SqlValidValue(), valueTypeOf(f->FieldType));
        }
        return builder.GenerateInsertExpression(m_tableName);
    } catch (const AppError& e) {
        MsgBox(e.Description());
        // The empty result marks the failure; ExecuteStatement answers it with false and shows no
        // second message.
        return {};
    }
}

bool DataObjectDialogBase::ExecuteStatement(const ado::SqlCondition& statement) {
    if (statement.empty())
        return false;
    try {
        // Created inside the try block, so an AppError raised while the store is set up is shown
        // in the same way as one from the statement.
        DataObjectStore store;
        // Only the insert the dialog builds comes here.
        store.RunStatement(statement, RightsCommand::AddBasisRecord);
        return true;
    } catch (const AppError& e) {
        MsgBox(e.Description());
        return false;
    }
}
