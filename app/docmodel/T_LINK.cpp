#include "T_LINK.h"

#include "DbIds.h"
#include "ItemNames.h"

#include "app/data/ConnectionGlobals.h"
#include "app/data/cDbConnect.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/ValueConversions.h"
#include "platform/ado/Transaction.h"
#include "platform/ui/MsgBox.h"

namespace {

// Writes `value` into `column` of the link's row; `more` sees the row before
// it is stored. A missing value shows text `missingText` and writes nothing.
template <class More>
bool writeLinkField(const LINK& link, const Variant& value, const char* column, int missingText,
                    More more) {
    if (IsMissingValue(value)) {
        MsgBox(LangText(missingText), vbExclamation);
        return false;
    }
    cDbConnect cn;
    cn.Connect(gDbPath);
    ado::Recordset rs = cn.OpenTABLE(QStringLiteral("T_LINKS"), QStringLiteral("LINK_ID=?"),
                                     ado::adOpenKeyset, ado::Params{IdParam(link.LINK_ID)});
    if (rs.Eof())
        return false;
    rs[column] = ToDbValue(value, true);
    more(rs);
    rs.Update();
    return true;
}

} // namespace

bool UpdateLinkName(LINK& link) {
    if (HasValue(link.Name)) {
        if (const QString why = InvalidItemNameReason(NzString(link.Name)); !why.isEmpty()) {
            MsgBox(why, vbExclamation);
            return false;
        }
    }
    return writeLinkField(link, link.Name, "NAME", 114, [](ado::Recordset&) {});
}

bool UpdateLinkPath(LINK& link) {
    struct Copy {
        const char* column;
        Variant LINK::*field;
    };
    static constexpr Copy copies[] = {
        {"FOLDER_ID", &LINK::FOLDER_ID}, {"NO", &LINK::No},         {"NAME", &LINK::Name},
        {"DATE_OPEN", &LINK::DATE_OPEN}, {"UserName", &LINK::User}, {"MACHINE", &LINK::MACHINE},
        {"NOTE", &LINK::NOTE},
    };
    return writeLinkField(link, link.path, "PATH", 113, [&](ado::Recordset& rs) {
        for (const Copy& c : copies)
            link.*c.field = rs[c.column].Value();
    });
}

bool DeleteLinkRow(const Variant& linkId) {
    cDbConnect cn;
    cn.Connect(gDbPath);
    ado::Transaction transaction(cn.CNJET);
    const ado::Params id{IdParam(linkId)};
    cn.CNJET.Execute(QStringLiteral("DELETE FROM T_LINK_INDEX WHERE LINK_ID=?"), id);
    const long removed =
        cn.CNJET.Execute(QStringLiteral("DELETE FROM T_LINKS WHERE LINK_ID=?"), id);
    transaction.Commit();
    return removed > 0;
}
