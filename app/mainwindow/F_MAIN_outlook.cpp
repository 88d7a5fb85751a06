#include "F_MAIN.h"

#include "app/integration/clsOutlookHolder.h"

void F_MAIN::CreateOutlookHolder() {
    if (m_outlook || !m_services.newOutlookHolder)
        return;
    m_outlook = m_services.newOutlookHolder();
    if (!m_outlook)
        return;
    connect(m_outlook.get(), &clsOutlookHolder::MailItemBtnClick, this,
            &F_MAIN::objOutlookHolder_MailItemBtnClick);
    connect(m_outlook.get(), &clsOutlookHolder::MailAtchBtnClick, this,
            &F_MAIN::objOutlookHolder_MailAtchBtnClick);
}
