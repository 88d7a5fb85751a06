/*
 * Builds the window in which a fill statement for a field is put together, and hands the result to
 * the form that asked for it. The constructor lays out the boxes, picks that form out of the
 * posted open arguments and then fills the combo of existing lists. A choice in the combo passes
 * the other boxes to ValueListBoxes to be filled. Ok checks the statement, gives it to the
 * receiver together with the key and name columns, and unloads the window; a plain close unloads
 * it without calling the receiver.
 */
#include "frmGetListSelect.h"

#include "IFieldListReceiver.h"
#include "ListSqlProposal.h"
#include "ValueListBoxes.h"

#include "app/foundation/FormHelpers.h"
#include "app/foundation/Module1.h"
#include "app/widgets/ComboCtl.h"
#include "app/widgets/EscapeCloser.h"
#include "platform/ui/Twips.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Captions are 1590 twips wide: from a left of 105 they end at 1695, short of the boxes that begin
// at 1740.
QLabel* label(QWidget* parent, const char* name, const char* text, int left, int top) {
    return ValueListBoxes::Label(parent, name, text, left, top, 1590);
}

QLineEdit* textBox(QWidget* parent, const char* name, int top) {
    auto* t = new QLineEdit(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setGeometry(ui::RectFromTwips(1740, top, 3945, 315));
    return t;
}

} // namespace

// Qt::Window makes this a top-level window although it has an owner; as its Qt parent, the owner
// still deletes it.
frmGetListSelect::frmGetListSelect(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("frmGetListSelect"));
    setWindowTitle(QStringLiteral("Build Sql select expression for the field"));
    setFixedSize(ui::PixelsFromTwips(5820), ui::PixelsFromTwips(4320));

    label(this, "Label3", "Existing lists:", 105, 120);
    cb_existing_lists = new ComboCtl(this);
    cb_existing_lists->setObjectName(QStringLiteral("cb_existing_lists"));
    cb_existing_lists->setGeometry(ui::RectFromTwips(1740, 105, 3975, 315));
    label(this, "lbl_table_name", "Table name:", 105, 435);
    txt_table_name = textBox(this, "txt_table_name", 435);
    label(this, "Label5", "List key field:", 105, 750);
    txt_key_field = textBox(this, "txt_key_field", 735);
    label(this, "Label6", "List descr. field:", 105, 1080);
    txt_name_field = textBox(this, "txt_name_field", 1065);
    label(this, "Label4", "SQL for list fill:", 90, 1800);
    txt_list_sql = new QPlainTextEdit(this);
    txt_list_sql->setObjectName(QStringLiteral("txt_list_sql"));
    txt_list_sql->setGeometry(ui::RectFromTwips(1740, 1785, 3930, 1770));
    ValueListBoxes::Hint(this, "Label1", 90, 2130, 1575, 1410);
    cbOk = new QPushButton(QStringLiteral("Ok"), this);
    cbOk->setObjectName(QStringLiteral("cbOk"));
    cbOk->setGeometry(ui::RectFromTwips(2415, 3750, 1485, 420));

    // Screen readers name each box by its label.
    ValueListBoxes::NameByLabels({
        {cb_existing_lists->Ocb(), "Existing lists:"},
        {txt_table_name, "Table name:"},
        {txt_key_field, "List key field:"},
        {txt_name_field, "List descr. field:"},
        {txt_list_sql, "SQL for list fill:"},
    });

    connect(cb_existing_lists, &ComboCtl::IdChanged, this, &frmGetListSelect::ExistingListChanged);
    connect(cbOk, &QPushButton::clicked, this, &frmGetListSelect::cbOk_Click);

    // The arguments are looked up by object name, so setObjectName has to run before this loop.
    for (const OpenArgItemPtr& item : TakeOpenArgs(objectName()))
        if (item->arg_name == QLatin1String("CallForm")) {
            // Held in a QPointer, so it turns null by itself if the calling form is destroyed
            // while this window is open.
            m_callForm = item->arg.toObject();
            item->delivered = true;
        }
    LoadExistingLists(*cb_existing_lists);
    CenterOnOwner(this);
    EscapeCloser::Install(this);
}

void frmGetListSelect::closeEvent(QCloseEvent* event) {
    event->accept();
    UnloadForm(this);
}

void frmGetListSelect::ExistingListChanged() {
    ValueListBoxes::FillFromChosenList(*cb_existing_lists, txt_list_sql, txt_key_field,
                                       txt_name_field, txt_table_name);
}

void frmGetListSelect::cbOk_Click() {
    // A statement that fails the check leaves the window open with the text as typed.
    if (!CheckListSql(txt_list_sql->toPlainText()))
        return;
    // The cast gives null when no form was set, when it is gone, or when it is not a receiver; the
    // window then closes without passing anything on. The table name is not among the values
    // handed over.
    if (auto* receiver = dynamic_cast<IFieldListReceiver*>(m_callForm.data()))
        receiver->ReceiveFieldListSql(txt_list_sql->toPlainText(), txt_key_field->text(),
                                      txt_name_field->text());
    UnloadForm(this);
}
