/*
 * Supplies the right-to-left twin of the log viewer: Load goes through LoadForm with a pointer of
 * this class, and the constructor hands DocLogForm the texts and calendar places of kRight.
 */
#include "F_DocLogRight.h"

#include "app/foundation/FormHelpers.h"

namespace {

// Separate from the left twin's pointer, so loading one twin does not replace the other.
QPointer<F_DocLogRight> gLoaded_F_DocLogRight;

const DocLogForm::Twin kRight{DocLogForm::Direction::RightToLeft,
                              ":מתאריך",
                              ":לתאריך",
                              ":משתמש",
                              "נא לבחור קובץ שהיסטורית אירועי פתיחתו ברצונך להציג",
                              80,
                              2800};

} // namespace

F_DocLogRight* F_DocLogRight::Load(cDocLog& docLog, bool restrictBrowsing) {
    return LoadForm(gLoaded_F_DocLogRight, docLog, restrictBrowsing);
}

F_DocLogRight::F_DocLogRight(cDocLog& docLog, bool restrictBrowsing)
    : DocLogForm(docLog, restrictBrowsing, kRight) {
    setObjectName(QStringLiteral("F_DocLogRight"));
}
