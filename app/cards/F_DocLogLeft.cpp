/*
 * Supplies the left-to-right twin of the log viewer: Load goes through LoadForm with gLoaded, and
 * the constructor hands DocLogForm the texts and calendar places of kLeft.
 */
#include "F_DocLogLeft.h"

#include "app/foundation/FormHelpers.h"

namespace {

// The guarded pointer turns null by itself when the form is deleted.
QPointer<F_DocLogLeft> gLoaded;

const DocLogForm::Twin kLeft{DocLogForm::Direction::LeftToRight,
                             "Date From:",
                             "Date To:",
                             "User:",
                             "chose file of interest to show file event log",
                             80,
                             2800};

} // namespace

F_DocLogLeft* F_DocLogLeft::Load(cDocLog& docLog, bool restrictBrowsing) {
    return LoadForm(gLoaded, docLog, restrictBrowsing);
}

F_DocLogLeft::F_DocLogLeft(cDocLog& docLog, bool restrictBrowsing)
    : DocLogForm(docLog, restrictBrowsing, kLeft) {
    setObjectName(QStringLiteral("F_DocLogLeft"));
}
