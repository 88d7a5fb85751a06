#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The shell watcher library's about box: product, version, legal notice and a
// contact label that starts a mail to the contact address.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kProductName = "Tallybook Shell Watcher";
    static constexpr const char* kLegalNotice = "Copyright (C) The Tallybook developers";
    static constexpr const char* kContactAddress = "tallybook@localhost";

    explicit frmAbout(QWidget* parent = nullptr);

    QLabel* lblProduct = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblLegal = nullptr;
    QLabel* lblMail = nullptr;
    QPushButton* cmdOK = nullptr;

    // The contact label was clicked: a new mail to the contact address.
    void lblMail_Click();
};
