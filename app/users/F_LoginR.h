#pragma once

#include <QDialog>
#include <QTimer>

class QLabel;
class QLineEdit;
class QPushButton;

// The modal login dialog. On a successful login it loads the roles of the
// typed name and sets gLoggedIn; the caller applies the role. A failed login
// shows its reason and keeps both texts.
class F_LoginR : public QDialog {
    Q_OBJECT
public:
    // Over the program's gUsers and gPermits, asked for at each login: a
    // login as another user renews the session, roles included.
    explicit F_LoginR(QWidget* owner = nullptr);

    QLabel* Label1;
    QLineEdit* UserName;
    QLabel* Label2;
    QLineEdit* Password;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QLabel* Image1;
    QLabel* lblStatus;
    QTimer tmrActivate;

    void TryLogin();
    // The timer's one run: on top once more, then idle.
    void tmrActivate_Timer();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void Form_Activate();
    // The dialog grows to show its caption and its status text whole.
    void fitTexts();
};
