/*
 * Brings a loaded search window to its starting state in one pass, from caption and layout to the
 * character set and the result list's link object.
 */
#include "clsLinkFindForm.h"

#include "LinkFindForm.h"

#include "SearchLog.h"
#include "app/docmodel/cLinkList.h"
#include "app/docmodel/lvPwCtl.h"
#include "app/foundation/LangTable.h"
#include "app/widgets/ComboCtl.h"
#include "app/widgets/SlideCalendar.h"

#include <QFrame>
#include <QLineEdit>

void clsLinkFindForm::InitiateForm() {
    LinkFindForm* form = FormLinkFind;
    // The QPointer turns null once the form is destroyed, so a late call ends here.
    if (!form)
        return;
    form->setWindowTitle(LangText(73));
    form->AdoptToScreen();
    form->Frame_Tool1->update();
    form->Find_STRING->setEnabled(false);
    form->FrameButFind->hide();
    form->Load_CBox_KEYS();
    form->Define_LINK_LIST();
    form->Calendar1->setSelectedDate(QDate::currentDate());
    form->tvFoldChose_DefineTree();
    // Stored before the combo box below reads it.
    FontCharset = CharsetOfLanguage(gLanguage);
    form->SortKey->setFontCharset(FontCharset);
    if (form->isRightToLeft())
        form->SortKey->setTextAlign(3);
    form->OLinkList->lvLinks = form->LinkList;
}
