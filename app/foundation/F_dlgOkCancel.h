#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// A modeless question with "Ok" and "Cancel". It sets gDialogResult to -1
// when it loads, 1 on "Ok" and 0 on "Cancel"; closing the window leaves -1.
// Callers wait while a form named "F_dlgOkCancel" is loaded, then read it.
class F_dlgOkCancel : public QWidget {
    Q_OBJECT
public:
    static F_dlgOkCancel* Load(QWidget* owner = nullptr);
    // Loads a new instance; Load keeps the form single.
    explicit F_dlgOkCancel(QWidget* owner);

    QLabel* lblMessage;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void answer(int result);
};

// Shows the box modeless with gDialogText, waits for it to go and returns
// gDialogResult.
int AskOkCancel(const QString& text, bool rightToLeft, QWidget* owner = nullptr);
