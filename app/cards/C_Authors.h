#pragma once

#include "platform/core/Variant.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace ado {
class Recordset;
}

// The authors of T_AUTHORS that links name through AuthorId and AuthorName:
// adding (under a name or a free default name), renaming, deleting, and
// whether links still use an author. Each operation opens its own
// connection; only Add traps database errors, the others raise them.
class C_Authors {
public:
    // The longest name auName holds.
    static constexpr int kNameLength = 25;

    // auId of the current author: the new row's after Add, the given one
    // after Del.
    Variant currAuId;
    // Name of the current author, set by Add and read by Save.
    Variant currAuName;

    // One author as the authors' list shows it.
    struct Row {
        int32_t auId = 0;
        QString auName;
    };

    // Every author by name (then by id); none when the database cannot be
    // reached (the connection has said why).
    std::vector<Row> List();
    // Adds a row named `name`, or the first free default name when it is
    // blank; false after any error (no box).
    bool Add(const Variant& name);
    // "new autor" for an empty recordset; otherwise "new autor (n)" with the
    // smallest n from 1 that no row's column holds. At most 25 characters.
    QString Get_NewName(ado::Recordset& rs, const QString& column);
    // Renames currAuId to currAuName; true also when no row has the id.
    bool Save();
    // Deletes the author, asking first when links use it; true also when
    // no row has the id. The links keep their author columns.
    bool Del(const Variant& id);
    bool UsedInLinks(int32_t id);
};
