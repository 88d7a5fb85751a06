/*
 * Shows the text of gDialogText in a small fixed-size box that stays above other windows and has
 * one button. The constructor reads the dialog globals once, through FillDialogMessage, so they
 * must be set before the box is built; changing them later does not alter a box already open. The
 * Ok button and the window's close button both end in UnloadForm.
 */
#include "F_dlgOk.h"

#include "F_ACTIVEX.h"
#include "FormHelpers.h"
#include "OpenArgs.h"
#include "SessionScope.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {

QPointer<F_dlgOk> gLoaded_F_dlgOk;

} // namespace

void FillDialogMessage(QLabel* label) {
    label->setText(gDialogText);
    // Any value but 0 means right to left.
    const bool rtl = gDialogRightToLeft != 0;
    label->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    // Absolute, so that a right-to-left label is not mirrored back to the left.
    label->setAlignment(Qt::AlignAbsolute | Qt::AlignTop | (rtl ? Qt::AlignRight : Qt::AlignLeft));
}

F_dlgOk* F_dlgOk::Load(QWidget* owner) {
    return LoadForm(gLoaded_F_dlgOk, owner);
}

F_dlgOk::F_dlgOk(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("F_dlgOk"));
    SessionScope::Bind(this, SessionScope::OnUserChange::Stay);
    setWindowTitle(QStringLiteral("ok dialog"));
    setFixedSize(TwipsToPixels(4680), TwipsToPixels(2085));

    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setGeometry(8, 4, TwipsToPixels(4440), TwipsToPixels(1290));
    lblMessage->setWordWrap(true);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(11.25);
    lblMessage->setFont(font);
    lblMessage->setStyleSheet(QStringLiteral("color: #000080;"));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // Measured from the bottom edge, so the fixed size must be set first. Starting 40 pixels up,
    // the 32-pixel picture leaves 8 below it.
    Image1->setGeometry(8, height() - 40, 32, 32);
    Image1->setPixmap(
        F_ACTIVEX::instance().ImgLst_32x32.Picture(Variant("Tallybook32")).pixmap(32, 32));

    cmdOk = new QPushButton(QStringLiteral("Ok"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setGeometry((width() - 65) / 2, height() - 36, 65, 26);
    cmdOk->setDefault(true);
    connect(cmdOk, &QPushButton::clicked, this, [this] { UnloadForm(this); });

    FillDialogMessage(lblMessage);
    CenterOnScreen(this);
}

// Each time the box becomes the active window it is put on top again. The event still goes on to
// QDialog, which needs it for its own handling.
bool F_dlgOk::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) {
        SetWindowTopmost(this, true);
        setFocus();
    }
    return QDialog::event(e);
}

void F_dlgOk::closeEvent(QCloseEvent* e) {
    e->accept();
    UnloadForm(this);
}
