#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// A message with one button, on top of other windows, read left to right or
// right to left as gDialogRightToLeft says.
class F_dlgOk : public QDialog {
    Q_OBJECT
public:
    // The loaded box, or a new one showing gDialogText.
    static F_dlgOk* Load(QWidget* owner = nullptr);
    // Loads a new instance; Load keeps the form single.
    explicit F_dlgOk(QWidget* owner);

    QLabel* lblMessage;
    QLabel* Image1;
    QPushButton* cmdOk;

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
};

// Fills a message label from gDialogText and gDialogRightToLeft.
void FillDialogMessage(QLabel* label);
