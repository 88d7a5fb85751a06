#include "LinkListStore.h"

#include "DocModelLog.h"
#include "ItemNames.h"
#include "cSeparatedList.h"

#include "app/data/ConnectionGlobals.h"
#include "app/data/KeptRead.h"
#include "app/data/KeyCounter.h"
#include "app/data/ReadAhead.h"
#include "app/data/cDbConnect.h"
#include "app/foundation/ShellRoutines.h"
#include "app/foundation/SystemHelpers.h"
#include "app/foundation/ValueConversions.h"
#include "app/users/CurrentUser.h"
#include "app/users/UserRights.h"
#include "platform/ado/AdoConstants.h"
#include "platform/ado/Field.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/RowReader.h"
#include "platform/ado/Transaction.h"
#include "platform/core/AppError.h"
#include "platform/core/SwallowedError.h"
#include "platform/inotify/FileIdentity.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>

namespace LinkListStore {

namespace {

const QString kLinks = QStringLiteral("T_LINKS");
const QString kPath = QStringLiteral("PATH");
const QChar kLikeEscape = QLatin1Char('\\');
constexpr size_t kBatchRows = 4096;
constexpr int kSaveRetries = 11;
constexpr int kRetryTimeoutSeconds = 15;

// The columns the list shows, in the order both load roads read them.
const QString kLinkListColumns =
    QStringLiteral("LINK_ID, NO, NAME, PATH, DATE_OPEN, UserName, MACHINE");
// Lists come in the keys' order: a server hands rows written again last.
const QString kByKey = QStringLiteral(" ORDER BY LINK_ID");

bool isAdministrator() {
    return gUserRole == 1;
}

// An id for a '?' marker: a numeric text is bound as its number.
Variant idValue(const Variant& id) {
    return id.isString() && id.isNumeric() ? Variant(id.toDouble()) : id;
}

bool isMultipleStep(const AppError& e) {
    return static_cast<int32_t>(e.Number()) == static_cast<int32_t>(ado::errMultipleStep);
}

// The text as a LIKE pattern that matches only itself: file names may hold
// the wildcards.
QString likeLiteral(const QString& text) {
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == kLikeEscape || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += kLikeEscape;
        out += c;
    }
    return out;
}

// Runs the changes in one transaction; an error undoes them and goes on to
// the caller.
template <class Change> void inTransaction(cDbConnect& db, Change change) {
    ado::Transaction transaction(db.CNJET);
    change();
    transaction.Commit();
}

// The duplicate test: a link of the folder (and computer, for a local path)
// to linkPath. Run inside the transaction that adds, after
// LockFolderForNewLinks.
bool hasLinkInFolder(ado::Connection& cn, const Variant& folderId, const Variant& machine,
                     const QString& linkPath) {
    ado::SqlCondition same{QStringLiteral("FOLDER_ID=? AND PATH=?"),
                           {idValue(folderId), Variant(linkPath)}};
    if (PathKind(linkPath).toInt() != 2) {
        same.text = QStringLiteral("FOLDER_ID=? AND MACHINE=? AND PATH=?");
        same.params.insert(same.params.begin() + 1, Variant(NzString(machine)));
    }
    ado::Recordset found;
    found.Open(QStringLiteral("SELECT LINK_ID FROM T_LINKS WHERE ") + same.text, cn, same.params,
               ado::adOpenForwardOnly, ado::adLockReadOnly);
    return !found.Eof();
}

// The largest line number of the folder's stored links; 0 for none. Read
// after LockFolderForNewLinks, it counts another program's links added just
// before.
int32_t largestNumberInFolder(ado::Connection& cn, const Variant& folderId) {
    ado::Recordset largest;
    largest.Open(QStringLiteral("SELECT Max(NO) AS MAX_NO FROM T_LINKS WHERE FOLDER_ID=?"), cn,
                 {idValue(folderId)}, ado::adOpenForwardOnly, ado::adLockReadOnly);
    const Variant max = largest.Eof() ? Variant() : largest["MAX_NO"].Value();
    return HasValue(max) && max.isNumeric() ? static_cast<int32_t>(max.toLongLong()) : 0;
}

// Copies the custom values into the row; the caller updates it. A column
// the table lacks is passed over; a value its column refuses fails the whole
// store, naming the field.
void writeCustom(ado::Recordset& rs, const std::vector<LinkCustomValue>& custom) {
    for (const LinkCustomValue& field : custom) {
        try {
            rs.Fields(field.dataField).setValue(BlankToNull(field.value));
        } catch (const AppError& e) {
            if (e.Number() == ado::errItemNotFound)
                continue;
            const QString label = field.name.isEmpty() || field.name == field.dataField
                                      ? field.dataField
                                      : QStringLiteral("%1 (%2)").arg(field.name, field.dataField);
            throw AppError(e.Number(),
                           QStringLiteral("The field %1 cannot hold \"%2\": %3")
                               .arg(label, NzString(field.value), e.Description()),
                           e.Source());
        }
    }
}

QString tooLongText(const QString& what, qsizetype size, long room) {
    return QStringLiteral("the %1 is %2 characters long; at most %3 can be stored")
        .arg(what)
        .arg(size)
        .arg(room);
}

// The identity of a file known to be this computer's own, on any thread.
Variant ownFileIdentity(const QString& path) {
    return BlankToNull(Variant(fswatch::IdentityText(path)));
}

// The identity of the file a link names, kept in its row beside the path:
// a rename made while the program is not running is followed at its next
// start however soon after the write it came. Known for this computer's own
// files only; Null for another computer's, a shared path or no file there.
Variant fileIdentity(const Variant& path, const Variant& machine) {
    const QString file = NzString(path);
    if (file.isEmpty() || PathKind(file).toInt() == 2 ||
        NzString(machine) != GetMachineName().toString())
        return Variant::null();
    return ownFileIdentity(file);
}

} // namespace

void WriteLinkPath(ado::Recordset& rs, const Variant& path, const Variant& machine) {
    // A row that names the file already keeps the identity it has: a link
    // whose file went away meanwhile still knows it.
    if (NzString(rs[kPath].Value()) == NzString(path) &&
        NzString(rs["MACHINE"].Value()) == NzString(machine) && !NzString(path).isEmpty())
        return;
    rs[kPath] = BlankToNull(path);
    try {
        rs["FILE_ID"] = fileIdentity(path, machine);
    } catch (const AppError& e) {
        // A database the upgrade could not give the column goes without.
        if (e.Number() != ado::errItemNotFound)
            throw;
        noteSwallowed(lcDocModel);
    }
}

namespace {

// The new row's columns from row, with its number, path and name.
void writeNewRow(ado::Recordset& rs, const StoredLink& row, const Variant& no,
                 const Variant& rowPath, const Variant& rowName) {
    rs["FOLDER_ID"] = row.folderId;
    rs["HeadPage"] = BlankToNull(row.headPage);
    rs["NO"] = no;
    rs["NAME"] = BlankToNull(rowName);
    rs["DATE_OPEN"] = row.dateOpen;
    rs["UserName"] = BlankToNull(row.user);
    rs["SysUser"] = BlankToNull(row.sysUser);
    rs["MACHINE"] = BlankToNull(row.machine);
    rs["NOTE"] = BlankToNull(row.note);
    rs["SHARED"] = row.isShared;
    rs["AuthorId"] = BlankToNull(row.authorId);
    rs["AuthorName"] = BlankToNull(row.authorName);
    WriteLinkPath(rs, rowPath, row.machine);
    writeCustom(rs, row.custom);
}

// Why a text does not fit its column, in the words a user can act on.
QString tooLong(const QString& what, const QString& text, const ado::Field& column) {
    const long room = column.DefinedSize();
    if (room <= 0 || text.size() <= room)
        return {};
    return tooLongText(what, text.size(), room);
}

// What `read` takes from the first link that meets the condition.
template <class Read> auto readFirst(const ado::SqlCondition& where, Read read) {
    cDbConnect db;
    db.Connect(gDbPath);
    ado::Recordset rs =
        db.OpenTABLE(kLinks, Variant(where.text), ado::adOpenForwardOnly, where.params);
    const auto value = read(rs);
    db.CloseConnection();
    return value;
}

QString idList(const std::vector<QString>& ids) {
    cSeparatedList list;
    for (const QString& id : ids)
        list.AddItem(id);
    return list.SepStrLst;
}

} // namespace

// ---- Visibility filters ---------------------------------------------------------------------

ado::SqlCondition FolderFilter(const Variant& folder, const QString& q) {
    const Variant id = idValue(folder);
    if (isAdministrator())
        return {q + QStringLiteral("FOLDER_ID=?"), {id}};
    if (gUserName.isEmpty())
        return {QStringLiteral("(%1FOLDER_ID=? AND (%1USERNAME Is Null OR %1USERNAME='0' OR "
                               "%1SHARED=-1))")
                    .arg(q),
                {id}};
    return {QStringLiteral("(%1FOLDER_ID=? AND (%1USERNAME=? OR %1USERNAME Is Null OR "
                           "%1USERNAME='0')) OR (%1FOLDER_ID=? AND %1SHARED=-1)")
                .arg(q),
            {id, Variant(gUserName), id}};
}

ado::SqlCondition UserFilter() {
    if (isAdministrator())
        return {};
    return OwnLinksFilter();
}

ado::SqlCondition SearchUserFilter(const ado::Connection& cn) {
    if (UserRights::SessionSeesEveryLink(cn))
        return {};
    return OwnLinksFilter();
}

ado::SqlCondition OwnLinksFilter() {
    if (gUserName.isEmpty())
        return {QStringLiteral("(USERNAME Is Null OR USERNAME='0' OR SHARED=-1)"), {}};
    return {QStringLiteral("(USERNAME=? OR USERNAME Is Null OR USERNAME='0' OR SHARED=-1)"),
            {Variant(gUserName)}};
}

ado::SqlCondition FoldersMachineFilter(const std::vector<int32_t>& folders) {
    if (gUserRole != 2)
        return {};
    ado::SqlCondition filter;
    filter.params.assign(folders.begin(), folders.end());
    QStringList each;
    for (size_t i = 0; i < folders.size(); ++i)
        each << QStringLiteral("FOLDER_ID=?");
    const QString machine = GetMachineName().toString();
    filter.text = QLatin1Char('(') + each.join(QStringLiteral(" OR ")) + QStringLiteral(") AND ");
    if (machine.isEmpty()) {
        filter.text += QStringLiteral("MACHINE Is Not Null");
    } else {
        filter.text += QStringLiteral("(MACHINE<>? OR MACHINE Is Null) ");
        filter.params.push_back(Variant(machine));
    }
    return filter;
}

ado::SqlCondition PageCountSql(const Variant& folderId) {
    if (!HasValue(folderId))
        return {};
    // Pages are few beside a folder's links: they are counted first, then
    // each head is looked up by its key and filtered, rather than the page
    // index being probed once for every link of the folder.
    ado::SqlCondition heads = FolderFilter(folderId, kLinks + QLatin1Char('.'));
    heads.text = QStringLiteral("SELECT PageCount.HeadPage, PageCount.PageNo "
                                "FROM (SELECT HeadPage, Count(HeadPage) AS PageNo FROM T_LINKS "
                                "WHERE HeadPage Is Not Null GROUP BY HeadPage) AS PageCount "
                                "INNER JOIN T_LINKS ON PageCount.HeadPage = T_LINKS.LINK_ID "
                                "WHERE (") +
                 heads.text + QLatin1Char(')');
    return heads;
}

// ---- Reads ----------------------------------------------------------------------------------

void ReadLinks(const ado::SqlCondition& where,
               const std::function<void(std::vector<LinkRecord>&)>& batch) {
    cDbConnect db;
    db.Connect(gDbPath);
    ado::Recordset rs = db.OpenTABLE(kLinks, Variant(where.text + kByKey), ado::adOpenForwardOnly,
                                     where.params, kLinkListColumns);
    const ado::Field id = rs["LINK_ID"];
    const ado::Field number = rs["NO"];
    const ado::Field name = rs["NAME"];
    const ado::Field linkPath = rs["PATH"];
    const ado::Field dateOpen = rs["DATE_OPEN"];
    const ado::Field user = rs["UserName"];
    const ado::Field machine = rs["MACHINE"];
    std::vector<LinkRecord> rows;
    rows.reserve(kBatchRows);
    for (; !rs.Eof(); rs.MoveNext()) {
        rows.push_back({id.Value(), number.Value(), name.Value(), linkPath.Value(),
                        dateOpen.Value(), user.Value(), machine.Value()});
        if (rows.size() == kBatchRows) {
            batch(rows);
            rows.clear();
        }
    }
    if (!rows.empty())
        batch(rows);
    db.CloseConnection();
}

std::vector<LinkRecord> ReadLinks(const ado::SqlCondition& where) {
    std::vector<LinkRecord> all;
    ReadLinks(where, [&](std::vector<LinkRecord>& rows) {
        all.insert(all.end(), std::make_move_iterator(rows.begin()),
                   std::make_move_iterator(rows.end()));
    });
    return all;
}

std::function<ReadAhead::Next(LinkCells&)> OpenLinkCells(const ado::SqlCondition& where) {
    auto src = std::make_unique<KeptRead>();
    src->db.Connect(gDbPath);
    // Read by key, the folder's index and rows are walked in page order.
    src->db.CNJET.ReadPagesInOrder();
    src->rows = std::make_unique<ado::RowReader>(
        src->db.CNJET,
        QStringLiteral("SELECT ") + kLinkListColumns + QStringLiteral(" FROM ") + kLinks +
            QStringLiteral(" WHERE ") + where.text + kByKey,
        where.params);
    enum { Id, Number, Name, Path, DateOpen, User, Machine };
    // Read on a thread of its own while the list shows the rows before.
    auto ahead = std::make_shared<ReadAhead>(
        std::move(src), RowBlock::Shape{0, 1, 4, 2}, [](ado::RowReader& rows, RowBlock& block) {
            // Values only where a whole number or a day cannot stand for the cell.
            for (const int column : {Id, Number}) {
                const std::optional<int64_t> whole = rows.Whole(column);
                block.AddWhole(whole);
                if (!whole)
                    block.AddRare(column == Id ? 0 : 1, rows.Value(column));
            }
            // A date is read as its day alone: the list shows no more of it.
            const QDate day = rows.Day(DateOpen);
            block.AddDay(day);
            if (!day.isValid())
                block.AddRare(2, rows.Value(DateOpen));
            for (const int text : {Name, Path, User, Machine})
                block.AddText(rows.Utf8(text));
        });
    return [ahead](LinkCells& row) {
        const ReadAhead::Next next = ahead->TryNextRow();
        if (next != ReadAhead::Next::Row)
            return next;
        const RowBlock& block = ahead->Block();
        const int i = ahead->Row();
        static const Variant none;
        const auto rare = [&](int k) {
            const Variant* value = block.Rare(i, k);
            return value ? value : &none;
        };
        row.id = block.Whole(i, 0);
        row.idValue = row.id ? &none : rare(0);
        row.number = block.Whole(i, 1);
        row.numberValue = row.number ? &none : rare(1);
        row.dayOpened = block.Day(i, 0);
        row.dateOpen = row.dayOpened.isValid() ? &none : rare(2);
        row.name = block.Text(i, 0);
        row.path = block.Text(i, 1);
        row.userName = block.Text(i, 2);
        row.machine = block.Text(i, 3);
        return next;
    };
}

std::vector<Variant> ReadHeads(const ado::SqlCondition& pageCount) {
    cDbConnect db;
    db.Connect(gDbPath);
    ado::Recordset rs = db.OpenSQLRS(pageCount.text, ado::adOpenForwardOnly, pageCount.params);
    const ado::Field head = rs["HeadPage"];
    std::vector<Variant> heads;
    for (; !rs.Eof(); rs.MoveNext())
        heads.push_back(head.Value());
    db.CloseConnection();
    return heads;
}

int32_t FirstLinkId(const ado::SqlCondition& where) {
    return readFirst(
        where, [](ado::Recordset& rs) { return rs.Eof() ? 0 : rs["LINK_ID"].Value().toInt(); });
}

int32_t FirstLinkIdWithPath(const ado::SqlCondition& where,
                            const std::function<bool(const QString& path)>& take) {
    return readFirst(where, [&take](ado::Recordset& rs) {
        for (; !rs.Eof(); rs.MoveNext())
            if (take(NzString(rs["PATH"].Value())))
                return rs["LINK_ID"].Value().toInt();
        return 0;
    });
}

bool AnyLink(const ado::SqlCondition& where) {
    return readFirst(where, [](ado::Recordset& rs) { return !rs.Eof(); });
}

namespace {

// Whether any of the links is another user's private one. The list may show
// more while a role lasts; whether the user may change them is asked of the
// database at the write.
bool anyHidden(const std::vector<QString>& ids) {
    const ado::SqlCondition own = OwnLinksFilter();
    constexpr size_t kPerStatement = 500;
    for (size_t from = 0; from < ids.size(); from += kPerStatement) {
        const std::vector<QString> part(
            ids.begin() + static_cast<std::ptrdiff_t>(from),
            ids.begin() + static_cast<std::ptrdiff_t>(std::min(ids.size(), from + kPerStatement)));
        // NOT IN over the user's ids: a negated filter would miss its Null cells.
        if (AnyLink(
                {QStringLiteral(
                     "LINK_ID IN (%1) AND LINK_ID NOT IN (SELECT LINK_ID FROM T_LINKS WHERE %2)")
                     .arg(idList(part), own.text),
                 own.params}))
            return true;
    }
    return false;
}

} // namespace

bool MayChangeLinks(const std::vector<QString>& ids) {
    return !anyHidden(ids) || UserRights::Ask(RightsCommand::ChangeOtherUsersLink);
}

namespace {
std::optional<StoredLink> readLinkOn(cDbConnect& db, const Variant& linkId,
                                     const QStringList& customColumns);
} // namespace

std::optional<StoredLink> ReadLink(const Variant& linkId, const QStringList& customColumns) {
    cDbConnect db;
    db.Connect(gDbPath);
    std::optional<StoredLink> row = readLinkOn(db, linkId, customColumns);
    db.CloseConnection();
    return row;
}

namespace {

std::optional<StoredLink> readLinkOn(cDbConnect& db, const Variant& linkId,
                                     const QStringList& customColumns) {
    ado::Recordset rs = db.OpenTABLE(kLinks, Variant(QStringLiteral("LINK_ID=?")),
                                     ado::adOpenKeyset, {idValue(linkId)});
    if (rs.Eof())
        return std::nullopt;
    StoredLink row;
    struct Column {
        Variant StoredLink::*field;
        const char* name;
    };
    static const Column kColumns[] = {
        {&StoredLink::folderId, "FOLDER_ID"}, {&StoredLink::no, "NO"},
        {&StoredLink::name, "NAME"},          {&StoredLink::path, "PATH"},
        {&StoredLink::dateOpen, "DATE_OPEN"}, {&StoredLink::user, "UserName"},
        {&StoredLink::sysUser, "SysUser"},    {&StoredLink::machine, "MACHINE"},
        {&StoredLink::note, "NOTE"},          {&StoredLink::isShared, "SHARED"},
        {&StoredLink::authorId, "AuthorId"},  {&StoredLink::authorName, "AuthorName"},
    };
    for (const Column& c : kColumns)
        row.*c.field = rs[c.name].Value();
    row.linkId = linkId;
    row.custom.reserve(size_t(customColumns.size()));
    bool reading = true;
    for (const QString& column : customColumns) {
        LinkCustomValue value{column, QString(), Variant(), false};
        if (reading) {
            try {
                value.value = rs.Fields(column).Value();
                value.found = true;
            } catch (const AppError& e) {
                // A column the table lacks is passed over; any other failure
                // ends the copy.
                if (e.Number() != ado::errItemNotFound)
                    reading = false;
            }
        }
        row.custom.push_back(std::move(value));
    }
    return row;
}

} // namespace

// ---- Writes ---------------------------------------------------------------------------------

bool LockFolderForNewLinks(ado::Connection& cn, const Variant& folderId) {
    // A write to the row: the server holds it, the file engine the whole
    // database, until the transaction ends.
    const bool held =
        cn.Execute(QStringLiteral("UPDATE T_FOLDERS SET FATHER_ID=FATHER_ID WHERE FOLDER_ID=?"),
                   {idValue(folderId)}) > 0;
    // The root (0) has no row and is always there.
    return held || NzDouble(folderId) == 0;
}

bool FolderTakesLinks(const Variant& folderId) {
    cDbConnect db;
    db.Connect(gDbPath);
    ado::Transaction transaction(db.CNJET);
    const bool there = LockFolderForNewLinks(db.CNJET, folderId);
    transaction.Rollback();
    db.CloseConnection();
    return there;
}

AddResult AddLink(StoredLink& row, bool refuseDuplicate, bool useIdentity) {
    cDbConnect db;
    db.Connect(gDbPath);
    // The new row needs the table's columns, not its rows.
    ado::Recordset rs = db.OpenTABLE(kLinks, Variant(QStringLiteral("1=0")), ado::adOpenKeyset);
    ado::Transaction transaction(db.CNJET);
    // Tested, numbered and added in one transaction that holds the folder:
    // a folder deleted meanwhile gets no link, two programs adding the same
    // file at once add it once, and two adding at once never give their links
    // one number.
    const auto refuse = [&](AddResult why) {
        transaction.Rollback();
        db.CloseConnection();
        return why;
    };
    if (!LockFolderForNewLinks(db.CNJET, row.folderId))
        return refuse(AddResult::NoFolder);
    if (refuseDuplicate && hasLinkInFolder(db.CNJET, row.folderId, row.machine, NzString(row.path)))
        return refuse(AddResult::Duplicate);
    if (row.no.isNumeric()) {
        const int32_t taken = largestNumberInFolder(db.CNJET, row.folderId);
        if (row.no.toLongLong() <= taken)
            row.no = Variant(taken + 1);
    }
    // Counted in this transaction: a deleted link's key is never handed out again.
    const Variant newId =
        useIdentity ? Variant()
                    : Variant(KeyCounter::Take(db.CNJET, kLinks, QStringLiteral("LINK_ID")));
    rs.AddNew();
    if (!useIdentity)
        rs["LINK_ID"] = newId;
    writeNewRow(rs, row, row.no, row.path, row.name);
    rs.Update();
    row.linkId = rs["LINK_ID"].Value();
    transaction.Commit();
    db.CloseConnection();
    return AddResult::Added;
}

EditResult SaveLink(const StoredLink& row) {
    cDbConnect db;
    // A multiple-step failure is tried again with a longer time-out; every
    // other failure, and the last of those, goes on to the caller.
    int retries = 0;
    const auto attempt = [&](const auto& operation) {
        for (;;) {
            try {
                operation();
                return;
            } catch (const AppError& e) {
                if (!isMultipleStep(e) || retries >= kSaveRetries)
                    throw;
                ++retries;
                db.CNJET.setCommandTimeout(kRetryTimeoutSeconds);
            }
        }
    };
    const auto assign = [&](ado::Recordset& rs, const char* column, const Variant& value) {
        attempt([&] { rs[column] = value; });
    };
    db.Connect(gDbPath);
    ado::Recordset rs = db.OpenTABLE(kLinks, Variant(QStringLiteral("LINK_ID=?")),
                                     ado::adOpenKeyset, {idValue(row.linkId)});
    if (rs.Eof()) {
        db.CloseConnection();
        return EditResult::Gone;
    }
    std::optional<ado::Transaction> transaction;
    attempt([&] { transaction.emplace(db.CNJET); });
    // A folder the link moves to is held to the end, as an add holds it.
    if (!(rs["FOLDER_ID"].Value() == row.folderId)) {
        bool held = false;
        attempt([&] { held = LockFolderForNewLinks(db.CNJET, row.folderId); });
        if (!held) {
            transaction->Rollback();
            db.CloseConnection();
            return EditResult::NoFolder;
        }
    }
    assign(rs, "FOLDER_ID", row.folderId);
    assign(rs, "NO", row.no);
    attempt([&] { WriteLinkPath(rs, row.path, row.machine); });
    assign(rs, "NAME", BlankToNull(row.name));
    assign(rs, "DATE_OPEN", row.dateOpen);
    assign(rs, "UserName", BlankToNull(row.user));
    assign(rs, "SysUser", BlankToNull(row.sysUser));
    assign(rs, "MACHINE", BlankToNull(row.machine));
    assign(rs, "NOTE", BlankToNull(row.note));
    assign(rs, "SHARED", row.isShared);
    assign(rs, "AuthorId", BlankToNull(row.authorId));
    assign(rs, "AuthorName", BlankToNull(row.authorName));
    writeCustom(rs, row.custom);
    attempt([&] { rs.Update(); });
    attempt([&] { transaction->Commit(); });
    db.CloseConnection();
    return EditResult::Saved;
}

namespace {

// The columns of a link a card may change, and whether a blank is stored
// as Null.
struct EditableColumn {
    const char* name;
    Variant StoredLink::*field;
    bool blankToNull;
};
constexpr EditableColumn kEditable[] = {
    {"FOLDER_ID", &StoredLink::folderId, false}, {"NAME", &StoredLink::name, true},
    {"PATH", &StoredLink::path, true},           {"DATE_OPEN", &StoredLink::dateOpen, false},
    {"NOTE", &StoredLink::note, true},           {"SHARED", &StoredLink::isShared, false},
    {"AuthorId", &StoredLink::authorId, true},   {"AuthorName", &StoredLink::authorName, true},
};

const EditableColumn* editableColumn(const QString& name) {
    for (const EditableColumn& c : kEditable)
        if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const LinkCustomValue* customValue(const StoredLink& row, const QString& column) {
    for (const LinkCustomValue& v : row.custom)
        if (v.dataField.compare(column, Qt::CaseInsensitive) == 0)
            return &v;
    return nullptr;
}

// The value a row holds in a column; none for a column it does not know.
std::optional<Variant> valueIn(const StoredLink& row, const QString& column) {
    if (const EditableColumn* c = editableColumn(column))
        return row.*c->field;
    if (const LinkCustomValue* v = customValue(row, column); v && v->found)
        return v->value;
    return std::nullopt;
}

std::set<int32_t> topicsOn(ado::Connection& cn, const Variant& linkId) {
    std::set<int32_t> out;
    ado::RowReader rows(cn, QStringLiteral("SELECT KEY_ID FROM T_LINK_INDEX WHERE LINK_ID=?"),
                        {idValue(linkId)});
    while (rows.Next())
        out.insert(rows.Value(0).toInt());
    return out;
}

} // namespace

QStringList ChangedColumns(const StoredLink& shown, const StoredLink& now) {
    QStringList out;
    for (const EditableColumn& c : kEditable)
        if (!(shown.*c.field == now.*c.field))
            out << QString::fromLatin1(c.name);
    for (const LinkCustomValue& v : now.custom) {
        const LinkCustomValue* before = customValue(shown, v.dataField);
        if (!before || !(before->value == v.value))
            out << v.dataField;
    }
    return out;
}

EditResult SaveLinkEdit(const LinkEdit& edit) {
    const Variant id = edit.loaded.linkId;
    QStringList customColumns;
    for (const LinkCustomValue& v : edit.loaded.custom)
        customColumns << v.dataField;
    cDbConnect db;
    db.Connect(gDbPath);
    ado::Transaction transaction(db.CNJET);
    // The write comes first: it holds the row (the file engine the whole
    // database) until the end, so what is checked below is what is written.
    if (db.CNJET.Execute(QStringLiteral("UPDATE T_LINKS SET LINK_ID=LINK_ID WHERE LINK_ID=?"),
                         {idValue(id)}) == 0) {
        transaction.Rollback();
        db.CloseConnection();
        return EditResult::Gone;
    }
    const std::optional<StoredLink> current = readLinkOn(db, id, customColumns);
    bool same = current.has_value();
    for (const QString& column : edit.columns) {
        if (!same)
            break;
        const std::optional<Variant> was = valueIn(edit.loaded, column);
        const std::optional<Variant> is = valueIn(*current, column);
        same = was.has_value() == is.has_value() && (!was || *was == *is);
    }
    std::set<int32_t> topics;
    if (same && edit.topicsChanged) {
        // Only the topics the user moved must still be as loaded.
        topics = topicsOn(db.CNJET, id);
        for (int32_t key : edit.topicsLoaded)
            if (!edit.topicsWanted.count(key) && !topics.count(key))
                same = false;
        for (int32_t key : edit.topicsWanted)
            if (!edit.topicsLoaded.count(key) && topics.count(key))
                same = false;
    }
    if (!same) {
        transaction.Rollback();
        db.CloseConnection();
        return EditResult::Changed;
    }
    // The folder the link moves to is held too: one deleted meanwhile gets
    // no link, which no folder of the tree would show.
    if (edit.columns.contains(QStringLiteral("FOLDER_ID"), Qt::CaseInsensitive) &&
        !LockFolderForNewLinks(db.CNJET, edit.wanted.folderId)) {
        transaction.Rollback();
        db.CloseConnection();
        return EditResult::NoFolder;
    }
    if (!edit.columns.isEmpty()) {
        ado::Recordset rs = db.OpenTABLE(kLinks, Variant(QStringLiteral("LINK_ID=?")),
                                         ado::adOpenKeyset, {idValue(id)});
        std::vector<LinkCustomValue> custom;
        for (const QString& column : edit.columns) {
            if (const EditableColumn* c = editableColumn(column)) {
                const Variant& value = edit.wanted.*c->field;
                // The computer is no column an edit changes: the stored
                // one is the edit's, whatever the order of the columns.
                if (c->field == &StoredLink::path)
                    WriteLinkPath(rs, value, rs["MACHINE"].Value());
                else
                    rs[c->name] = c->blankToNull ? BlankToNull(value) : value;
            } else if (const LinkCustomValue* v = customValue(edit.wanted, column)) {
                custom.push_back(*v);
            }
        }
        writeCustom(rs, custom);
        rs.Update();
    }
    if (edit.topicsChanged) {
        for (int32_t key : edit.topicsWanted)
            if (!edit.topicsLoaded.count(key))
                db.CNJET.Execute(
                    QStringLiteral("INSERT INTO T_LINK_INDEX (LINK_ID, KEY_ID) VALUES (?, ?)"),
                    {idValue(id), Variant(key)});
        for (int32_t key : edit.topicsLoaded)
            if (!edit.topicsWanted.count(key))
                db.CNJET.Execute(
                    QStringLiteral("DELETE FROM T_LINK_INDEX WHERE LINK_ID=? AND KEY_ID=?"),
                    {idValue(id), Variant(key)});
    }
    transaction.Commit();
    db.CloseConnection();
    return EditResult::Saved;
}

LinkBatchReport AddLinks(const StoredLink& common, const std::vector<NewLinkFile>& files,
                         int32_t lastNo, bool refuseDuplicates, bool useIdentity,
                         const std::function<bool(int)>& progress, std::vector<BatchLink>& stored) {
    LinkBatchReport report;
    report.total = static_cast<int>(files.size());
    stored.clear();
    std::vector<BatchLink> added;
    cDbConnect db;
    const QString* current = nullptr;
    try {
        // A connection that cannot be made reports why itself.
        if (!HasValue(db.Connect(gDbPath)) || db.CNJET.State() != ado::adStateOpen) {
            report.failure = QStringLiteral("the database cannot be reached");
            report.failureShown = true;
            return report;
        }
        ado::Recordset rs = db.OpenTABLE(kLinks, Variant(QStringLiteral("1=0")), ado::adOpenKeyset);
        if (rs.State() != ado::adStateOpen) {
            report.failure = QStringLiteral("the links table cannot be opened");
            report.failureShown = true;
            db.CloseConnection();
            return report;
        }
        ado::Transaction transaction(db.CNJET);
        // Another program adding to the folder at once waits for this batch,
        // so its duplicate test and its numbers see these links; a folder
        // deleted meanwhile gets none.
        if (!LockFolderForNewLinks(db.CNJET, common.folderId)) {
            report.failure = QStringLiteral("the folder was deleted meanwhile");
            transaction.Rollback();
            db.CloseConnection();
            return report;
        }
        // A key for every file, counted in this transaction: a refused file
        // leaves a gap, a deleted link's key is never handed out again.
        int32_t nextId = 0;
        if (!useIdentity && !files.empty())
            nextId = KeyCounter::Take(db.CNJET, kLinks, QStringLiteral("LINK_ID"),
                                      static_cast<int32_t>(files.size()));
        int32_t no = std::max(lastNo, largestNumberInFolder(db.CNJET, common.folderId));
        for (size_t i = 0; i < files.size(); ++i) {
            if (progress && !progress(static_cast<int>(i))) {
                report.cancelled = true;
                db.CloseConnection();
                return report;
            }
            const NewLinkFile& file = files[i];
            QString why = file.problem;
            if (why.isEmpty())
                why = tooLong(QStringLiteral("path"), file.path, rs["PATH"]);
            if (why.isEmpty())
                why = tooLong(QStringLiteral("name"), file.name, rs["NAME"]);
            if (why.isEmpty())
                why = InvalidItemNameReason(file.name);
            if (why.isEmpty() && refuseDuplicates &&
                hasLinkInFolder(db.CNJET, common.folderId, common.machine, file.path))
                why = QStringLiteral("the folder has a link to it already");
            if (!why.isEmpty()) {
                report.refused << file.path + QStringLiteral(": ") + why;
                continue;
            }
            current = &file.path;
            ++no;
            rs.AddNew();
            if (!useIdentity)
                rs["LINK_ID"] = Variant(nextId++);
            writeNewRow(rs, common, Variant(no), Variant(file.path), Variant(file.name));
            rs.Update();
            added.push_back({rs["LINK_ID"].Value(), i, no});
            current = nullptr;
        }
        if (progress && !progress(report.total)) {
            report.cancelled = true;
            db.CloseConnection();
            return report;
        }
        transaction.Commit();
    } catch (const AppError& e) {
        report.failure = e.Description();
        if (current)
            report.failedFile = *current;
        db.CloseConnection();
        return report;
    }
    db.CloseConnection();
    report.added = static_cast<int>(added.size());
    stored = std::move(added);
    return report;
}

void DeleteLinks(const std::vector<QString>& ids) {
    const QString list = idList(ids);
    cDbConnect db;
    db.Connect(gDbPath);
    ado::Transaction transaction(db.CNJET);
    db.CNJET.Execute(QStringLiteral("DELETE FROM T_LINK_INDEX WHERE LINK_ID IN (") + list +
                     QLatin1Char(')'));
    db.CNJET.Execute(QStringLiteral("DELETE FROM T_LINKS WHERE LINK_ID IN (") + list +
                     QLatin1Char(')'));
    transaction.Commit();
    db.CloseConnection();
}

bool MoveLinks(const std::vector<QString>& ids, const Variant& folder) {
    cDbConnect db;
    db.Connect(gDbPath);
    bool moved = false;
    inTransaction(db, [&] {
        // Held to the end: a folder deleted meanwhile takes no links.
        if (!LockFolderForNewLinks(db.CNJET, folder))
            return;
        db.CNJET.Execute(QStringLiteral("UPDATE T_LINKS SET FOLDER_ID=?, HeadPage=Null "
                                        "WHERE LINK_ID IN (") +
                             idList(ids) + QLatin1Char(')'),
                         {idValue(folder)});
        moved = true;
    });
    db.CloseConnection();
    return moved;
}

bool MoveLinksRowByRow(const std::vector<Variant>& ids, const Variant& folder) {
    cDbConnect db;
    db.Connect(gDbPath);
    bool moved = false;
    inTransaction(db, [&] {
        if (!LockFolderForNewLinks(db.CNJET, folder))
            return;
        moved = true;
        for (const Variant& id : ids) {
            ado::Recordset rs =
                db.OpenTABLE(kLinks, Variant(QStringLiteral("LINK_ID=?")), ado::adOpenKeyset, {id});
            if (rs.Eof())
                continue;
            rs["HeadPage"] = Variant::null();
            rs["FOLDER_ID"] = idValue(folder);
            rs.Update();
        }
    });
    db.CloseConnection();
    return moved;
}

// ---- Renames --------------------------------------------------------------------------------

void LogRename(const QString& before, const QString& after) {
    const QDateTime now = QDateTime::currentDateTime();
    const QTime minute(now.time().hour(), now.time().minute());
    cDbConnect db;
    db.Connect(gDbPath);
    db.CNJET.Execute(QStringLiteral("INSERT INTO T_RENAMELOG "
                                    "(PathBefore,PathAfter,DateChanged,UserName,SysUser,Machine) "
                                    "VALUES (?,?,?,?,?,?)"),
                     {Variant(before), Variant(after), Variant::date(now.date(), minute),
                      Variant(gUserName), gWindowsUserName, gComputerName});
    db.CloseConnection();
}

namespace {

// The first text past every text that begins with prefix, in code units.
QString prefixEnd(QString prefix) {
    prefix.back() = QChar(prefix.back().unicode() + 1);
    return prefix;
}

} // namespace

ado::SqlCondition RenamedLinksQuery(const PathRename& rename, bool network,
                                    const Variant& machine) {
    // A range of the exact path rather than a pattern: the index serves it.
    ado::SqlCondition query =
        rename.folder
            ? ado::SqlCondition{QStringLiteral("EXACTTEXT(PATH)>=? AND EXACTTEXT(PATH)<?"),
                                {Variant(rename.from), Variant(prefixEnd(rename.from))}}
            : ado::SqlCondition{QStringLiteral("EXACTTEXT(PATH)=?"), {Variant(rename.from)}};
    query.text = QStringLiteral("SELECT LINK_ID, PATH FROM ") + kLinks + QStringLiteral(" WHERE ") +
                 query.text;
    if (!network) {
        query.text += QStringLiteral(" AND MACHINE=?");
        query.params.push_back(machine);
    }
    return query;
}

namespace {

// What a link row's path column is like: the longest path it holds (0 when
// it sets no bound), and whether the row has the file's identity beside it.
struct PathColumns {
    long room = 0;
    bool fileId = false;
};

PathColumns pathColumns(ado::Connection& cn) {
    ado::Recordset shape;
    shape.Open(QStringLiteral("SELECT * FROM T_LINKS WHERE LINK_ID Is Null"), cn, ado::Params{},
               ado::adOpenForwardOnly, ado::adLockReadOnly);
    PathColumns columns;
    columns.room = shape[kPath].DefinedSize();
    try {
        shape.Fields(QStringLiteral("FILE_ID"));
        columns.fileId = true;
    } catch (const AppError& e) {
        if (e.Number() != ado::errItemNotFound)
            throw;
        noteSwallowed(lcDocModel);
    }
    shape.Close();
    return columns;
}

// Where the identity of a moved link's file comes from.
enum class MovedIdentity {
    // A rename the watcher saw: the file at the new path is the one the
    // link had; one moved on again meanwhile keeps the identity it has.
    Followed,
    // A path given by hand names another file, or none.
    Given,
};

// The identity of each file links move to, read once however many links
// name it; none read where the rows keep none or the files are not this
// computer's own.
using MovedIdentities = std::function<Variant(const QString&)>;

MovedIdentities movedIdentities(bool wanted) {
    if (!wanted)
        return [](const QString&) { return Variant::null(); };
    return [known = QHash<QString, Variant>()](const QString& path) mutable {
        auto identity = known.constFind(path);
        if (identity == known.constEnd())
            identity = known.insert(path, ownFileIdentity(path));
        return *identity;
    };
}

// The move of one link: (new path, its file's identity, LINK_ID, path read),
// as writeMoves binds them.
ado::Params linkMove(QString to, const MovedIdentities& identities, const Variant& id,
                     QString from) {
    Variant identity = identities(to);
    return {Variant(std::move(to)), std::move(identity), id, Variant(std::move(from))};
}

bool fits(const QString& path, const PathColumns& columns) {
    return columns.room <= 0 || path.size() <= columns.room;
}

// A new path that no longer fits the column fails as a recordset's write
// fails, before any file's identity is read for it.
void requireRoomFor(const QString& path, const PathColumns& columns) {
    if (!fits(path, columns))
        throw AppError(
            ado::errMultipleStep,
            QStringLiteral("The value for %1 is %2 characters long; %1 holds at most %3.")
                .arg(kPath)
                .arg(path.size())
                .arg(columns.room));
}

// A link whose new path the column cannot hold stays where it is: named
// once for all the links at its path.
void refuse(std::vector<RefusedMove>& refused, const QString& from, const QString& to,
            const PathColumns& columns) {
    if (std::any_of(refused.begin(), refused.end(),
                    [&](const RefusedMove& r) { return r.from == from; }))
        return;
    refused.push_back({from, to, tooLongText(QStringLiteral("new path"), to.size(), columns.room)});
}

// What a rename moves, a move for each link; ownFiles when the links' new
// paths are this computer's own files. A new path too long for the column
// fails it all, or, with refused, leaves that link where it is.
std::vector<ado::Params> renameMoves(ado::Connection& cn, const PathRename& rename, bool network,
                                     const Variant& machine, const PathColumns& columns,
                                     bool ownFiles, std::vector<RefusedMove>* refused = nullptr) {
    const MovedIdentities identities = movedIdentities(ownFiles && columns.fileId);
    std::vector<ado::Params> moves;
    {
        const ado::SqlCondition query = RenamedLinksQuery(rename, network, machine);
        ado::RowReader rows(cn, query.text, query.params);
        while (rows.Next()) {
            QString path = QString::fromUtf8(rows.Utf8(1));
            QString moved = rename.folder ? rename.to + path.mid(rename.from.size()) : rename.to;
            if (refused && !fits(moved, columns)) {
                refuse(*refused, path, moved, columns);
                continue;
            }
            requireRoomFor(moved, columns);
            moves.push_back(linkMove(std::move(moved), identities, rows.Value(0), std::move(path)));
        }
    }
    return moves;
}

// Each link moves only from the path it was read with: one another window
// moved meanwhile stays where that put it. The path and its file's identity
// are written together.
long writeMoves(ado::Connection& cn, const std::vector<ado::Params>& moves,
                const PathColumns& columns, MovedIdentity identity) {
    if (!columns.fileId) {
        std::vector<ado::Params> pathsOnly;
        pathsOnly.reserve(moves.size());
        for (const ado::Params& move : moves)
            pathsOnly.push_back({move[0], move[2], move[3]});
        return cn.ExecuteEach(
            QStringLiteral("UPDATE T_LINKS SET PATH=? WHERE LINK_ID=? AND EXACTTEXT(PATH)=?"),
            pathsOnly);
    }
    return cn.ExecuteEach(
        identity == MovedIdentity::Followed
            ? QStringLiteral("UPDATE T_LINKS SET PATH=?, FILE_ID=COALESCE(?, FILE_ID) "
                             "WHERE LINK_ID=? AND EXACTTEXT(PATH)=?")
            : QStringLiteral("UPDATE T_LINKS SET PATH=?, FILE_ID=? "
                             "WHERE LINK_ID=? AND EXACTTEXT(PATH)=?"),
        moves);
}

} // namespace

namespace {

// How many paths one read of a run asks for.
constexpr size_t kPathsPerRead = 500;

// Each link of this computer on one of the paths, as its LINK_ID and path,
// read a few hundred paths at a time through the path's index.
void readLinksAt(ado::Connection& cn, const std::vector<QString>& paths, const Variant& machine,
                 const std::function<void(const Variant& id, QString path)>& take) {
    for (size_t first = 0; first < paths.size(); first += kPathsPerRead) {
        const size_t last = std::min(paths.size(), first + kPathsPerRead);
        ado::Params params;
        QString marks;
        for (size_t i = first; i < last; ++i) {
            params.push_back(Variant(paths[i]));
            marks += i == first ? QStringLiteral("?") : QStringLiteral(",?");
        }
        params.push_back(machine);
        ado::RowReader rows(cn,
                            QStringLiteral("SELECT LINK_ID, PATH FROM ") + kLinks +
                                QStringLiteral(" WHERE EXACTTEXT(PATH) IN (") + marks +
                                QStringLiteral(") AND MACHINE=?"),
                            params);
        while (rows.Next())
            take(rows.Value(0), QString::fromUtf8(rows.Utf8(1)));
    }
}

// The links of this computer at each path (distinct, none under the share
// root) take the identity of the file there now, in the caller's
// transaction: the one place a link's identity is written apart from its
// path. Which paths links name is read a few hundred at a time, so a burst
// of new files costs a few statements; a row that holds the identity
// already or whose path holds no file is not written.
long identifyLinksAt(ado::Connection& cn, const std::vector<QString>& paths, const Variant& machine,
                     const PathColumns& columns) {
    if (!columns.fileId)
        return 0;
    QSet<QString> linked;
    readLinksAt(cn, paths, machine,
                [&](const Variant&, QString path) { linked.insert(std::move(path)); });
    std::vector<ado::Params> writes;
    for (const QString& path : paths) {
        if (!linked.contains(path))
            continue;
        const Variant identity = ownFileIdentity(path);
        if (HasValue(identity))
            writes.push_back({identity, Variant(path), machine, identity});
    }
    if (writes.empty())
        return 0;
    return cn.ExecuteEach(QStringLiteral("UPDATE T_LINKS SET FILE_ID=? WHERE EXACTTEXT(PATH)=? AND "
                                         "MACHINE=? AND (FILE_ID Is Null OR FILE_ID<>?)"),
                          writes);
}

// The end of the run of renames from begin that can be read together: files
// of this computer, none renamed from a path a rename before it in the run
// named, so that reading them all before writing any sees what reading each
// after the one before it would.
size_t runEnd(const std::vector<PathRename>& renames, const std::vector<bool>& network,
              size_t begin) {
    QSet<QString> named;
    size_t end = begin;
    for (; end < renames.size(); ++end) {
        const PathRename& r = renames[end];
        if (r.folder || network[end] || r.from.isEmpty() || r.to.isEmpty() ||
            named.contains(r.from))
            break;
        named.insert(r.from);
        named.insert(r.to);
    }
    return end;
}

// What each rename of a run moves, read in a few statements; a file whose
// new path is too long for the column keeps its links, named in refused.
std::vector<std::vector<ado::Params>> runMoves(ado::Connection& cn,
                                               const std::vector<PathRename>& renames, size_t begin,
                                               size_t end, const Variant& machine,
                                               const PathColumns& columns,
                                               std::vector<FollowedRename>& followed) {
    std::vector<QString> froms;
    for (size_t i = begin; i < end; ++i)
        froms.push_back(renames[i].from);
    QHash<QString, std::vector<Variant>> linksAt;
    readLinksAt(cn, froms, machine,
                [&](const Variant& id, QString path) { linksAt[std::move(path)].push_back(id); });
    const MovedIdentities identities = movedIdentities(columns.fileId);
    std::vector<std::vector<ado::Params>> moves(end - begin);
    for (size_t i = begin; i < end; ++i) {
        const PathRename& r = renames[i];
        if (!linksAt.contains(r.from))
            continue;
        if (!fits(r.to, columns)) {
            refuse(followed[i].refused, r.from, r.to, columns);
            continue;
        }
        for (const Variant& id : linksAt.value(r.from))
            moves[i - begin].push_back(linkMove(r.to, identities, id, r.from));
    }
    return moves;
}

} // namespace

std::vector<FollowedRename> FollowRenames(ado::Connection& cn,
                                          const std::vector<PathRename>& renames,
                                          const std::vector<bool>& network,
                                          const RenameContext& context) {
    std::vector<FollowedRename> followed(renames.size());
    if (renames.empty())
        return followed;
    const PathColumns columns = pathColumns(cn);
    const QDateTime now = QDateTime::currentDateTime();
    const QTime minute(now.time().hour(), now.time().minute());
    std::vector<ado::Params> logged;
    const auto log = [&](const PathRename& rename) {
        // Logged with a final separator, files as well as folders.
        logged.push_back({AddBackslash(Variant(rename.from)), AddBackslash(Variant(rename.to)),
                          Variant::date(now.date(), minute), context.userName, context.windowsUser,
                          context.computer});
    };
    ado::Transaction transaction(cn);
    // In their order, each read after the one before it was written: a file
    // renamed and then its folder moves twice.
    for (size_t i = 0; i < renames.size();) {
        const size_t end = runEnd(renames, network, i);
        if (end - i > 1) {
            // Files renamed together: read in a few statements, written in one.
            const std::vector<std::vector<ado::Params>> moves =
                runMoves(cn, renames, i, end, context.machine, columns, followed);
            std::vector<ado::Params> all;
            for (const std::vector<ado::Params>& m : moves)
                all.insert(all.end(), m.begin(), m.end());
            if (!all.empty() &&
                writeMoves(cn, all, columns, MovedIdentity::Followed) != long(all.size()))
                // A link moved meanwhile: which rename it belonged to is
                // known only one by one.
                throw AppError(ado::errGeneric,
                               QStringLiteral("A link changed while its rename was written."));
            for (size_t k = i; k < end; ++k) {
                followed[k].moved = int(moves[k - i].size());
                if (followed[k].moved > 0)
                    log(renames[k]);
            }
            i = end;
            continue;
        }
        const PathRename& rename = renames[i];
        if (!rename.from.isEmpty() && !rename.to.isEmpty()) {
            const std::vector<ado::Params> moves =
                renameMoves(cn, rename, network[i], context.machine, columns, !network[i],
                            &followed[i].refused);
            // A rename no link lay on writes nothing.
            if (!moves.empty())
                followed[i].moved = int(writeMoves(cn, moves, columns, MovedIdentity::Followed));
            if (followed[i].moved > 0)
                log(rename);
        }
        ++i;
    }
    if (logged.empty())
        return followed;
    cn.ExecuteEach(QStringLiteral("INSERT INTO T_RENAMELOG "
                                  "(PathBefore,PathAfter,DateChanged,UserName,SysUser,Machine) "
                                  "VALUES (?,?,?,?,?,?)"),
                   logged);
    transaction.Commit();
    return followed;
}

FollowedRename FollowRename(ado::Connection& cn, const PathRename& rename, bool network,
                            const RenameContext& context) {
    return FollowRenames(cn, {rename}, {network}, context).front();
}

long WriteFileIdentities(ado::Connection& cn, const std::vector<QString>& paths,
                         const Variant& machine) {
    if (paths.empty())
        return 0;
    ado::Transaction transaction(cn);
    const long written = identifyLinksAt(cn, paths, machine, pathColumns(cn));
    transaction.Commit();
    return written;
}

namespace {

// A path retargeted by hand moves its links as a rename the watcher saw
// does: found by the exact path or prefix, each moved from what it held.
// The links of another user that may not be changed stop it all.
long retarget(const PathRename& rename) {
    cDbConnect db;
    db.Connect(gDbPath);
    ado::Transaction transaction(db.CNJET);
    // Under the share root a path names the same document for every
    // computer, otherwise only for this one.
    const PathColumns columns = pathColumns(db.CNJET);
    const bool network = PathKind(rename.from).toInt() == 2;
    const std::vector<ado::Params> moves =
        renameMoves(db.CNJET, rename, network, GetMachineName(), columns,
                    !network && PathKind(rename.to).toInt() != 2);
    std::vector<QString> ids;
    for (const ado::Params& move : moves)
        ids.push_back(move[2].toString());
    // Another user's private link is redirected by an administrator only:
    // otherwise nothing is.
    if (anyHidden(ids))
        UserRights::Require(RightsCommand::ChangeOtherUsersLink);
    const long moved =
        moves.empty() ? 0 : writeMoves(db.CNJET, moves, columns, MovedIdentity::Given);
    transaction.Commit();
    db.CloseConnection();
    return moved;
}

} // namespace

void MoveLinkPaths(const QString& oldPath, const QString& newPath) {
    retarget({oldPath, newPath, true});
}

bool RenameLinkPath(const QString& oldPath, const Variant& newPath) {
    return retarget({oldPath, newPath.toString(), false}) > 0;
}

std::function<void(fswatch::FileTable&)> KeptFileIdentities() {
    return [open = cDbConnect::MainOpener(), machine = GetMachineName()](fswatch::FileTable& out) {
        try {
            ado::Connection cn = open();
            ado::RowReader rows(cn,
                                QStringLiteral("SELECT PATH, FILE_ID FROM ") + kLinks +
                                    QStringLiteral(" WHERE MACHINE=? AND FILE_ID Is Not Null"),
                                {machine});
            while (rows.Next()) {
                fswatch::FileTable::Entry r;
                if (fswatch::ParseIdentityText(QString::fromUtf8(rows.Utf8(1)), r.id, r.handle))
                    out.Put(QString::fromUtf8(rows.Utf8(0)), r);
            }
        } catch (const AppError& e) {
            qCWarning(lcDocModel).noquote()
                << "the identities kept with the links could not be read:" << e.Description();
        }
    };
}

int64_t LastLinkKey(ado::Connection& cn) {
    ado::RowReader rows(cn, QStringLiteral("SELECT Max(LINK_ID) FROM ") + kLinks);
    const Variant last = rows.Next() ? rows.Value(0) : Variant();
    return HasValue(last) ? last.toLongLong() : 0;
}

FollowedLinks FollowedLinksOfNow() {
    return {GetMachineName(),
            Variant(likeLiteral(AddBackslash(Variant(ShareRoot()))) + QLatin1Char('%'))};
}

void ReadFollowedLinkPaths(ado::Connection& cn, const FollowedLinks& which, int64_t after,
                           int64_t upTo, std::vector<QString>& paths) {
    // A range of keys reads through the key's index, whatever else it holds.
    ado::RowReader rows(cn,
                        QStringLiteral("SELECT PATH FROM ") + kLinks +
                            QStringLiteral(" WHERE LINK_ID>? AND LINK_ID<=? AND "
                                           "(MACHINE=? OR PATH LIKE ? ESCAPE '\\')") +
                            kByKey,
                        {Variant(after), Variant(upTo), which.machine, which.sharedLike});
    while (rows.Next()) {
        const QByteArrayView path = rows.Utf8(0);
        if (!path.isEmpty())
            paths.push_back(QString::fromUtf8(path));
    }
}

QStringList FollowedLinkPaths() {
    cDbConnect db;
    db.Connect(gDbPath);
    std::vector<QString> paths;
    ReadFollowedLinkPaths(db.CNJET, FollowedLinksOfNow(), std::numeric_limits<int32_t>::min(),
                          LastLinkKey(db.CNJET), paths);
    db.CloseConnection();
    return QStringList(paths.begin(), paths.end());
}

} // namespace LinkListStore
