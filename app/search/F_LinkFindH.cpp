/*
 * Gives the shared search window its right-to-left form: Hebrew captions and a direction, passed
 * to LinkFindForm, which builds and runs the window.
 */
#include "F_LinkFindH.h"

#include "app/foundation/FormHelpers.h"

namespace {

// Turns null by itself when the window is deleted, so no dangling pointer is left here.
QPointer<F_LinkFindH> gLoaded;

const LinkFindForm::Twin kRight{LinkFindDirection::RightToLeft,
                                ":מפתח המיון",
                                ":מתאריך",
                                ":לתאריך",
                                ":חפש בתיקיה",
                                ":חפש טכסט",
                                "חפש בשמות ",
                                "חפש בהערות ",
                                "לחץ כן כדי להוציא לוח אפשרויות חיפוש נוספות"};

} // namespace

F_LinkFindH* F_LinkFindH::Load(std::shared_ptr<ILinkFindHost> host) {
    return LoadForm(gLoaded, host);
}

F_LinkFindH::F_LinkFindH(std::shared_ptr<ILinkFindHost> host)
    : LinkFindForm(std::move(host), kRight) {
    setObjectName(QStringLiteral("F_LinkFindH"));
}
