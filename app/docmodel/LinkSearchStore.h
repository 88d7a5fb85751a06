#pragma once

#include "app/data/ReadAhead.h"
#include "platform/ado/SqlCondition.h"
#include "platform/core/Variant.h"

#include <QByteArrayView>

#include <functional>

// One row of a link search: a link with its folder's name, once per topic
// that meets the criteria; its texts in UTF-8, valid only during the call
// that hands it on.
struct LinkSearchCells {
    Variant linkId;
    Variant dateOpen;
    QByteArrayView folderName;
    QByteArrayView name;
    QByteArrayView path;
    QByteArrayView userName;
    QByteArrayView machine;
};

// A text the search looks for in the links' names, notes or both, as typed
// and as the LIKE pattern the condition compares with.
struct LinkTextSearch {
    QString typed;
    QString pattern; // with '\\' as its escape character
    bool names = false;
    bool notes = false;
};

// The link search on the database gDbPath names. Database errors reach the
// caller as AppError.
namespace LinkSearchStore {

// The links that meet the condition (not empty) and that the user may see
// now, in the engine's order, one per call of the reader it opens, for a list
// filled in slices; withNote searches the note column too. With a text (the
// condition holds its LIKE already), a substring index narrows the rows read
// where the engine has one. The rows are read ahead on a thread, the first
// page waited for, later rows Later while they are still being read. The
// reader keeps its connections and statements until it is dropped.
std::function<ReadAhead::Next(LinkSearchCells&)> Open(const ado::SqlCondition& condition,
                                                      bool withNote, const LinkTextSearch* text);

// The digits after the point that a decimal column of the links keeps; -1
// for a column of another type. The column is a checked name.
int DecimalScale(const QString& column);

} // namespace LinkSearchStore
