/*
 * Builds the about box in its constructor: a tab page with a picture, the product name followed by
 * gVersionText, and an OK button. Load hands the tracked pointer and the owner to LoadForm, while
 * the OK button, the hidden cmdClose buttons and the window's close event end in UnloadForm. The
 * version text is read once, during construction, so it has to be set before the box is loaded.
 */
#include "frmAbout_E.h"

#include "F_ACTIVEX.h"
#include "FormHelpers.h"
#include "platform/core/GlobalsReset.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

QString gVersionText;

void ResetVersionText() {
    gVersionText.clear();
}
TALLYBOOK_REGISTER_GLOBALS_RESET(ResetVersionText);

namespace {

// A QPointer turns null by itself when the form is destroyed, so no dangling pointer is left here
// for the next Load.
QPointer<frmAbout_E> gLoaded_frmAbout_E;

QFont timesFont(double points, bool underline = false) {
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSizeF(points);
    font.setBold(true);
    font.setUnderline(underline);
    return font;
}

} // namespace

frmAbout_E* frmAbout_E::Load(QWidget* owner) {
    return LoadForm(gLoaded_frmAbout_E, owner);
}

frmAbout_E::frmAbout_E(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmAbout_E"));
    setWindowTitle(QStringLiteral("About Tallybook System"));
    setFixedSize(TwipsToPixels(7590), TwipsToPixels(5040));
    setStyleSheet(QStringLiteral("frmAbout_E { background: white; }"));

    XTab = new QTabWidget(this);
    XTab->setObjectName(QStringLiteral("XTab"));
    // The dialog has no layout of its own; its fixed size lets this one placement hold.
    XTab->setGeometry(rect().adjusted(4, 4, -4, -4));
    auto* page = new QWidget;
    XTab->addTab(page, QStringLiteral("Tallybook"));

    Image2 = new QLabel(page);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(8, 8, TwipsToPixels(720), TwipsToPixels(720));
    Image2->setAlignment(Qt::AlignCenter);
    Image2->setPixmap(
        F_ACTIVEX::instance().ImgLst_32x32.Picture(Variant("Tallybook32")).pixmap(32, 32));

    // Created without a parent; adding it to the layout below gives it to the page.
    lblMain = new QLabel(QStringLiteral("Tallybook - ") + gVersionText);
    lblMain->setObjectName(QStringLiteral("lblMain"));
    lblMain->setAlignment(Qt::AlignCenter);
    lblMain->setFont(timesFont(24, true));
    lblMain->setStyleSheet(QStringLiteral("color: #0000C0;"));

    Label1 = new QLabel(QStringLiteral("Document Management System"));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    Label1->setFont(timesFont(24));
    Label1->setStyleSheet(QStringLiteral("color: #000080;"));

    Butt_OK = new QPushButton(QStringLiteral("OK"));
    Butt_OK->setObjectName(QStringLiteral("Butt_OK"));
    QFont okFont(QStringLiteral("Times New Roman"));
    okFont.setPointSizeF(21.75);
    Butt_OK->setFont(okFont);
    connect(Butt_OK, &QPushButton::clicked, this, [this] { UnloadForm(this); });

    auto* layout = new QVBoxLayout(page);
    // Image2 stands outside the layout. It starts at 8 and is 720 twips high, so this top margin
    // puts the first label right below it: at 15 twips to the pixel, 48 + 8 = 56.
    layout->setContentsMargins(8, TwipsToPixels(720) + 8, 8, 8);
    layout->addWidget(lblMain);
    layout->addWidget(Label1);
    layout->addStretch();
    layout->addWidget(Butt_OK, 0, Qt::AlignHCenter);

    for (std::size_t i = 0; i < cmdClose.size(); ++i) {
        cmdClose[i] = new QToolButton(page);
        cmdClose[i]->setObjectName(QStringLiteral("cmdClose_%1").arg(i));
        cmdClose[i]->hide();
        connect(cmdClose[i], &QToolButton::clicked, this, [this] { UnloadForm(this); });
    }
    CenterOnScreen(this);
}

void frmAbout_E::closeEvent(QCloseEvent* e) {
    e->accept();
    UnloadForm(this);
}
