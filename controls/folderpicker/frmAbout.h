#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The folder library's about box. Its own namespace keeps it apart from the
// other control libraries' about boxes in one program.
namespace folderpicker {

class frmAbout : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kProductName = "Tallybook Folder Controls";
    static constexpr const char* kLegalNotice = "Copyright (C) The Tallybook developers";

    explicit frmAbout(QWidget* parent = nullptr);

    QLabel* lblProduct = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblLegal = nullptr;
    QPushButton* cmdOK = nullptr;
};

} // namespace folderpicker
