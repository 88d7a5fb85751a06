#pragma once

#include "clsOutlookCustomButton.h"

#include "platform/office/MailApplication.h"

#include <QObject>

#include <memory>

// Keeps one button object on the mail program, made anew when a pass fails
// or the program has quit, and passes its clicks on. The main window drives
// it once a second.
class clsOutlookHolder : public QObject {
    Q_OBJECT
public:
    explicit clsOutlookHolder(std::shared_ptr<office::IMailConnector> connector);
    ~clsOutlookHolder() override;

    // One tick. A failure shows one box, and no further box until a tick
    // succeeds again.
    void QueryOutlookItems();

    clsOutlookCustomButton* objOutlook() const { return m_objOutlook.get(); }

signals:
    void MailItemBtnClick(const std::shared_ptr<office::IMailItem>& ActiveOLMailItem);
    void MailAtchBtnClick(const std::shared_ptr<office::IMailItem>& oMailItem);

private:
    void createButtonObject();

    std::shared_ptr<office::IMailConnector> m_connector;
    std::unique_ptr<clsOutlookCustomButton> m_objOutlook;
    bool m_inTick = false;
    bool m_failureShown = false;
};
