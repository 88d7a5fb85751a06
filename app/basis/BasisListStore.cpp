/*
 * Creates, extends, changes and deletes lists by running the table change and the matching
 * t_table_defs and t_field_defs statements over one connection, which the constructor opens and
 * the methods share. The writing methods take the same path: open a transaction, run the
 * statements, commit as the last step. An early return or an exception therefore leaves with
 * nothing committed. A false from CreateList or AddField means that clsDbWorks did not make the
 * table or column, while the booleans of the other writers tell what was affected.
 */
#include "BasisListStore.h"

#include "BasisMetadata.h"

#include "app/data/ConnectionErrors.h"
#include "app/data/ConnectionGlobals.h"
#include "app/data/clsFieldDesign.h"
#include "app/foundation/ValueConversions.h"
#include "platform/ado/AdoConstants.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/Transaction.h"

#include <QStringList>

namespace {

// One t_field_defs row, its values bound in the order of the columns.
void insertFieldRow(clsConnect& cn, const ado::Params& values) {
    // Values meet the 18 columns by position alone. A change to the column order has to be
    // repeated in AddField and in the rows handed to CreateList.
    cn.Execute(QStringLiteral("INSERT INTO t_field_defs ([TABLE], [FIELD], [LENGTH], ORDNO, "
                              "ControlType, fieldType, Required, Enabled, LabelTxt20, "
                              "LabelTxt20Rtl, ShowInList, ColumnNo, ColumnCaption, ColumnWidth, "
                              "sql_select, sql_order, ValueField, DescrField) VALUES (?, ?, ?, ?, "
                              "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               values);
}

} // namespace

BasisListStore::BasisListStore() {
    ConnectActive(m_works.objConnect);
}

bool BasisListStore::TableExists(const QString& table) {
    return m_works.TableExist(Variant(table));
}

std::vector<ManagedListRow> BasisListStore::ManagedLists() {
    clsConnect& cn = m_works.objConnect;
    cn.sql = BasisMetadata::Sql::ManagedTables();
    ado::Recordset rs = cn.OpenRecordset(ado::adOpenForwardOnly);
    RequireOpen(rs);
    std::vector<ManagedListRow> lists;
    for (; !rs.Eof(); rs.MoveNext()) {
        ManagedListRow row;
        // Null texts become empty strings here, while the role and the allow flags stay Variants,
        // so the caller can still tell a Null from a value.
        row.table = NzString(rs["TABLE"].Value());
        row.primaryKey = NzString(rs["PrimaryKeyField"].Value());
        row.description = NzString(rs["table_description"].Value());
        row.tableRole = rs["table_role"].Value();
        row.allowEdit = rs["allow_edit"].Value();
        row.allowDesign = rs["allow_design"].Value();
        row.allowDelete = rs["allow_delete"].Value();
        lists.push_back(std::move(row));
    }
    rs.Close();
    return lists;
}

bool BasisListStore::CreateList(const QString& table, const QString& listName,
                                const std::vector<clsFieldDesign>& columns,
                                const QString& nameField, int32_t incrementation,
                                const std::vector<ado::Params>& fieldRows) {
    // The first column becomes the primary key. The vector must not be empty, as front() is called
    // without a check.
    const QString keyField = columns.front().FieldName;
    ado::Transaction tx(m_works.objConnect.Conn);
    // Only incIdentity passes 1. Both incNone and incAutonext pass 0, and the difference between
    // them is kept in the Incrementation value written below.
    if (!m_works
             .CreateTable(table, columns, keyField,
                          incrementation == BasisMetadata::incIdentity ? 1 : 0)
             .toBool())
        return false;
    // A new list is stored as managed, so ManagedLists returns it from then on, and with editing,
    // design changes and deletion all allowed.
    m_works.objConnect.Execute(
        QStringLiteral("INSERT INTO t_table_defs ([TABLE], table_description, "
                       "PrimaryKeyField, DescriptionField, Incrementation, managed, "
                       "allow_edit, allow_design, allow_delete) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {Variant(table), Variant(listName), Variant(keyField), Variant(nameField),
         Variant(incrementation), Variant(int16_t(1)), Variant(true), Variant(true),
         Variant(true)});
    for (const ado::Params& row : fieldRows)
        insertFieldRow(m_works.objConnect, row);
    tx.Commit();
    return true;
}

bool BasisListStore::AddField(const QString& table, const clsFieldDesign& d) {
    // The column and its row go together, so a retry does only what is left.
    ado::Transaction tx(m_works.objConnect.Conn);
    if (!m_works.CreateField(Variant(table), Variant(d.FieldName), Variant(d.fieldTypeName()),
                             Variant(int32_t(d.MaxLength)), Variant(int32_t(d.DecmScale)),
                             Variant(d.Default)))
        return false;
    // A MaxLength of 0 is stored as Null, while 50 is stored as 50. The label text is bound twice,
    // once as the label and once as the column caption, and sql_order starts as Null.
    insertFieldRow(m_works.objConnect,
                   {Variant(table), Variant(d.FieldName),
                    d.MaxLength == 0 ? Variant::null() : Variant(int32_t(d.MaxLength)),
                    Variant(int32_t(d.PanelOrderNo)), Variant(d.CtlType), Variant(d.FieldType),
                    Variant(d.Required), Variant(d.Enabled), Variant(d.LabelText),
                    Variant(d.LabelTextRtl), Variant(d.ShowInList), Variant(d.ColumnNo),
                    Variant(d.LabelText), Variant(int32_t(2000)), Variant(d.sqlselect),
                    Variant::null(), Variant(d.ValueField), Variant(d.DescrField)});
    tx.Commit();
    return true;
}

bool BasisListStore::StoreDesignChanges(const QString& table,
                                        const std::vector<std::shared_ptr<clsFieldDesign>>& designs,
                                        const QString& listName) {
    ado::Transaction tx(m_works.objConnect.Conn);
    for (const auto& design : designs) {
        const clsFieldDesign& d = *design;
        if (!d.DesignChanged)
            continue;
        // The assignments and their values grow side by side, so each placeholder meets its own
        // value. A changed label and ValueField give "LabelTxt20=?, ValueField=?" with two values,
        // to which the table and field names are added for the WHERE clause.
        QStringList sets;
        ado::Params values;
        // A control type of -1 means unchanged. For the texts below an empty string means the
        // same, so an empty text is not written.
        if (d.Changed_CtlType != -1) {
            sets << QStringLiteral("ControlType=?");
            values.emplace_back(d.Changed_CtlType);
        }
        const struct {
            const char* column;
            const QString& value;
        } texts[] = {
            {"LabelTxt20", d.Changed_LabelText},  {"LabelTxt20Rtl", d.Changed_LabelTextRtl},
            {"sql_select", d.Changed_sqlselect},  {"ValueField", d.Changed_ValueField},
            {"DescrField", d.Changed_DescrField},
        };
        for (const auto& t : texts)
            if (!t.value.isEmpty()) {
                sets << QString::fromLatin1(t.column) + QStringLiteral("=?");
                values.emplace_back(t.value);
            }
        // A design can be flagged as changed without any of these parts being set; an UPDATE with
        // no assignments would not be valid SQL.
        if (sets.isEmpty())
            continue;
        values.emplace_back(table);
        values.emplace_back(d.FieldName);
        m_works.objConnect.Execute(QStringLiteral("UPDATE t_field_defs SET ") +
                                       sets.join(QStringLiteral(", ")) +
                                       QStringLiteral(" WHERE [TABLE]=? AND [FIELD]=?"),
                                   values);
    }
    // Stays 0 when no new list name is given, so the method then returns false although the design
    // changes were committed.
    long renamedRows = 0;
    if (!listName.isEmpty())
        renamedRows = m_works.objConnect.Conn.Execute(
            QStringLiteral("UPDATE t_table_defs SET table_description=? WHERE [TABLE]=?"),
            {Variant(listName), Variant(table)});
    tx.Commit();
    return renamedRows > 0;
}

bool BasisListStore::DeleteList(const QString& table,
                                const std::vector<ado::SqlCondition>& statements) {
    // Asked once, before the transaction starts; the answer decides both whether the last
    // statement runs and what is returned.
    const bool dropTable = TableExists(table);
    ado::Transaction tx(m_works.objConnect.Conn);
    for (size_t i = 0; i < statements.size(); ++i) {
        // The drop is recognised by position alone, so it must be the last statement, as
        // DeleteListStatements builds it. With three statements it is the one at i = 2; if the
        // table is missing, the first two still run and clear the metadata rows.
        const bool isDrop = i + 1 == statements.size();
        if (isDrop && !dropTable)
            continue;
        m_works.objConnect.Execute(statements[i].text, statements[i].params);
    }
    tx.Commit();
    return dropTable;
}
