#pragma once

#include <QDialog>

class QPushButton;

// The shell watcher library's about box: its name and two notice lines.
// Its own namespace keeps it apart from the other libraries' about boxes.
namespace shellwatch {

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    QPushButton* cmdOK = nullptr;
};

} // namespace shellwatch
