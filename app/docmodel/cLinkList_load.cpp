// Loading a folder into the list, the visibility filters and the existence
// queries. Every value reaches the SQL as a bound parameter.

#include "cLinkList.h"

#include "DocModelLog.h"
#include "LinkListStore.h"

#include "app/data/ConnectionErrors.h"
#include "app/foundation/SystemHelpers.h"
#include "app/foundation/ValueConversions.h"
#include "app/users/CurrentUser.h"
#include "app/widgets/SlicedListFill.h"
#include "platform/ado/AdoConstants.h"
#include "platform/ado/AdoError.h"
#include "platform/core/AppError.h"
#include "platform/core/HeapPolicy.h"
#include "platform/ui/MsgBox.h"

#include <QColor>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <array>

namespace {

constexpr int kRed = 255;       // stored colour of the number of a head with pages
constexpr int kListColumns = 6; // name, number, path, date opened, user, computer
// The freed pages go back once the folder's last rows are painted, not in
// the turn that posts that paint.
constexpr int kReturnPagesAfterMs = 100;

} // namespace

cLinkList::SqlFilter cLinkList::GetFolderFilter(const Variant& F) const {
    return LinkListStore::FolderFilter(F);
}

cLinkList::SqlFilter cLinkList::GetFolderFilterQualified(const Variant& F) const {
    return LinkListStore::FolderFilter(F, QStringLiteral("T_LINKS."));
}

cLinkList::SqlFilter cLinkList::GetUserFilter() const {
    return LinkListStore::UserFilter();
}

cLinkList::SqlFilter cLinkList::GetFoldersMachineFilter(const std::vector<int32_t>& FoldArr) const {
    return LinkListStore::FoldersMachineFilter(FoldArr);
}

cLinkList::SqlFilter cLinkList::GetPageCountSql(const Variant& FolderId) const {
    return LinkListStore::PageCountSql(FolderId);
}

cLinkList::SqlFilter cLinkList::FolderRowsFilter(const Variant& FOLDER) const {
    SqlFilter where;
    where.add(GetFolderFilter(FOLDER));
    where.add(QStringLiteral("HeadPage Is Null"));
    return where;
}

std::vector<LinkRecord> cLinkList::ReadFolderRows(const Variant& FOLDER) const {
    if (!HasValue(FOLDER))
        return {};
    return LinkListStore::ReadLinks(FolderRowsFilter(FOLDER));
}

std::vector<Variant> cLinkList::ReadMultipageHeads(const Variant& FolderId) const {
    const SqlFilter sql = GetPageCountSql(FolderId);
    if (sql.empty())
        return {};
    return LinkListStore::ReadHeads(sql);
}

std::vector<LinkRecord> cLinkList::ReadPageRows(const Variant& headId) const {
    SqlFilter where;
    where.add(GetUserFilter());
    where.add(QStringLiteral("HeadPage=?"), {headId});
    return LinkListStore::ReadLinks(where);
}

void cLinkList::FillList(const std::vector<LinkRecord>& rows) {
    lvPwCtl& list = lv();
    endCheck();
    list.ListItems().Clear();
    AppendListRows(rows);
    list.setSelectedItem(nullptr);
    list.setDropHighlight(nullptr);
}

namespace {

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

// The icons of the extensions a fill has met: a folder holds a few kinds of
// document, and each row's icon is then found without making a text.
class IconsSeen {
public:
    const Variant& of(QByteArrayView path) {
        const qsizetype dot = path.lastIndexOf('.');
        const QByteArrayView ext = dot < 0 ? QByteArrayView() : path.sliced(dot + 1);
        for (const auto& [seen, icon] : m_seen)
            if (seen == ext)
                return icon;
        if (m_seen.size() >= kMost)
            m_seen.erase(m_seen.begin());
        return m_seen.emplace_back(ext.toByteArray(), Variant(linkIconOf(path))).second;
    }

private:
    static constexpr size_t kMost = 16;
    std::vector<std::pair<QByteArray, Variant>> m_seen;
};

// The text of a row's number or date cell: written in place when short,
// kept aside when not.
class CellText {
public:
    // write(out) writes a short text and gives its size, or -1 when the text
    // is longer; longText() then gives it.
    template <typename Write, typename Long> CellText(Write write, Long longText) {
        m_size = write(m_text);
        if (m_size < 0)
            m_long = longText().toUtf8();
    }
    QByteArrayView view() const {
        return m_size >= 0 ? QByteArrayView(m_text, m_size) : QByteArrayView(m_long);
    }

private:
    char m_text[cLinkList::kShortCellText];
    int m_size = 0;
    QByteArray m_long;
};

// A number as a record holds it, or a whole one as the folder's read gives it.
template <typename Number> CellText numberText(const Number& number) {
    return CellText([&](char* out) { return cLinkList::NumberTextInto(number, out); },
                    [&] { return cLinkList::NumberText(Variant(number)); });
}

// A valid day stands for the date opened.
CellText dateText(const QDate& dayOpened, const Variant& dateOpen) {
    return CellText(
        [&](char* out) {
            return dayOpened.isValid() ? cLinkList::DayTextInto(dayOpened, out)
                                       : cLinkList::DateTextInto(dateOpen, out);
        },
        [&] { return cLinkList::DateText(dateOpen); });
}

// A link's row added to the list from its key (0 when the id is no whole
// positive number: idOf() then gives the id, whose key is written out), its
// number and date texts and its texts in UTF-8.
template <typename IdOf>
void appendLinkRow(::ListItems& items, IconsSeen& icons, uint64_t key, IdOf idOf,
                   const CellText& number, const CellText& date, QByteArrayView name,
                   QByteArrayView path, QByteArrayView user, QByteArrayView machine) {
    const std::initializer_list<QByteArrayView> cells{name,        number.view(), path,
                                                      date.view(), user,          machine};
    if (key)
        items.AddUtf8(key, cells, icons.of(path));
    else
        cLinkList::AppendLinkRow(items, key, idOf(), cells, icons.of(path));
}

// A record's row (its values as a record holds them).
void appendRow(::ListItems& items, IconsSeen& icons, const Variant& id, const Variant& number,
               const Variant& dateOpen, QByteArrayView name, QByteArrayView path,
               QByteArrayView user, QByteArrayView machine) {
    appendLinkRow(
        items, icons, cLinkList::LinkKeyCode(id), [&] { return id; }, numberText(number),
        dateText(QDate(), dateOpen), name, path, user, machine);
}

// A row of the folder's read, its whole numbers used as they come.
void appendCells(::ListItems& items, IconsSeen& icons, const LinkCells& row) {
    const auto idOf = [&] { return row.id ? Variant(*row.id) : *row.idValue; };
    const uint64_t key = row.id ? ListItem::numberKeyOf(QLatin1Char('L'), *row.id)
                                : cLinkList::LinkKeyCode(*row.idValue);
    const CellText number = row.number ? numberText(*row.number) : numberText(*row.numberValue);
    appendLinkRow(items, icons, key, idOf, number, dateText(row.dayOpened, *row.dateOpen), row.name,
                  row.path, row.userName, row.machine);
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

uint64_t cLinkList::LinkKeyCode(const Variant& id) {
    switch (id.kind()) {
    case Variant::Integer:
    case Variant::Long:
    case Variant::LongLong:
        return ListItem::numberKeyOf(QLatin1Char('L'), id.toLongLong());
    default:
        return 0;
    }
}

ListItem* cLinkList::AppendLinkRow(::ListItems& items, uint64_t key, const Variant& id,
                                   std::initializer_list<QByteArrayView> cells,
                                   const Variant& smallIcon) {
    if (key)
        return items.AddUtf8(key, cells, smallIcon);
    // A number no index key can hold: its key written out.
    ListItem* item = items.Add(Variant(), Variant(QStringLiteral("L") + id.toString()), QString(),
                               Variant(), smallIcon);
    item->setCellsUtf8(cells);
    return item;
}

void cLinkList::AppendListRows(const std::vector<LinkRecord>& rows) {
    ::ListItems& items = lv().ListItems();
    if (lv().ColumnHeaders().Count() >= kListColumns) {
        items.Reserve(items.Count() + int(rows.size()));
        RowTexts texts;
        IconsSeen icons;
        for (const LinkRecord& row : rows)
            appendRow(items, icons, row.linkId, row.number, row.dateOpen, texts.utf8(0, row.name),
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

void cLinkList::LoadListByFolder(const Variant& FOLDER, bool /*ForceReload*/,
                                 std::function<void()> listed) {
    lvPwCtl& list = lv();
    m_folderLoad = std::make_shared<int>(0);
    endCheck();
    list.ListItems().Clear();
    if (!HasValue(FOLDER))
        return;
    // A read that fails half-way shows no half folder.
    const auto failed = [&list, FOLDER](const AppError& e) {
        list.ListItems().Clear();
        qCWarning(lcDocModel) << "loading folder" << FOLDER.toString() << "failed:" << e.Number()
                              << e.Description();
        showError(e);
    };
    std::function<ReadAhead::Next(LinkCells&)> next;
    try {
        const SqlFilter where = FolderRowsFilter(FOLDER);
        if (list.ColumnHeaders().Count() < kListColumns) {
            LinkListStore::ReadLinks(
                where, [this](std::vector<LinkRecord>& rows) { AppendListRows(rows); });
            list.setSelectedItem(nullptr);
            list.setDropHighlight(nullptr);
            MarkMultipageDocuments(FOLDER);
            if (listed)
                listed();
            return;
        }
        next = LinkListStore::OpenLinkCells(where);
    } catch (const AppError& e) {
        // As a recordset that could not open answers its first field: with
        // the reason, shown once.
        if (IsErrorNumber(e, ado::errTableNotFound)) {
            ShowInvalidDatabaseBox();
            failed(AppError(e).MarkFollowsFailure());
        } else {
            failed(e);
        }
        return;
    }
    list.setSelectedItem(nullptr);
    list.setDropHighlight(nullptr);
    // The first page now, the rest in slices between the window's events;
    // what needs every row waits for the last.
    auto done = std::make_shared<bool>(false);
    ::ListItems& items = list.ListItems();
    auto addRow = [next = std::move(next), done, &items, icons = IconsSeen(),
                   row = LinkCells()]() mutable -> SlicedListFill::Step {
        switch (next(row)) {
        case ReadAhead::Next::End:
            *done = true;
            return false;
        case ReadAhead::Next::Later:
            return SlicedListFill::Step::Later;
        case ReadAhead::Next::Row:
            break;
        }
        appendCells(items, icons, row);
        return true;
    };
    const std::weak_ptr<int> load = m_folderLoad;
    const auto complete = [this, load, FOLDER, listed = std::move(listed)] {
        if (load.expired())
            return;
        MarkMultipageDocuments(FOLDER);
        if (listed)
            listed();
        // The load's passing blocks (the reader's, the sort's, the rows the
        // list held before) are free by now; the allocator would keep their
        // pages for good.
        QTimer::singleShot(kReturnPagesAfterMs, [] { heap::ReturnFreePages(); });
    };
    // Moved in: the reader, and the session it holds, go with the last row.
    const SlicedListFill* fill = SlicedListFill::Start(
        list.lvObj(), std::move(addRow),
        [failed](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const AppError& e) {
                failed(e);
            }
        },
        SlicedListFill::kBrisk);
    if (fill)
        QObject::connect(fill, &SlicedListFill::Finished, &list, [&list, complete] {
            // In a turn of its own: the last slice's turn sorts every row.
            QTimer::singleShot(0, &list, complete);
        });
    else if (*done)
        complete();
}

void cLinkList::MarkMultipageDocuments(const Variant& FolderId) {
    markMultipageHeads(FolderId, {});
}

void cLinkList::markMultipageHeads(const Variant& FolderId, const QSet<QString>& onlyKeys) {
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
        const QString key = QStringLiteral("L") + head.toString();
        if (!onlyKeys.isEmpty() && !onlyKeys.contains(key))
            continue;
        // A head missing from the list is reported and the others are still marked.
        try {
            ListItem* item = lv().ListItems().Item(Variant(key));
            item->ListSubItems(1).setForeColor(QColor(kRed, 0, 0));
            lv().SetItemState(item->Index(), 1);
        } catch (const AppError& e) {
            showError(e);
        }
    }
}

void cLinkList::listRowsAddedMeanwhile(int32_t fromNo, int32_t toNo) {
    if (!lvLinks || toNo <= fromNo || !HasValue(FOLDER_ID))
        return;
    SqlFilter where = FolderRowsFilter(FOLDER_ID);
    where.add(QStringLiteral("NO>=? AND NO<?"), {Variant(fromNo), Variant(toNo)});
    std::vector<LinkRecord> rows;
    QSet<QString> keys;
    for (LinkRecord& row : LinkListStore::ReadLinks(where)) {
        if (FindLinkItem(row.linkId))
            continue;
        keys.insert(QStringLiteral("L") + row.linkId.toString());
        rows.push_back(std::move(row));
    }
    if (rows.empty())
        return;
    AppendListRows(rows);
    markMultipageHeads(FOLDER_ID, keys);
}

bool SameLinkPath(const QString& a, const QString& b) {
    if (a == b)
        return true;
    // Two names that differ in case are two files; a web address's scheme
    // and host are read without regard to case (QUrl lowers both).
    const QUrl first(a, QUrl::StrictMode);
    const QUrl second(b, QUrl::StrictMode);
    return first.isValid() && second.isValid() && !first.host().isEmpty() && first == second;
}

int32_t cLinkList::IsExistInVisibleScope(const Variant& LinkPath, const QString& lkQu) {
    if (!HasValue(LinkPath) || IsBlankString(LinkPath))
        return 0;
    const QString wanted = NzString(LinkPath);
    // The column compares without regard to case; the exact path is chosen
    // from what it finds.
    SqlFilter condition{QStringLiteral("PATH=?"), {Variant(wanted)}};
    const SqlFilter user = GetUserFilter();
    condition.add(user.text, user.params);
    return LinkListStore::FirstLinkIdWithPath(
        condition, [&wanted](const QString& stored) { return SameLinkPath(stored, wanted); });
}

Variant cLinkList::IsExistNotBelongLink(const std::vector<int32_t>& FoldArr) {
    if (FoldArr.empty())
        return Variant();
    const SqlFilter s = GetFoldersMachineFilter(FoldArr);
    if (s.empty())
        return Variant(false);
    return Variant(LinkListStore::AnyLink(s));
}
