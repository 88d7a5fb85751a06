/*
 * Puts a question in a topmost window and hands the answer back through gDialogResult. AskOkCancel
 * stores text and direction in globals before Load builds the form, then runs events until the
 * form counts as unloaded. Both buttons and the window's own close end in UnloadForm, which is
 * what lets that wait finish.
 */
#include "F_dlgOkCancel.h"

#include "F_dlgOk.h"
#include "FormHelpers.h"
#include "OpenArgs.h"
#include "SessionScope.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {

QPointer<F_dlgOkCancel> gLoaded_F_dlgOkCancel;

} // namespace

F_dlgOkCancel* F_dlgOkCancel::Load(QWidget* owner) {
    return LoadForm(gLoaded_F_dlgOkCancel, owner);
}

F_dlgOkCancel::F_dlgOkCancel(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("F_dlgOkCancel"));
    // The command it asks for asks the rights of the user of the moment
    // once answered; a switch of the database leaves it unanswered.
    SessionScope::Bind(this, SessionScope::OnUserChange::Stay);
    setWindowTitle(QStringLiteral("Form1"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(TwipsToPixels(4665), TwipsToPixels(2100));

    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setGeometry(8, 4, TwipsToPixels(4380), TwipsToPixels(1290));
    lblMessage->setWordWrap(true);
    lblMessage->setAttribute(Qt::WA_TranslucentBackground);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(11.25);
    lblMessage->setFont(font);
    lblMessage->setStyleSheet(QStringLiteral("color: #C00000; background: transparent;"));

    const int w = TwipsToPixels(975), h = TwipsToPixels(390);
    // Placed from the window's size, so resize must come first: 140 high less 26 and 10 puts the
    // buttons at 104. With a width of 311 they start at 86 and 159, 8 pixels apart.
    const int top = height() - h - 10;
    cmdOk = new QPushButton(QStringLiteral("Ok"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setGeometry(width() / 2 - w - 4, top, w, h);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(width() / 2 + 4, top, w, h);
    connect(cmdOk, &QPushButton::clicked, this, [this] { answer(1); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { answer(0); });

    gDialogResult = -1;
    FillDialogMessage(lblMessage);
    CenterOnScreen(this);
}

void F_dlgOkCancel::answer(int result) {
    // Stored before the unload, since the waiting caller reads it once the form is gone.
    gDialogResult = result;
    UnloadForm(this);
}

bool F_dlgOkCancel::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) {
        SetWindowTopmost(this, true);
        setFocus();
        // Cancel takes the focus on each activation, so a stray Space key does not confirm.
        cmdCancel->setFocus();
    }
    return QWidget::event(e);
}

void F_dlgOkCancel::closeEvent(QCloseEvent* e) {
    e->accept();
    // Accepting alone would only hide the window; it would still count as loaded and the wait
    // would go on.
    UnloadForm(this);
}

int AskOkCancel(const QString& text, bool rightToLeft, QWidget* owner) {
    gDialogText = text;
    gDialogRightToLeft = rightToLeft ? -1 : 0;
    F_dlgOkCancel::Load(owner)->show();
    WaitWhileFormLoaded(QStringLiteral("F_dlgOkCancel"));
    return gDialogResult;
}
