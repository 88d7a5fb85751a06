#include "T_LINK.h"

#include "DbIds.h"

#include "app/data/ConnectionGlobals.h"
#include "app/data/cDbConnect.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/ValueConversions.h"
#include "platform/ui/MsgBox.h"

namespace {

bool missing(const Variant& v) {
    return !HasValue(v) || IsBlankString(v);
}

ado::Recordset openLinkRow(cDbConnect& cn, const Variant& linkId) {
    cn.Connect(gDbPath);
    return cn.OpenTABLE(QStringLiteral("T_LINKS"), QStringLiteral("LINK_ID=?"), ado::adOpenKeyset,
                        ado::Params{IdParam(linkId)});
}

} // namespace

bool UpdateLinkName(LINK& link) {
    if (missing(link.Name)) {
        MsgBox(LangText(114), vbExclamation);
        return false;
    }
    cDbConnect cn;
    ado::Recordset rs = openLinkRow(cn, link.LINK_ID);
    if (rs.Eof())
        return false;
    rs[QStringLiteral("NAME")] = ToDbValue(link.Name, true);
    rs.Update();
    return true;
}

bool UpdateLinkPath(LINK& link) {
    if (missing(link.path)) {
        MsgBox(LangText(113), vbExclamation);
        return false;
    }
    cDbConnect cn;
    ado::Recordset rs = openLinkRow(cn, link.LINK_ID);
    if (rs.Eof())
        return false;
    rs[QStringLiteral("PATH")] = ToDbValue(link.path, true);
    struct Copy {
        const char* column;
        Variant LINK::*field;
    };
    static constexpr Copy copies[] = {
        {"FOLDER_ID", &LINK::FOLDER_ID}, {"NO", &LINK::No},         {"NAME", &LINK::Name},
        {"DATE_OPEN", &LINK::DATE_OPEN}, {"UserName", &LINK::User}, {"MACHINE", &LINK::MACHINE},
        {"NOTE", &LINK::NOTE},
    };
    for (const Copy& c : copies)
        link.*c.field = rs[c.column].Value();
    rs.Update();
    return true;
}
