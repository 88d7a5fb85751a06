// Loading a folder into the list, the visibility filters and the existence
// queries. Every value reaches the SQL as a bound parameter.

#include "cLinkList.h"

#include "app/data/ConnectionGlobals.h"
#include "app/data/cDbConnect.h"
#include "app/foundation/SystemHelpers.h"
#include "app/foundation/ValueConversions.h"
#include "app/users/CurrentUser.h"
#include "platform/ado/AdoConstants.h"
#include "platform/ado/Recordset.h"
#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"

#include <QColor>

namespace {

const QString kLinks = QStringLiteral("T_LINKS");
constexpr int kRed = 255; // stored colour of the number of a head with pages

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
    return folderFilter(F, kLinks + QLatin1Char('.'));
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

void cLinkList::LoadListByFolder(const Variant& FOLDER, bool ForceReload) {
    lvPwCtl& list = lv();
    if (!HasValue(FOLDER)) {
        list.ListItems().Clear();
        return;
    }
    cDbConnect db;
    try {
        list.ListItems().Clear();
        const SqlFilter w = GetFolderFilter(FOLDER);
        const QString where =
            w.empty() ? QStringLiteral("HeadPage Is Null")
                      : QLatin1Char('(') + w.text + QStringLiteral(") AND HeadPage Is Null");
        db.Connect(gDbPath);
        ado::Recordset rs = db.OpenTABLE(kLinks, Variant(where), ado::adOpenForwardOnly, w.params);
        const ado::Field id = rs["LINK_ID"];
        const ado::Field number = rs["NO"];
        const ado::Field name = rs["NAME"];
        const ado::Field linkPath = rs["PATH"];
        const ado::Field dateOpen = rs["DATE_OPEN"];
        const ado::Field user = rs["UserName"];
        const ado::Field machine = rs["MACHINE"];
        ::ListItems& items = list.ListItems();
        for (; !rs.Eof(); rs.MoveNext()) {
            const Variant linkId = id.Value();
            const Variant target = linkPath.Value();
            ListItem* item =
                items.Add(Variant(), Variant(QStringLiteral("L") + linkId.toString()),
                          NzString(name.Value()), Variant(), Variant(LinkIcon(target)));
            // The link's own number, as a new or saved row shows it.
            item->setSubItems(1, NumberText(number.Value()));
            item->setSubItems(2, NzString(target));
            item->setSubItems(3, DateText(dateOpen.Value()));
            item->setSubItems(4, NzString(user.Value()));
            item->setSubItems(5, NzString(machine.Value()));
        }
        for (QTreeWidgetItem* selected : list.lvObj().selectedItems())
            selected->setSelected(false);
        list.setSelectedItem(nullptr);
        list.setDropHighlight(nullptr);
        MarkMultipageDocuments(FOLDER);
        db.CloseConnection();
    } catch (const AppError& e) {
        showError(e);
    }
}

void cLinkList::MarkMultipageDocuments(const Variant& FolderId) {
    if (!HasValue(FolderId))
        return;
    const SqlFilter sql = GetPageCountSql(FolderId);
    if (sql.empty())
        return;
    cDbConnect db;
    try {
        db.Connect(gDbPath);
        ado::Recordset rs = db.OpenSQLRS(sql.text, ado::adOpenForwardOnly, sql.params);
        const ado::Field head = rs["HeadPage"];
        for (; !rs.Eof(); rs.MoveNext()) {
            // A head missing from the list is reported and the others are still marked.
            try {
                ListItem* item =
                    lv().ListItems().Item(Variant(QStringLiteral("L") + head.Value().toString()));
                item->ListSubItems(1).setForeColor(QColor(kRed, 0, 0));
                lv().SetItemState(item->Index(), 1);
            } catch (const AppError& e) {
                showError(e);
            }
        }
    } catch (const AppError& e) {
        showError(e);
    }
    db.CloseConnection();
}

int32_t cLinkList::IsExistInVisibleScope(const Variant& LinkPath, const QString& lkQu) {
    if (!HasValue(LinkPath) || IsBlankString(LinkPath))
        return 0;
    SqlFilter condition{QStringLiteral("PATH=?"), {Variant(NzString(LinkPath))}};
    const SqlFilter user = GetUserFilter();
    if (!user.empty()) {
        condition.text += QStringLiteral(" AND ") + user.text;
        condition.params.insert(condition.params.end(), user.params.begin(), user.params.end());
    }
    cDbConnect db;
    db.Connect(gDbPath);
    ado::Recordset rs =
        db.OpenTABLE(kLinks, Variant(condition.text), ado::adOpenForwardOnly, condition.params);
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
    ado::Recordset rs = db.OpenTABLE(kLinks, Variant(s.text), ado::adOpenForwardOnly, s.params);
    const bool found = !rs.Eof();
    db.CloseConnection();
    return Variant(found);
}
