#include "LinkSearchSql.h"

namespace {

const QString kFrom =
    QStringLiteral("FROM (T_FOLDERS RIGHT JOIN T_LINKS ON T_FOLDERS.FOLDER_ID = T_LINKS.FOLDER_ID) "
                   "LEFT JOIN T_LINK_INDEX ON T_LINKS.LINK_ID = T_LINK_INDEX.LINK_ID");

} // namespace

QString GetLinkSearchSql() {
    return QStringLiteral("SELECT T_LINKS.LINK_ID, T_LINKS.FOLDER_ID, T_FOLDERS.FOLDER_NAME, "
                          "T_LINKS.NAME, T_LINKS.PATH, T_LINKS.DATE_OPEN, T_LINK_INDEX.KEY_ID, "
                          "T_LINKS.USERNAME, T_LINKS.MACHINE, T_LINKS.SHARED ") +
           kFrom;
}

QString GetLinkSearchSqlWithNote() {
    return QStringLiteral("SELECT T_LINKS.LINK_ID, T_LINKS.FOLDER_ID, T_FOLDERS.FOLDER_NAME, "
                          "T_LINKS.NAME, T_LINKS.PATH, T_LINKS.DATE_OPEN, T_LINK_INDEX.KEY_ID, "
                          "T_LINKS.NOTE, T_LINKS.USERNAME, T_LINKS.MACHINE, T_LINKS.SHARED ") +
           kFrom;
}
