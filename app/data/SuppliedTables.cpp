/*
 * Builds the CREATE TABLE statements of a new installation, for the file engine or for a server,
 * and reads the table names back out of those same statements. The texts are constants in which
 * only the link key varies by engine. The file engine keeps the log in a database of its own,
 * while a server has it among the main tables.
 */
#include "SuppliedTables.h"

#include <QRegularExpression>

namespace {

// Columns that differ by engine are marked: %LINKKEY% is the link key.
const char* const kMainTables[] = {
    "CREATE TABLE T_FOLDERS (FOLDER_ID INT NOT NULL PRIMARY KEY, FATHER_ID INT NULL, "
    "FOLDER_NAME VARCHAR(255) NULL, DATE_OPEN DATETIME NULL, Description VARCHAR(255) NULL, "
    "SCAN_STORE VARCHAR(1024) NULL)",

    "CREATE TABLE T_LINKS (LINK_ID %LINKKEY%, FOLDER_ID INT NULL, [NO] INT NULL, "
    "NAME VARCHAR(255) NULL, PATH VARCHAR(2000) NULL, DATE_OPEN DATETIME NULL, "
    "[USER] VARCHAR(25) NULL, MACHINE VARCHAR(25) NULL, NOTE VARCHAR(4000) NULL, "
    "KIND TINYINT NULL DEFAULT 0, SHARED BIT NULL, HeadPage INT NULL, SysUser VARCHAR(25) NULL, "
    "AuthorId INT NULL, AuthorName VARCHAR(25) NULL, doc_author VARCHAR(20) NULL)",

    "CREATE TABLE T_LINK_INDEX (LINK_ID INT NOT NULL, KEY_ID INT NOT NULL)",

    "CREATE TABLE T_KEYS (KEY_ID INT NOT NULL PRIMARY KEY, KEY_NAME VARCHAR(50) NULL)",

    "CREATE TABLE T_LANGDEF ([LANGUAGE] INT NOT NULL, Id INT NOT NULL, TOPIC VARCHAR(255) NULL)",

    "CREATE TABLE t_views (view_name VARCHAR(50) NOT NULL PRIMARY KEY, view_sql VARCHAR(4000) "
    "NULL, "
    "key_field VARCHAR(50) NULL, view_descr_30 VARCHAR(30) NULL, view_group INT NULL, "
    "view_no INT NULL)",

    "CREATE TABLE t_view_defs (view_name VARCHAR(50) NOT NULL, view_field VARCHAR(50) NOT NULL, "
    "LabelTxt20 VARCHAR(20) NULL, ShowInList BIT NULL, ColumnNo INT NULL, "
    "ColumnCaption VARCHAR(50) NULL, ColumnWidth INT NULL, field_role INT NULL, ORDNO INT NULL)",

    "CREATE TABLE t_view_params (view_name VARCHAR(50) NOT NULL, param_name VARCHAR(50) NOT NULL, "
    "ctl_type INT NULL, field_type INT NULL, LabelTxt20 VARCHAR(20) NULL, max_length INT NULL, "
    "sql_select VARCHAR(4000) NULL, key_field VARCHAR(50) NULL, val_field VARCHAR(50) NULL, "
    "ctl_left INT NULL, ctl_top INT NULL, ctl_width INT NULL, ctl_height INT NULL, "
    "lbl_left INT NULL, lbl_top INT NULL, lbl_width INT NULL, lbl_height INT NULL)",
};

// The opening log before the upgrade: no MACHINE yet, the user column "USER".
const char* const kLogTable =
    "CREATE TABLE T_LOG (LOG_ID INT NOT NULL PRIMARY KEY, LINK_ID INT NULL, NAME VARCHAR(255) "
    "NULL, "
    "DATE_ID DATETIME NULL, [USER] VARCHAR(25) NULL, PATH VARCHAR(2000) NULL, "
    "NOTE VARCHAR(4000) NULL)";

// CHECK is a reserved word in SQL, hence the brackets. The table serves as a mark by existing; no
// row is put in it here.
const char* const kCheckTable = "CREATE TABLE [CHECK] (CHECK_ID INT NULL)";

} // namespace

QStringList SuppliedTableStatements(SuppliedDatabase database, bool server) {
    QStringList out;
    // The log database gets its own CHECK, so the same test recognises it. The server flag changes
    // nothing in this branch.
    if (database == SuppliedDatabase::Log) {
        out << QString::fromLatin1(kLogTable) << CheckTableStatement();
        return out;
    }
    // The file engine's keys count up in the program; the server fills them.
    const QString linkKey = server ? QStringLiteral("INT IDENTITY(1,1) NOT NULL PRIMARY KEY")
                                   : QStringLiteral("INT NOT NULL PRIMARY KEY");
    // Only T_LINKS holds the marker; the other texts pass through unchanged. For the file engine
    // its first column becomes "LINK_ID INT NOT NULL PRIMARY KEY".
    for (const char* text : kMainTables)
        out << QString::fromLatin1(text).replace(QLatin1String("%LINKKEY%"), linkKey);
    if (server)
        out << QString::fromLatin1(kLogTable);
    // When the statements run in order, CHECK appears only after every other table was made, so a
    // creation that stopped halfway does not carry the mark. Main gives 9 statements for the file
    // and 10 for a server.
    out << CheckTableStatement();
    return out;
}

QString CheckTableStatement() {
    return QString::fromLatin1(kCheckTable);
}

QStringList SuppliedTableNames(SuppliedDatabase database, bool server) {
    // The brackets are matched outside the group, so "CREATE TABLE [CHECK] (" gives CHECK.
    static const QRegularExpression name(QStringLiteral("^CREATE TABLE \\[?(\\w+)\\]?"));
    QStringList out;
    // Names are taken from the statements themselves, in their order, so a table added above needs
    // no second list.
    for (const QString& statement : SuppliedTableStatements(database, server))
        out << name.match(statement).captured(1);
    return out;
}
