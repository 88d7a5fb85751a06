#include "LinkSearchSql.h"

namespace {

// The links with their folder, read from folders (a table or a subquery
// named T_FOLDERS), and one row per topic.
QString from(const QString& folders) {
    return QStringLiteral("FROM (") + folders +
           QStringLiteral(" RIGHT JOIN T_LINKS ON T_FOLDERS.FOLDER_ID = T_LINKS.FOLDER_ID) "
                          "LEFT JOIN T_LINK_INDEX ON T_LINKS.LINK_ID = T_LINK_INDEX.LINK_ID");
}

QString columns(bool withNote) {
    return QStringLiteral("SELECT T_LINKS.LINK_ID, T_LINKS.FOLDER_ID, T_FOLDERS.FOLDER_NAME, "
                          "T_LINKS.NAME, T_LINKS.PATH, T_LINKS.DATE_OPEN, T_LINK_INDEX.KEY_ID, ") +
           (withNote ? QStringLiteral("T_LINKS.NOTE, ") : QString()) +
           QStringLiteral("T_LINKS.USERNAME, T_LINKS.MACHINE, T_LINKS.SHARED ");
}

} // namespace

QString GetLinkSearchSql() {
    return columns(false) + from(QStringLiteral("T_FOLDERS"));
}

QString GetLinkSearchSqlWithNote() {
    return columns(true) + from(QStringLiteral("T_FOLDERS"));
}

QString GetLinkSearchSqlNarrowed(bool withNote) {
    // In a subquery the server reads whole, once: it cannot look them up
    // row by row.
    return columns(withNote) +
           from(QStringLiteral("(SELECT FOLDER_ID, FOLDER_NAME FROM T_FOLDERS OFFSET 0) AS "
                               "T_FOLDERS"));
}

QString GetLinkSearchSqlOver(const QString& keys, bool withNote) {
    return columns(withNote) + QStringLiteral("FROM (") + keys +
           QStringLiteral(") AS T_FOUND JOIN T_LINKS ON T_LINKS.LINK_ID = T_FOUND.FOUND_ID "
                          "LEFT JOIN T_FOLDERS ON T_FOLDERS.FOLDER_ID = T_LINKS.FOLDER_ID "
                          "LEFT JOIN T_LINK_INDEX ON T_LINKS.LINK_ID = T_LINK_INDEX.LINK_ID");
}

QString FirstRowsOf(const QString& search, int rows) {
    const QString select = QStringLiteral("SELECT ");
    Q_ASSERT(search.startsWith(select));
    return select + QStringLiteral("TOP %1 ").arg(rows) + search.mid(select.size());
}
