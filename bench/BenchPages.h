#pragma once

#include "platform/ado/Connection.h"

#include <QString>

#include <cstdint>

// Scanned documents: every 100th of the links 1..links gets a page, stored in
// the same folder after the last link. Pages are few beside the links, as
// in a user's folders; they are not rows of the folder's list.
inline void AddBenchPages(ado::Connection& cn, int links, int32_t folder) {
    cn.Execute(QStringLiteral("INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NAME, PATH, HeadPage) "
                              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                              "WHERE i < ?) SELECT ? + i, ?, 'Page of ' || (i * 100), "
                              "'/srv/scans/page ' || i || '.tif', i * 100 FROM n"),
               {Variant(int32_t(links / 100)), Variant(int32_t(links + 1000)), Variant(folder)});
}
