#include "clsOutlookHolder.h"

#include "app/foundation/F_ACTIVEX.h"

#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"

#include <QCoreApplication>

namespace {

const QString kMailCaption = QStringLiteral("Save With Tallybook");

} // namespace

clsOutlookHolder::clsOutlookHolder(std::shared_ptr<office::IMailConnector> connector)
    : m_connector(std::move(connector)) {}

clsOutlookHolder::~clsOutlookHolder() = default;

void clsOutlookHolder::createButtonObject() {
    m_objOutlook.reset();
    m_objOutlook = std::make_unique<clsOutlookCustomButton>(*m_connector);
    connect(m_objOutlook.get(), &clsOutlookCustomButton::MailItemBtnClick, this,
            &clsOutlookHolder::MailItemBtnClick);
    connect(m_objOutlook.get(), &clsOutlookCustomButton::MailAtchBtnClick, this,
            &clsOutlookHolder::MailAtchBtnClick);
}

void clsOutlookHolder::QueryOutlookItems() {
    // The icon step lets window messages run, and a box runs its own loop:
    // a tick that comes meanwhile waits for the next second.
    if (m_inTick)
        return;
    m_inTick = true;
    struct Leave {
        bool& flag;
        ~Leave() { flag = false; }
    } leave{m_inTick};
    try {
        if (!m_objOutlook) {
            createButtonObject();
        } else if (m_objOutlook->BtnIcon.isNull()) {
            const QImage face = F_ACTIVEX::instance().picTallybookIcon.toImage();
            QCoreApplication::processEvents();
            if (m_objOutlook)
                m_objOutlook->BtnIcon = face;
        }
        if (m_objOutlook && m_objOutlook->CreateButtonOnAllMailItems(kMailCaption) < 0)
            createButtonObject();
        m_failureShown = false;
    } catch (const AppError& e) {
        // The same failure comes back every second: one box until a tick
        // gets through again.
        if (m_failureShown)
            return;
        m_failureShown = true;
        MsgBox(QStringLiteral("clsOutlookToolbar.QueryOutlookItems.Error: ") + e.Description(),
               vbOKOnly);
    }
}
