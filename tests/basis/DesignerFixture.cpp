/*
 * Sets up and clears away what the tests of the field dialog and the list picker need. SetUp adds
 * one link row and a parentless DesignerDouble, openFieldDialog queues the open arguments and then
 * constructs the dialog, and fillAndOk works its boxes. Actions for a modal form are queued with
 * later before the call that blocks. TearDown deletes the forms while the test database is still
 * there.
 */
#include "DesignerFixture.h"

#include "app/basis/frm_BasisAddNewField.h"
#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/Module1.h"
#include "app/widgets/ComboCtl.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

std::shared_ptr<clsFieldDesign> fieldDesign(const char* name, int type, int16_t length, int role,
                                            const char* label) {
    auto d = std::make_shared<clsFieldDesign>();
    d->FieldName = QString::fromLatin1(name);
    d->FieldType = type;
    d->MaxLength = length;
    d->ListRole = role;
    d->CtlType = 1;
    d->LabelText = QString::fromLatin1(label);
    return d;
}

void DesignerTest::SetUp() {
    BasisDbTest::SetUp();
    if (!ready())
        return;
    // With one row here, a DELETE FROM T_LINKS that got through would change the count in
    // intactTables from 1 to 0.
    exec(QStringLiteral("INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NAME, PATH) VALUES (1, 1, 'one', "
                        "'/tmp/one')"));
    designer = new DesignerDouble;
}

void DesignerTest::TearDown() {
    const auto windows = QApplication::topLevelWidgets();
    // deleteLater only posts the deletion, so no widget dies while the loop runs. F_ACTIVEX is
    // left out because Unload takes it down below.
    for (QWidget* w : windows)
        if (!w->parent() && w->objectName() != QLatin1String("F_ACTIVEX"))
            w->deleteLater();
    // The forms must go before BasisDbTest::TearDown runs. The double has no parent and goes with
    // them, so its pointer is cleared next.
    flushDeletes();
    designer = nullptr;
    F_ACTIVEX::Unload();
    BasisDbTest::TearDown();
}

void DesignerTest::later(std::function<void()> action) {
    // A zero timer fires when an event loop next runs; for a blocked caller that is the modal
    // form's own loop.
    QTimer::singleShot(0, qApp, std::move(action));
}

void DesignerTest::flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The arguments are queued before the constructor runs because the dialog takes them as it opens.
// An empty mode, an empty role or a null design queues nothing.
frm_BasisAddNewField* DesignerTest::openFieldDialog(const QString& mode, const QString& role,
                                                    const std::shared_ptr<clsFieldDesign>& design) {
    const auto post = [](const char* arg, const Variant& value) {
        QueueOpenArg(std::make_shared<clsOpenArgItem>(clsOpenArgItem{
            QStringLiteral("frm_BasisAddNewField"), QString::fromLatin1(arg), value, false}));
    };
    post("BaseListForm", Variant(static_cast<QObject*>(designer)));
    if (!role.isEmpty())
        post("FieldRole", Variant(role));
    if (design)
        post("FldX", Variant(new FieldDesignRef(design, designer)));
    if (!mode.isEmpty())
        post("DataFormMode", Variant(mode));
    return new frm_BasisAddNewField(designer);
}

void DesignerTest::fillAndOk(frm_BasisAddNewField& dialog, const QString& name, int type,
                             const QString& length, const QString& sql) {
    // The length is written after the type, so a length that the choice of type might put in the
    // box does not survive.
    dialog.txt_field_name->setText(name);
    dialog.cb_field_type->setId(Variant(int32_t(type)));
    dialog.txt_field_len->setText(length);
    dialog.txt_list_sql->setPlainText(sql);
    dialog.cmdOk->click();
}

// Meant to be compared before and after: two row counts, then each table name containing t_x, so a
// table made by SELECT INTO t_x shows up as an extra entry.
QStringList DesignerTest::intactTables() {
    return rows(QStringLiteral("SELECT COUNT(*) FROM t_profession")) +
           rows(QStringLiteral("SELECT COUNT(*) FROM T_LINKS")) +
           db().tables().filter(QStringLiteral("t_x"), Qt::CaseInsensitive);
}

void DesignerTest::refuseFieldRow(const QString& field) {
    if (db().isServer()) {
        exec(QStringLiteral("CREATE FUNCTION refuse_row() RETURNS trigger LANGUAGE plpgsql AS "
                            "'BEGIN IF NEW.field = ''%1'' THEN RAISE EXCEPTION ''refused''; END "
                            "IF; RETURN NEW; END'")
                 .arg(field));
        exec(QStringLiteral("CREATE TRIGGER refuse_row BEFORE INSERT ON t_field_defs FOR EACH ROW "
                            "EXECUTE FUNCTION refuse_row()"));
        return;
    }
    db().execOnFile(QStringLiteral("CREATE TRIGGER refuse_row BEFORE INSERT ON t_field_defs WHEN "
                                   "NEW.FIELD = '%1' BEGIN SELECT RAISE(ABORT, 'refused'); END;")
                        .arg(field));
}

void DesignerTest::allowFieldRows() {
    if (db().isServer()) {
        exec(QStringLiteral("DROP TRIGGER refuse_row ON t_field_defs"));
        return;
    }
    db().execOnFile(QStringLiteral("DROP TRIGGER refuse_row"));
}

// Fields are cut at the bar and rewritten one by one, so 3|True|-1 becomes 3|1|1. A number -1 or a
// text true is rewritten as well.
QStringList DesignerTest::plainRows(const QString& sql, const ado::Params& params) {
    QStringList out;
    for (const QString& row : rows(sql, params)) {
        QStringList fields = row.split(QLatin1Char('|'));
        for (QString& f : fields) {
            if (f == QLatin1String("true") || f == QLatin1String("True") ||
                f == QLatin1String("-1"))
                f = QStringLiteral("1");
            else if (f == QLatin1String("false") || f == QLatin1String("False"))
                f = QStringLiteral("0");
        }
        out << fields.join(QLatin1Char('|'));
    }
    return out;
}

void DesignerTest::answerFieldDialog(std::function<void(frm_BasisAddNewField&)> action) {
    later([action = std::move(action)] {
        auto* dialog = loaded<frm_BasisAddNewField>("frm_BasisAddNewField");
        if (!dialog) {
            ADD_FAILURE() << "no field dialog";
            return;
        }
        action(*dialog);
        if (!IsUnloaded(dialog)) {
            ADD_FAILURE() << "the field dialog stayed open";
            // Without the close, a caller blocked in the dialog's loop would not return.
            dialog->close();
        }
    });
}
