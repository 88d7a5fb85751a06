/*
 * Builds the login dialog, lays it out from twip measures and runs one login attempt for each
 * press of Ok. Enter walks from the name to the password to Ok, and a click there reaches
 * TryLogin, which asks gUsers to check the pair. Success loads the roles, sets gLoggedIn and
 * accepts the dialog. Failure puts the reason into the red status label, and fitTexts resizes the
 * dialog around it. A one-shot timer started by the constructor raises the window once more.
 */
#include "F_LoginR.h"

#include "C_Permits.h"
#include "C_Users.h"
#include "CurrentUser.h"

#include "app/foundation/FormHelpers.h"
#include "app/foundation/SessionScope.h"

#include "platform/ui/Twips.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace {

// Milliseconds from construction, not from the first show, until the dialog is put on top a second
// time.
constexpr int kActivateMs = 5000;
// What a title bar takes besides the caption: the window's icon, margins.
constexpr int kTitleBarSpare = 60;

// Qt reports the main Enter key as Key_Return and the one on the keypad as Key_Enter, so both are
// tested.
bool isEnter(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

F_LoginR::F_LoginR(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("F_LoginR"));
    // It changes the user itself.
    SessionScope::KeepAcrossSessions(this);
    setWindowTitle(QStringLiteral("login to the Dociment Management system"));
    setModal(true);
    // Provisional size: fitTexts at the end of the constructor replaces it, with this width as the
    // lower limit.
    setFixedSize(ui::PixelsFromTwips(3705), ui::PixelsFromTwips(1665));

    QFont labelFont(QStringLiteral("MS Sans Serif"), 12);
    auto place = [this](QWidget* w, const char* name, int left, int top, int width, int height) {
        w->setObjectName(QString::fromLatin1(name));
        w->setGeometry(ui::RectFromTwips(left, top, width, height));
    };
    Label1 = new QLabel(QStringLiteral("User:"), this);
    place(Label1, "Label1", 60, 105, 1200, 255);
    Label1->setFont(labelFont);
    UserName = new QLineEdit(this);
    place(UserName, "UserName", 1305, 120, 2295, 285);
    Label2 = new QLabel(QStringLiteral("Password:"), this);
    place(Label2, "Label2", 60, 465, 1200, 255);
    Label2->setFont(labelFont);
    Password = new QLineEdit(this);
    place(Password, "Password", 1305, 480, 2295, 285);
    Password->setEchoMode(QLineEdit::Password);
    // A screen reader names each box by its label.
    Label1->setBuddy(UserName);
    Label2->setBuddy(Password);
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    place(btnOk, "btnOk", 1305, 900, 975, 450);
    btnOk->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    place(btnCancel, "btnCancel", 2625, 900, 975, 450);
    Image1 = new QLabel(this);
    place(Image1, "Image1", 45, 915, 480, 480);
    Image1->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(ui::PixelsFromTwips(480)));
    lblStatus = new QLabel(this);
    place(lblStatus, "lblStatus", 0, 1395, 3705, 270);
    lblStatus->setAlignment(Qt::AlignCenter);
    lblStatus->setWordWrap(true);
    lblStatus->setFrameShape(QFrame::Box);
    lblStatus->setAutoFillBackground(true);
    QPalette status = lblStatus->palette();
    status.setColor(QPalette::WindowText, Qt::red);
    status.setColor(QPalette::Window, palette().color(QPalette::Active, QPalette::Mid));
    lblStatus->setPalette(status);

    // Enter moves on from box to box; only the buttons act on it.
    UserName->installEventFilter(this);
    Password->installEventFilter(this);
    btnOk->setAutoDefault(true);
    btnCancel->setAutoDefault(true);
    setTabOrder(UserName, Password);
    setTabOrder(Password, btnOk);
    setTabOrder(btnOk, btnCancel);

    // Needs the caption, the word wrap and the place of lblStatus set before it, since it measures
    // all three.
    fitTexts();

    connect(btnOk, &QPushButton::clicked, this, &F_LoginR::TryLogin);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(&tmrActivate, &QTimer::timeout, this, &F_LoginR::tmrActivate_Timer);
    Form_Load();
}

void F_LoginR::Form_Load() {
    tmrActivate.setInterval(kActivateMs);
    tmrActivate.start();
}

// A spontaneous show comes from the window system, for example when a minimized window is
// restored. The dialog then stays where the user left it and the focus is not moved.
void F_LoginR::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        Form_Activate();
    }
    QDialog::showEvent(event);
}

void F_LoginR::Form_Activate() {
    SetWindowTopmost(this, true);
    setFocus();
    UserName->setFocus();
}

// Stopping the timer makes this a single run; a QTimer left going would repeat every five seconds.
void F_LoginR::tmrActivate_Timer() {
    tmrActivate.setInterval(0);
    tmrActivate.stop();
    SetWindowTopmost(this, true);
}

// Returning true swallows the key. Otherwise the line edit would pass Enter up to QDialog, which
// would click the default button and log in before a password was typed.
bool F_LoginR::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent*>(event))) {
        if (watched == UserName) {
            Password->setFocus();
            return true;
        }
        if (watched == Password) {
            btnOk->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void F_LoginR::keyPressEvent(QKeyEvent* event) {
    // Esc closes the dialog only when the form itself has the key, never
    // from one of its controls.
    if (event->key() == Qt::Key_Escape) {
        QWidget* focus = focusWidget();
        if (!focus || focus == this)
            reject();
        else
            event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

// An empty name does nothing and leaves the old status text; an empty password does go to Login.
void F_LoginR::TryLogin() {
    const QString name = UserName->text();
    if (name.isEmpty())
        return;
    C_Users& users = gUsers();
    if (users.Login(name, Password->text())) {
        // gPermits is asked for only after Login, because a session renewal drops the permits
        // object and an earlier reference would dangle.
        gPermits().LoadUserAddedPermits(name);
        hide();
        // Set before accept, so that whoever waits for the dialog already finds the flag true
        // (-1).
        gLoggedIn = -1;
        accept();
        return;
    }
    lblStatus->setText(users.ErrMessage);
    fitTexts();
    UserName->setFocus();
}

void F_LoginR::fitTexts() {
    // Wide enough for the caption in the title bar, beside the window
    // manager's buttons, and tall enough for the whole reason of a failure.
    const int designed = ui::PixelsFromTwips(3705);
    // A quarter more than the measured caption plus the spare: 400 pixels of text give 400 * 5 / 4
    // + 60 = 560.
    const int caption = QFontMetrics(QApplication::font()).horizontalAdvance(windowTitle());
    const int width = std::max(designed, caption * 5 / 4 + kTitleBarSpare);
    // The height is worked out afresh from the designed minimum, so a short reason after a long
    // one shrinks the dialog again. It depends on the width, which must be settled first.
    const int statusHeight =
        std::max(ui::PixelsFromTwips(270), lblStatus->heightForWidth(width) + 2);
    lblStatus->setGeometry(0, lblStatus->y(), width, statusHeight);
    setFixedSize(width, lblStatus->y() + statusHeight);
}
