#pragma once

#include "LinkBatchReport.h"
#include "LinkRecord.h"
#include "PathRename.h"

#include "app/data/ReadAhead.h"
#include "platform/ado/SqlCondition.h"
#include "platform/core/Variant.h"
#include "platform/inotify/IdentityStore.h"

#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace ado {
class Connection;
class Recordset;
} // namespace ado

// One custom column of a link row.
struct LinkCustomValue {
    QString dataField;
    // The field's caption, for a message about a value its column refuses.
    QString name;
    Variant value;
    // False when a read did not reach the column: the table lacks it, or an
    // earlier column failed.
    bool found = true;
};

// One link's stored columns, as a card reads and writes them.
struct StoredLink {
    Variant linkId;
    Variant folderId;
    Variant headPage;
    Variant no;
    Variant name;
    Variant path;
    Variant dateOpen;
    Variant note;
    Variant user;
    Variant sysUser;
    Variant machine;
    Variant isShared;
    Variant authorId;
    Variant authorName;
    std::vector<LinkCustomValue> custom;
};

// A link row as the list shows it, its texts in UTF-8 and its values valid
// only during the call that hands it on. The id and the number come as
// whole numbers, as nearly every row has them, with no value made; the
// values stand in when not.
struct LinkCells {
    std::optional<int64_t> id;
    const Variant* idValue = nullptr; // when id is none
    std::optional<int64_t> number;
    const Variant* numberValue = nullptr; // when number is none
    // The day opened; dateOpen is read only when the cell holds no day.
    QDate dayOpened;
    const Variant* dateOpen = nullptr;
    QByteArrayView name;
    QByteArrayView path;
    QByteArrayView userName;
    QByteArrayView machine;
};

// An edit of one stored link as a window makes it: the columns its user
// changed (custom ones by their names) and the topics moved, with the row
// and the topics as the window loaded them.
struct LinkEdit {
    StoredLink loaded;
    StoredLink wanted;
    QStringList columns;
    bool topicsChanged = false;
    std::set<int32_t> topicsLoaded;
    std::set<int32_t> topicsWanted;
};

enum class EditResult {
    Saved,
    Gone,     // the row is no longer there
    Changed,  // a changed column or a moved topic no longer holds what was loaded
    NoFolder, // the folder the link was to go into is gone
    Refused,  // the user may not change the link, or gave up after a lock wait; a box said so
};

// A link a batch stored: its id, the position of its file in the batch and
// its number.
struct BatchLink {
    Variant id;
    size_t file = 0;
    int32_t no = 0;
};

// The reads and writes of T_LINKS for the link list, on the database gDbPath
// names. Database errors reach the caller as AppError; values always travel
// as bound parameters.
namespace LinkListStore {

// ---- Visibility filters, for the current user and role ----
// The folder's links the user may see; a qualifier ("T_LINKS.") goes before
// every column.
ado::SqlCondition FolderFilter(const Variant& folder, const QString& qualifier = QString());
// The links the user may see, any folder; empty for an administrator.
ado::SqlCondition UserFilter();
// The same for a search, with the role asked as the commands ask it, on the
// search's connection: one taken away meanwhile shows no more. A folder's
// click, far more frequent and counted in round trips, keeps the role of the
// login.
ado::SqlCondition SearchUserFilter(const ado::Connection& cn);
// The links any user may see and change: the user's own, nobody's and the
// shared ones.
ado::SqlCondition OwnLinksFilter();
// For a plain user, the links of the folders stored on another computer (or
// on none, when this one has no name); empty for other roles.
ado::SqlCondition FoldersMachineFilter(const std::vector<int32_t>& folders);
// The page count per visible head of a folder; empty for a missing folder.
ado::SqlCondition PageCountSql(const Variant& folderId);

// ---- Reads ----
// The list's columns of every link that meets the condition, handed on in
// batches: a big folder is never held as records and as rows at once.
void ReadLinks(const ado::SqlCondition& where,
               const std::function<void(std::vector<LinkRecord>&)>& batch);
std::vector<LinkRecord> ReadLinks(const ado::SqlCondition& where);
// The same rows in key order, without a value per text cell, one per call of the reader it opens,
// for a list filled in slices: the rows are read ahead on a thread, the first page waited for,
// later rows Later while they are still being read. The reader keeps its connection and statement
// until it is dropped. Errors of the read reach the caller of the open or of the reader as
// AppError.
std::function<ReadAhead::Next(LinkCells&)> OpenLinkCells(const ado::SqlCondition& where);
// The heads the page count finds.
std::vector<Variant> ReadHeads(const ado::SqlCondition& pageCount);
// The id of the first link that meets the condition; 0 when none does.
int32_t FirstLinkId(const ado::SqlCondition& where);
// The id of the first link that meets the condition and whose path `take`
// accepts; 0 when none does.
int32_t FirstLinkIdWithPath(const ado::SqlCondition& where,
                            const std::function<bool(const QString& path)>& take);
// Whether any link meets the condition.
bool AnyLink(const ado::SqlCondition& where);
// Whether the current user may delete, move or change these links: an
// administrator any, others only those they see. A refusal is shown.
bool MayChangeLinks(const std::vector<QString>& ids);
// The link's row, with the custom columns named in customColumns; none when
// it is gone. A custom column the table lacks is passed over; any other
// failure on one ends the custom columns there.
std::optional<StoredLink> ReadLink(const Variant& linkId, const QStringList& customColumns);

// The columns a card may change whose values differ between the two rows
// (custom ones by their names).
QStringList ChangedColumns(const StoredLink& shown, const StoredLink& now);

// ---- Writes: each one transaction, nothing stored on failure ----
// Writes the link row's PATH and, with it, the identity of the file there,
// which the watcher follows; every write of a path goes through here (or,
// for many links at once, the renames below). A row that names the same
// file of the same computer already is left as it is: its file may be away.
void WriteLinkPath(ado::Recordset& rs, const Variant& path, const Variant& machine);
// Writes the edit's columns and topics onto the row when the row is still
// there and still holds, in those columns and topics, what was loaded, and
// a folder it moves to is still there; otherwise writes nothing. The caller asks the user's rights
// first.
EditResult SaveLinkEdit(const LinkEdit& edit);
// Holds the folder's row until the transaction open on cn ends, so that
// programs adding links to one folder at once take turns: the duplicate
// test of the later one sees what the earlier one stored. False when the
// folder is gone; the root (0) is always there.
bool LockFolderForNewLinks(ado::Connection& cn, const Variant& folderId);
// Whether the database open now has the folder to take links, by the check
// every add makes at its write; nothing is written.
bool FolderTakesLinks(const Variant& folderId);
enum class AddResult { Added, Duplicate, NoFolder };
// Adds the row and sets its linkId; nothing is stored when the folder is
// gone, nor with refuseDuplicate when the folder links to the path already.
// A custom column the table lacks is passed over; a value a column refuses
// fails the add.
AddResult AddLink(StoredLink& row, bool refuseDuplicate, bool useIdentity);
// Writes the row over the stored one: Gone when that is gone, NoFolder when
// a folder it moves to is gone, with nothing written. A multiple-step
// failure is tried again with a longer time-out.
EditResult SaveLink(const StoredLink& row);
// Adds a link for each file with the columns of common, numbered on from
// lastNo; files that cannot be stored are passed over and named in the
// report. The stored links come back in stored. `progress` hears how many
// were handled and returns false to cancel; a cancel or a failure stores
// nothing.
LinkBatchReport AddLinks(const StoredLink& common, const std::vector<NewLinkFile>& files,
                         int32_t lastNo, bool refuseDuplicates, bool useIdentity,
                         const std::function<bool(int handled)>& progress,
                         std::vector<BatchLink>& stored);
// The links and their topics. ids are the program's own numbers.
void DeleteLinks(const std::vector<QString>& ids);
// Moves the links to a folder with one statement, out of any page set;
// false, moving none, when the folder is gone.
bool MoveLinks(const std::vector<QString>& ids, const Variant& folder);
// The same, row by row; ids no longer there are passed over.
bool MoveLinksRowByRow(const std::vector<Variant>& ids, const Variant& folder);

// ---- Renames ----
// Rewrites the paths that begin with oldPath (both with a final "/"): this
// computer's links, or every computer's for a path under the share root.
// Raises RightsRefused, changing nothing, when one of them is another
// user's private link and the current user may not change those.
void MoveLinkPaths(const QString& oldPath, const QString& newPath);
// Rewrites the links to one file (same choice of computers and refusal);
// true when a row changed. Both find their links as RenamedLinksQuery does.
bool RenameLinkPath(const QString& oldPath, const Variant& newPath);
// Appends a row to the rename log.
void LogRename(const QString& before, const QString& after);
// The query of the links a rename moves: this computer's (every computer's
// when network) on the file's exact path, or under the folder's (given with
// its final "/") as an exact prefix, found through the path's index. Reads
// LINK_ID, PATH.
ado::SqlCondition RenamedLinksQuery(const PathRename& rename, bool network, const Variant& machine);
// Follows one rename on cn, in a transaction of its own: the links move, a
// link only from the path it was read with, and the rename log gets a row
// when one did (the links already on a file's new path take its identity
// through WriteFileIdentities). A link whose new path is too long for the column
// stays where it is and is named in the result; the others move. An error
// (a lock held too long) writes nothing and goes to the caller.
FollowedRename FollowRename(ado::Connection& cn, const PathRename& rename, bool network,
                            const RenameContext& context);
// Follows renames, in their order, on cn in one transaction, each as
// FollowRename does (network[i] for renames[i]). Any error writes nothing of
// the batch and goes to the caller, and so does a link moved meanwhile among
// files read together (one by one, it only stays).
std::vector<FollowedRename> FollowRenames(ado::Connection& cn,
                                          const std::vector<PathRename>& renames,
                                          const std::vector<bool>& network,
                                          const RenameContext& context);
// Keeps the identity beside this computer's links (machine) true to their
// paths: the links at each path take the identity of the file there now (one
// that took the path of another, made there or renamed onto it). The paths
// are distinct and none is under the share root, which the caller read on
// the window's thread; one without a file is passed over. One transaction on
// cn; the links changed. An error writes nothing and goes to the caller.
long WriteFileIdentities(ado::Connection& cn, const std::vector<QString>& paths,
                         const Variant& machine);
// Which links' paths a rename on this computer can move: this computer's
// links and every link under the share root (a LIKE pattern).
struct FollowedLinks {
    Variant machine;
    Variant sharedLike;
};
// Those of this computer and settings of now.
FollowedLinks FollowedLinksOfNow();
// The paths of those links with keys in (after, upTo], in the keys' order,
// appended to paths.
void ReadFollowedLinkPaths(ado::Connection& cn, const FollowedLinks& which, int64_t after,
                           int64_t upTo, std::vector<QString>& paths);
// All of them in the main database.
QStringList FollowedLinkPaths();
// A read of the identities of this computer's links' files kept with the
// links into a table: of the main database of now, made on any thread; a
// failure is logged and puts none.
std::function<void(fswatch::FileTable&)> KeptFileIdentities();
// The highest link key; 0 without links.
int64_t LastLinkKey(ado::Connection& cn);

} // namespace LinkListStore
