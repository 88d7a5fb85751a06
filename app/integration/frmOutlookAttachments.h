#pragma once

#include "platform/office/MailItem.h"

#include <QWidget>

#include <memory>

class ListViewCtl;

// The attachments of one mail, one row each ("subject~~file name"); the
// window only shows them and is closed with its close box.
class frmOutlookAttachments : public QWidget {
    Q_OBJECT
public:
    // The main window hands over the mail it put in the pending item.
    explicit frmOutlookAttachments(std::shared_ptr<office::IMailItem> mail,
                                   QWidget* parent = nullptr);

    ListViewCtl* lvAttachementsList = nullptr;

protected:
    void changeEvent(QEvent* event) override;

private:
    void Form_Load();
    std::shared_ptr<office::IMailItem> m_mail;
};
