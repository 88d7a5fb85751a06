#include "BasisDbTest.h"

#include "app/cards/clsListBuffer.h"
#include "app/data/ConnectionGlobals.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/RegistrySettings.h"

namespace {

Variant orNull(int n) {
    return n == 0 ? Variant::null() : Variant(int32_t(n));
}

} // namespace

void BasisDbTest::SetUp() {
    ProgramDatabaseTest::SetUp();
    if (!ready())
        return;
    db().execAll({
        QStringLiteral("CREATE TABLE t_typed (code nvarchar(10) NOT NULL, name nvarchar(10) NOT "
                       "NULL, qty int NULL, CONSTRAINT pk_t_typed_code PRIMARY KEY (code))"),
        QStringLiteral("CREATE TABLE t_ident (id int NOT NULL IDENTITY(1,1), name nvarchar(10) NOT "
                       "NULL, qty int NULL, CONSTRAINT pk_t_ident_id PRIMARY KEY (id))"),
        QStringLiteral("INSERT INTO t_typed (code, name, qty) VALUES ('A1', 'Apple', 3)"),
        QStringLiteral("INSERT INTO t_typed (code, name, qty) VALUES ('O''Neil', 'Irish', 1)"),
        QStringLiteral("INSERT INTO t_ident (name, qty) VALUES ('First', 10)"),
        QStringLiteral("INSERT INTO t_ident (name, qty) VALUES ('Second', 20)"),
        QStringLiteral("INSERT INTO t_profession (prof_id, prof_name, license, salary) VALUES (1, "
                       "'Baker', 1, 100)"),
        QStringLiteral("INSERT INTO t_profession (prof_id, prof_name, license, salary) VALUES (2, "
                       "'Clerk', 0, Null)"),
    });
    addTableRow(QStringLiteral("t_typed"), QStringLiteral("code"), QStringLiteral("name"), 0);
    addFieldRow(QStringLiteral("t_typed"), QStringLiteral("code"), 1, 1, 1, 1, 0, 0, 10);
    addFieldRow(QStringLiteral("t_typed"), QStringLiteral("name"), 2, 1, 1, 1, 1, 1, 10);
    addFieldRow(QStringLiteral("t_typed"), QStringLiteral("qty"), 3, 1, 2, 0, 1, 2);
    addTableRow(QStringLiteral("t_ident"), QStringLiteral("id"), QStringLiteral("name"), 1);
    addFieldRow(QStringLiteral("t_ident"), QStringLiteral("id"), 1, 1, 2, 1, 0, 0);
    addFieldRow(QStringLiteral("t_ident"), QStringLiteral("name"), 2, 1, 1, 1, 1, 1, 10);
    addFieldRow(QStringLiteral("t_ident"), QStringLiteral("qty"), 3, 1, 2, 0, 1, 2);
    boxes().clear();
}

void BasisDbTest::addFieldRow(const QString& table, const QString& field, int ordNo, int ctlType,
                              int fieldType, const Variant& required, const Variant& showInList,
                              int columnNo, int length) {
    exec(QStringLiteral("INSERT INTO t_field_defs ([TABLE], [FIELD], [LENGTH], ORDNO, ControlType, "
                        "fieldType, Required, Enabled, LabelTxt20, ShowInList, ColumnNo, "
                        "ColumnCaption, ColumnWidth) VALUES (?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, "
                        "2000)"),
         {Variant(table), Variant(field), orNull(length), Variant(int32_t(ordNo)),
          Variant(int32_t(ctlType)), Variant(int32_t(fieldType)), required, Variant(field),
          showInList, orNull(columnNo), Variant(field)});
}

void BasisDbTest::addTableRow(const QString& table, const QString& key, const QString& name,
                              int incrementation) {
    exec(QStringLiteral("INSERT INTO t_table_defs ([TABLE], PrimaryKeyField, DescriptionField, "
                        "table_description, Incrementation, managed, allow_edit, allow_design, "
                        "allow_delete) VALUES (?, ?, ?, ?, ?, 1, 1, 1, 1)"),
         {Variant(table), Variant(key), Variant(name), Variant(table),
          Variant(int32_t(incrementation))});
}
