// Loading a folder into the list, the visibility filters and the existence
// queries. Every value reaches the SQL as a bound parameter.

#include "cLinkList.h"

#include "DocModelLog.h"

#include "app/data/ConnectionErrors.h"
#include "app/data/ConnectionGlobals.h"
#include "app/data/cDbConnect.h"
#include "app/foundation/SystemHelpers.h"
#include "app/foundation/ValueConversions.h"
#include "app/users/CurrentUser.h"
#include "platform/ado/AdoConstants.h"
#include "platform/ado/AdoError.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/RowReader.h"
#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"

#include <QColor>

#include <array>
#include <functional>
#include <iterator>
#include <memory>

namespace {

const QString kLinks_cLinkList_load = QStringLiteral("T_LINKS");
constexpr int kRed = 255;       // stored colour of the number of a head with pages
constexpr int kListColumns = 6; // name, number, path, date opened, user, computer

bool isAdministrator() {
    return gUserRole == 1;
}

} // namespace

cLinkList::SqlFilter cLinkList::folderFilter(const Variant& F, const QString& q) const {
    const Variant folder = idValue(F);
    if (isAdministrator())
        return {q + QStringLiteral("FOLDER_ID=?"), {folder}};
    if (gUserName.isEmpty())
        return {QStringLiteral("(%1FOLDER_ID=? AND (%1USERNAME Is Null OR %1USERNAME='0' OR "
                               "%1SHARED=-1))")
                    .arg(q),
                {folder}};
    return {QStringLiteral("(%1FOLDER_ID=? AND (%1USERNAME=? OR %1USERNAME Is Null OR "
                           "%1USERNAME='0')) OR (%1FOLDER_ID=? AND %1SHARED=-1)")
                .arg(q),
            {folder, Variant(gUserName), folder}};
}

cLinkList::SqlFilter cLinkList::GetFolderFilter(const Variant& F) const {
    return folderFilter(F, QString());
}

cLinkList::SqlFilter cLinkList::GetFolderFilterQualified(const Variant& F) const {
    return folderFilter(F, kLinks_cLinkList_load + QLatin1Char('.'));
}

cLinkList::SqlFilter cLinkList::GetUserFilter() const {
    if (isAdministrator())
        return {};
    if (gUserName.isEmpty())
        return {QStringLiteral("(USERNAME Is Null OR USERNAME='0' OR SHARED=-1)"), {}};
    return {QStringLiteral("(USERNAME=? OR USERNAME Is Null OR USERNAME='0' OR SHARED=-1)"),
            {Variant(gUserName)}};
}

cLinkList::SqlFilter cLinkList::GetFoldersMachineFilter(const std::vector<int32_t>& FoldArr) const {
    if (gUserRole != 2)
        return {};
    SqlFilter filter;
    filter.params.assign(FoldArr.begin(), FoldArr.end());
    QStringList folders;
    for (size_t i = 0; i < FoldArr.size(); ++i)
        folders << QStringLiteral("FOLDER_ID=?");
    const QString machine = GetMachineName().toString();
    filter.text =
        QLatin1Char('(') + folders.join(QStringLiteral(" OR ")) + QStringLiteral(") AND ");
    if (machine.isEmpty()) {
        filter.text += QStringLiteral("MACHINE Is Not Null");
    } else {
        filter.text += QStringLiteral("(MACHINE<>? OR MACHINE Is Null) ");
        filter.params.push_back(Variant(machine));
    }
    return filter;
}

cLinkList::SqlFilter cLinkList::GetPageCountSql(const Variant& FolderId) const {
    if (!HasValue(FolderId))
        return {};
    SqlFilter heads = GetFolderFilterQualified(FolderId);
    heads.text = QStringLiteral("SELECT PageCount.HeadPage, Count(PageCount.HeadPage) AS PageNo "
                                "FROM T_LINKS AS PageCount "
                                "INNER JOIN T_LINKS ON PageCount.HeadPage = T_LINKS.LINK_ID "
                                " WHERE ") +
                 heads.text +
                 QStringLiteral(" GROUP BY PageCount.HeadPage "
                                "HAVING (((Count(PageCount.HeadPage))>0))");
    return heads;
}

namespace {

constexpr size_t kBatchRows = 4096;

// The columns the list shows, in the order both load roads read them.
const QString kLinkListColumns =
    QStringLiteral("LINK_ID, NO, NAME, PATH, DATE_OPEN, UserName, MACHINE");

// The list's columns of every link that meets the condition, handed on in
// batches: a big folder is never held as records and as rows at once.
void readLinkRows(const ado::SqlCondition& where,
                  const std::function<void(std::vector<LinkRecord>&)>& batch) {
    cDbConnect db;
    db.Connect(gDbPath);
    ado::Recordset rs = db.OpenTABLE(kLinks_cLinkList_load, Variant(where.text),
                                     ado::adOpenForwardOnly, where.params, kLinkListColumns);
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

std::vector<LinkRecord> readLinkRows(const ado::SqlCondition& where) {
    std::vector<LinkRecord> all;
    readLinkRows(where, [&](std::vector<LinkRecord>& rows) {
        all.insert(all.end(), std::make_move_iterator(rows.begin()),
                   std::make_move_iterator(rows.end()));
    });
    return all;
}

} // namespace

cLinkList::SqlFilter cLinkList::FolderRowsFilter(const Variant& FOLDER) const {
    SqlFilter where;
    where.add(GetFolderFilter(FOLDER));
    where.add(QStringLiteral("HeadPage Is Null"));
    return where;
}

std::vector<LinkRecord> cLinkList::ReadFolderRows(const Variant& FOLDER) const {
    if (!HasValue(FOLDER))
        return {};
    return readLinkRows(FolderRowsFilter(FOLDER));
}

std::vector<Variant> cLinkList::ReadMultipageHeads(const Variant& FolderId) const {
    const SqlFilter sql = GetPageCountSql(FolderId);
    if (sql.empty())
        return {};
    cDbConnect db;
    db.Connect(gDbPath);
    ado::Recordset rs = db.OpenSQLRS(sql.text, ado::adOpenForwardOnly, sql.params);
    const ado::Field head = rs["HeadPage"];
    std::vector<Variant> heads;
    for (; !rs.Eof(); rs.MoveNext())
        heads.push_back(head.Value());
    db.CloseConnection();
    return heads;
}

std::vector<LinkRecord> cLinkList::ReadPageRows(const Variant& headId) const {
    SqlFilter where;
    where.add(GetUserFilter());
    where.add(QStringLiteral("HeadPage=?"), {headId});
    return readLinkRows(where);
}

void cLinkList::FillList(const std::vector<LinkRecord>& rows) {
    lvPwCtl& list = lv();
    list.ListItems().Clear();
    AppendListRows(rows);
    list.setSelectedItem(nullptr);
    list.setDropHighlight(nullptr);
}

namespace {

// A link's key for the list's number index: 0 when its number is not a
// whole positive number (the key is then written out).
uint64_t linkKeyCode(const Variant& id) {
    switch (id.kind()) {
    case Variant::Integer:
    case Variant::Long:
    case Variant::LongLong:
        return ListItem::numberKeyOf(QLatin1Char('L'), id.toLongLong());
    default:
        return 0;
    }
}

// cLinkList::LinkIcon of a path in UTF-8.
QString linkIconOf(QByteArrayView path) {
    const qsizetype dot = path.lastIndexOf('.');
    const QByteArrayView ext = dot < 0 ? QByteArrayView() : path.sliced(dot + 1);
    char16_t wide[16];
    if (ext.size() <= qsizetype(std::size(wide))) {
        qsizetype n = 0;
        for (; n < ext.size() && static_cast<unsigned char>(ext[n]) < 0x80; ++n)
            wide[n] = static_cast<unsigned char>(ext[n]);
        if (n == ext.size())
            return cLinkList::IconOfExtension(QStringView(wide, n));
    }
    return cLinkList::IconOfExtension(QString::fromUtf8(ext));
}

// A link's row added to the list from its values and its texts in UTF-8.
void appendRow(::ListItems& items, const Variant& id, const Variant& number,
               const Variant& dateOpen, QByteArrayView name, QByteArrayView path,
               QByteArrayView user, QByteArrayView machine) {
    // The number and date texts are short: written in place, kept aside when not.
    char numberText[cLinkList::kShortCellText];
    char dateText[cLinkList::kShortCellText];
    QByteArray numberLong, dateLong;
    int numberSize = cLinkList::NumberTextInto(number, numberText);
    if (numberSize < 0)
        numberLong = cLinkList::NumberText(number).toUtf8();
    int dateSize = cLinkList::DateTextInto(dateOpen, dateText);
    if (dateSize < 0)
        dateLong = cLinkList::DateText(dateOpen).toUtf8();
    const std::initializer_list<QByteArrayView> cells{
        name, numberSize >= 0 ? QByteArrayView(numberText, numberSize) : QByteArrayView(numberLong),
        path, dateSize >= 0 ? QByteArrayView(dateText, dateSize) : QByteArrayView(dateLong),
        user, machine};
    const Variant icon(linkIconOf(path));
    if (const uint64_t key = linkKeyCode(id)) {
        items.AddUtf8(key, cells, icon);
        return;
    }
    // A number no index key can hold: its key written out.
    ListItem* item = items.Add(Variant(), Variant(QStringLiteral("L") + id.toString()), QString(),
                               Variant(), icon);
    item->setCellsUtf8(cells);
}

// The UTF-8 texts of a record's text columns, in buffers kept from row to row.
class RowTexts {
public:
    QByteArrayView utf8(int column, const Variant& value) {
        QByteArray& out = m_texts[size_t(column)];
        const QString text = value.toString();
        bool ascii = true;
        for (QChar c : text)
            ascii = ascii && c.unicode() < 0x80;
        if (!ascii) {
            out = text.toUtf8();
            return out;
        }
        out.resize(text.size());
        char* p = out.data();
        for (QChar c : text)
            *p++ = static_cast<char>(c.unicode());
        return out;
    }

private:
    std::array<QByteArray, 4> m_texts;
};

} // namespace

void cLinkList::AppendListRows(const std::vector<LinkRecord>& rows) {
    ::ListItems& items = lv().ListItems();
    if (lv().ColumnHeaders().Count() >= kListColumns) {
        items.Reserve(items.Count() + int(rows.size()));
        RowTexts texts;
        for (const LinkRecord& row : rows)
            appendRow(items, row.linkId, row.number, row.dateOpen, texts.utf8(0, row.name),
                      texts.utf8(1, row.path), texts.utf8(2, row.userName),
                      texts.utf8(3, row.machine));
        return;
    }
    for (const LinkRecord& row : rows) {
        ListItem* item = items.Add(Variant(), Variant(QStringLiteral("L") + row.linkId.toString()),
                                   QString(), Variant(), Variant(LinkIcon(row.path)));
        item->setText(NzString(row.name));
        item->setSubItems(1, NumberText(row.number));
        item->setSubItems(2, NzString(row.path));
        item->setSubItems(3, DateText(row.dateOpen));
        item->setSubItems(4, NzString(row.userName));
        item->setSubItems(5, NzString(row.machine));
    }
}

bool cLinkList::AppendFolderRows(const SqlFilter& where) {
    ::ListItems& items = lv().ListItems();
    if (lv().ColumnHeaders().Count() < kListColumns)
        return false;
    cDbConnect db;
    db.Connect(gDbPath);
    std::unique_ptr<ado::RowReader> rows;
    try {
        rows = std::make_unique<ado::RowReader>(
            db.CNJET,
            QStringLiteral("SELECT ") + kLinkListColumns + QStringLiteral(" FROM ") +
                kLinks_cLinkList_load + QStringLiteral(" WHERE ") + where.text,
            where.params);
    } catch (const AppError& e) {
        // As a recordset that could not open answers its first field: with
        // the reason, shown once.
        if (IsErrorNumber(e, ado::errTableNotFound)) {
            ShowInvalidDatabaseBox();
            throw AppError(e).MarkFollowsFailure();
        }
        throw;
    }
    enum { Id, Number, Name, Path, DateOpen, User, Machine };
    while (rows->Next()) {
        const QByteArrayView path = rows->Utf8(Path);
        appendRow(items, rows->Value(Id), rows->Value(Number), rows->Value(DateOpen),
                  rows->Utf8(Name), path, rows->Utf8(User), rows->Utf8(Machine));
    }
    db.CloseConnection();
    return true;
}

void cLinkList::LoadListByFolder(const Variant& FOLDER, bool ForceReload) {
    lvPwCtl& list = lv();
    list.ListItems().Clear();
    if (!HasValue(FOLDER))
        return;
    try {
        const SqlFilter where = FolderRowsFilter(FOLDER);
        if (!AppendFolderRows(where))
            readLinkRows(where, [this](std::vector<LinkRecord>& rows) { AppendListRows(rows); });
        list.setSelectedItem(nullptr);
        list.setDropHighlight(nullptr);
        MarkMultipageDocuments(FOLDER);
    } catch (const AppError& e) {
        // A read that fails half-way shows no half folder.
        list.ListItems().Clear();
        qCWarning(lcDocModel) << "loading folder" << FOLDER.toString() << "failed:" << e.Number()
                              << e.Description();
        showError(e);
    }
}

void cLinkList::MarkMultipageDocuments(const Variant& FolderId) {
    if (!HasValue(FolderId))
        return;
    std::vector<Variant> heads;
    try {
        heads = ReadMultipageHeads(FolderId);
    } catch (const AppError& e) {
        showError(e);
        return;
    }
    for (const Variant& head : heads) {
        // A head missing from the list is reported and the others are still marked.
        try {
            ListItem* item = lv().ListItems().Item(Variant(QStringLiteral("L") + head.toString()));
            item->ListSubItems(1).setForeColor(QColor(kRed, 0, 0));
            lv().SetItemState(item->Index(), 1);
        } catch (const AppError& e) {
            showError(e);
        }
    }
}

int32_t cLinkList::IsExistInVisibleScope(const Variant& LinkPath, const QString& lkQu) {
    if (!HasValue(LinkPath) || IsBlankString(LinkPath))
        return 0;
    SqlFilter condition{QStringLiteral("PATH=?"), {Variant(NzString(LinkPath))}};
    const SqlFilter user = GetUserFilter();
    condition.add(user.text, user.params);
    cDbConnect db;
    db.Connect(gDbPath);
    ado::Recordset rs = db.OpenTABLE(kLinks_cLinkList_load, Variant(condition.text),
                                     ado::adOpenForwardOnly, condition.params);
    const int32_t id = rs.Eof() ? 0 : rs["LINK_ID"].Value().toInt();
    db.CloseConnection();
    return id;
}

Variant cLinkList::IsExistNotBelongLink(const std::vector<int32_t>& FoldArr) {
    if (FoldArr.empty())
        return Variant();
    const SqlFilter s = GetFoldersMachineFilter(FoldArr);
    if (s.empty())
        return Variant(false);
    cDbConnect db;
    db.Connect(gDbPath);
    ado::Recordset rs =
        db.OpenTABLE(kLinks_cLinkList_load, Variant(s.text), ado::adOpenForwardOnly, s.params);
    const bool found = !rs.Eof();
    db.CloseConnection();
    return Variant(found);
}
