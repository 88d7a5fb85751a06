/*
 * Prepares a program database with a few known rows and condenses its contents into a list of
 * strings, so that a test can compare it before and after a command. SetUp adds the rows on top of
 * the base fixture's database, state() reads them back together with the table names, and TearDown
 * removes the windows before the base cleans up. The free functions at the end build a field
 * design and a filled field dialog for tests that work through the designers.
 */
#include "RoadsDbTest.h"

#include "app/basis/frm_BasisAddNewField.h"
#include "app/widgets/ComboCtl.h"

#include "app/cards/clsListBuffer.h"
#include "app/data/ConnectionGlobals.h"
#include "app/data/dbUpdate.h"
#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/Module1.h"
#include "app/foundation/RegistrySettings.h"
#include "app/users/CurrentUser.h"
#include "platform/ado/Recordset.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

void RoadsDbTest::SetUp() {
    ProgramDatabaseTest::SetUp();
    // The return leaves only this function. A derived SetUp has to check for a skip or failure
    // itself before it uses the database.
    if (!ready())
        return;
    // The program's global must match the engine under test: 2 for the server, 1 for the file.
    gDbKind = isServer() ? 2 : 1;
    db().execAll({
        QStringLiteral("CREATE TABLE t_victim (id int NOT NULL, name nvarchar(10) NULL, "
                       "CONSTRAINT pk_t_victim_id PRIMARY KEY (id))"),
        QStringLiteral("INSERT INTO t_victim (id, name) VALUES (1, 'one')"),
        QStringLiteral("INSERT INTO t_victim (id, name) VALUES (2, 'two')"),
        QStringLiteral("INSERT INTO t_victim (id, name) VALUES (3, 'three')"),
        QStringLiteral("CREATE TABLE t_ident (id int NOT NULL IDENTITY(1,1), name nvarchar(10) "
                       "NULL, CONSTRAINT pk_t_ident_id PRIMARY KEY (id))"),
        QStringLiteral("INSERT INTO t_ident (name) VALUES ('a')"),
        QStringLiteral("INSERT INTO t_ident (name) VALUES ('b')"),
        QStringLiteral("INSERT INTO t_profession (prof_id, prof_name, license, salary) VALUES "
                       "(1, 'Baker', 1, 100)"),
        QStringLiteral("INSERT INTO t_profession (prof_id, prof_name, license, salary) VALUES "
                       "(2, 'Clerk', 0, Null)"),
        QStringLiteral("INSERT INTO T_AUTHORS (auId, auName) VALUES (1, 'Ann')"),
        QStringLiteral("INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NAME, PATH) VALUES (1, 1, "
                       "'one', '/tmp/one')"),
    });
    // Drops messages from the preparation, so a test sees only the boxes it causes itself.
    boxes().clear();
}

// Windows go first, while the database is still there for them. F_ACTIVEX is unloaded separately
// because closeWindows passes over it.
void RoadsDbTest::TearDown() {
    closeWindows();
    F_ACTIVEX::Unload();
    ProgramDatabaseTest::TearDown();
}

QStringList RoadsDbTest::state() {
    // One connection for all: a server connection costs.
    const ado::Connection cn = db().connect();
    // Turns a result into one string, fields parted by | and rows by ;, so t_victim starts as
    // 1|one;2|two;3|three. The queries below sort their rows, as an unsorted result could differ
    // between two equal states.
    const auto read = [&cn](const QString& sql) {
        ado::Recordset rs;
        rs.Open(sql, cn, ado::adOpenForwardOnly, ado::adLockReadOnly);
        QStringList lines;
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList fields;
            for (int i = 0; i < rs.FieldCount(); ++i)
                fields << rs.Fields(i).Value().toString();
            lines << fields.join(u'|');
        }
        return lines.join(u';');
    };
    QStringList out;
    // Just the columns named here count as state: a changed prof_name shows, a changed salary does
    // not.
    for (const char* sql : {
             "SELECT id, name FROM t_victim ORDER BY id",
             "SELECT id, name FROM t_ident ORDER BY id",
             "SELECT prof_id, prof_name FROM t_profession ORDER BY prof_id",
             "SELECT auId, auName FROM T_AUTHORS ORDER BY auId",
             "SELECT [TABLE], [FIELD], ControlType, sql_select FROM t_field_defs ORDER BY "
             "[TABLE], [FIELD]",
             "SELECT [TABLE], table_description FROM t_table_defs ORDER BY [TABLE]",
         })
        out << read(QString::fromLatin1(sql));
    QStringList tables;
    for (ado::Recordset rs = cn.OpenSchema(ado::adSchemaTables); !rs.Eof(); rs.MoveNext())
        tables << rs[QStringLiteral("TABLE_NAME")].Value().toString();
    // Sorted so that the order in which the schema lists the tables makes no difference.
    tables.sort(Qt::CaseInsensitive);
    ado::Recordset links;
    // Read for its column names, not its rows: a column added to T_LINKS or dropped from it
    // changes the state.
    links.Open(QStringLiteral("SELECT * FROM T_LINKS"), cn, ado::adOpenForwardOnly,
               ado::adLockReadOnly);
    out << tables.join(u',') << links.fieldNames().join(u',');
    // The server's identity keeps its place in a sequence a statement can move.
    if (isServer())
        out << read(QStringLiteral("SELECT last_value, is_called FROM t_ident_id_seq"));
    return out;
}

// Deletes every top-level window without a parent except F_ACTIVEX; a window with a parent is left
// to that parent. Pointers a test holds to these windows are invalid afterwards.
void RoadsDbTest::closeWindows() {
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows)
        if (!w->parent() && w->objectName() != QLatin1String("F_ACTIVEX"))
            w->deleteLater();
    // deleteLater only posts an event. Sending the posted deletions here destroys the windows
    // before the function returns, without waiting for an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Label and name are the same and the control type is 1; the rest comes from the caller. For
// example, design("colorName", 1, 30, 2) is a field of type 1 with at most 30 characters in list
// role 2.
std::shared_ptr<clsFieldDesign> design(const QString& name, int type, int16_t length, int role) {
    auto d = std::make_shared<clsFieldDesign>();
    d->FieldName = name;
    d->FieldType = type;
    d->MaxLength = length;
    d->ListRole = role;
    d->CtlType = 1;
    d->LabelText = name;
    return d;
}

// Returns the dialog filled in but not confirmed, so the caller can set further fields before
// clicking Ok. The caller also deletes it, and the designer must live at least as long as the
// dialog.
frm_BasisAddNewField* fieldDialogWith(DesignerDouble& designer, const QString& name,
                                      const QString& sql) {
    const auto post = [](const char* arg, const Variant& value) {
        QueueOpenArg(std::make_shared<clsOpenArgItem>(clsOpenArgItem{
            QStringLiteral("frm_BasisAddNewField"), QString::fromLatin1(arg), value, false}));
    };
    // All three arguments have to be in the queue before the constructor below runs.
    post("BaseListForm", Variant(static_cast<QObject*>(&designer)));
    post("FieldRole", Variant(QStringLiteral("info")));
    post("DataFormMode", Variant(QStringLiteral("addnew")));
    auto* dialog = new frm_BasisAddNewField(&designer);
    dialog->txt_field_name->setText(name);
    dialog->cb_field_type->setId(Variant(int32_t(2)));
    dialog->txt_list_sql->setPlainText(sql);
    return dialog;
}
