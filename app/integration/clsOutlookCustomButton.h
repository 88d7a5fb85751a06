#pragma once

#include "platform/office/MailApplication.h"

#include <QImage>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

// Keeps the bar "Tallybook" with its two buttons on the open mail windows of
// the mail program and turns the buttons' clicks into events that carry the
// active window's mail.
class clsOutlookCustomButton : public QObject {
    Q_OBJECT
public:
    // Attaches to the mail program (starting it without a window when it does
    // not run). Throws AppError when it cannot.
    explicit clsOutlookCustomButton(office::IMailConnector& connector);
    // Takes the bars off the open mail windows unless the program has quit.
    ~clsOutlookCustomButton() override;

    // The face of buttons added from now on; none until the holder sets it.
    QImage BtnIcon;

    // The program has a main window open.
    bool IsOutlookOn();
    // One pass over the open mail windows: the number of windows, 0 for none,
    // -1 on any failure.
    int16_t CreateButtonOnAllMailItems(const QString& caption);
    void RemoveBarFromAllMailItems(const QString& barName);

    bool IsOutlookExit() const { return m_isOutlookExit; }
    bool IsButtonCreate() const { return m_isButtonCreate; }
    QString CommandBarName() const { return m_commandBarName; }
    QString ButtonCaption() const { return m_buttonCaption; }
    // 0 after the program quit, else the number of buttons on the current bar.
    int16_t Count();

signals:
    void MailItemBtnClick(const std::shared_ptr<office::IMailItem>& ActiveOLMailItem);
    void MailAtchBtnClick(const std::shared_ptr<office::IMailItem>& oMailItem);
    void OnOutlookExited();

private:
    void AddOutlookButton(const std::shared_ptr<office::IMailCommandBar>& bar,
                          const QString& caption, const QString& tag);
    std::shared_ptr<office::IMailCommandBar> findBar(office::IMailInspector& inspector,
                                                     const QString& name);
    std::shared_ptr<office::IMailCommandBar> addBar(office::IMailInspector& inspector);
    void bind(std::shared_ptr<office::IMailButton>& slot, QMetaObject::Connection& connection,
              std::shared_ptr<office::IMailButton> button,
              void (clsOutlookCustomButton::*handler)(office::IMailButton*));
    std::shared_ptr<office::IMailItem> activeMailItem();

    void Ex_NewInspector(const std::shared_ptr<office::IMailInspector>& inspector);
    void CustomButton_Click(office::IMailButton* Ctrl);
    void SvAtchButton_Click(office::IMailButton* Ctrl);
    void OL_Quit();
    void OL_Startup();

    std::shared_ptr<office::IMailApplication> OL;
    std::shared_ptr<office::IMailCommandBar> m_currentBar;
    std::shared_ptr<office::IMailButton> CustomButton;
    std::shared_ptr<office::IMailButton> SvAtchButton;
    QMetaObject::Connection m_customClick;
    QMetaObject::Connection m_attachClick;
    QString m_commandBarName;
    QString m_buttonCaption;
    QString m_attachCaption;
    bool m_isOutlookExit = false;
    bool m_isButtonCreate = false;
};
