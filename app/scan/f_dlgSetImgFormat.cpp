/*
 * Shows four scan file formats as radio buttons and, on OK, stores the chosen one and passes its
 * extension to the form that opened the dialog. One table ties button, stored text, extension and
 * format code together: the constructor goes through it from code to button to tick the current
 * format, and OK goes from the ticked button to the text and extension. Cancel closes the dialog
 * and stores nothing.
 */
#include "f_dlgSetImgFormat.h"

#include "EZTwain.h"

#include "app/foundation/FormHelpers.h"
#include "platform/ui/Twips.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

// The buttons are named by pointer to member because this table is static, while the buttons
// belong to one dialog. The codes are not consecutive, so a row is found by its code, not by its
// index.
const f_dlgSetImgFormat::Choice f_dlgSetImgFormat::kChoices[] = {
    {&f_dlgSetImgFormat::Option_Bmp, "BMP", "bmp", 2},
    {&f_dlgSetImgFormat::Option_Jpg, "JPG", "jpg", 4},
    {&f_dlgSetImgFormat::Option_Pdf, "PDF", "pdf", 99},
    {&f_dlgSetImgFormat::Option_Tif, "TIF", "tif", 0},
};

f_dlgSetImgFormat::f_dlgSetImgFormat(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("f_dlgSetImgFormat"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("chose image format"));
    setFixedSize(ui::PixelsFromTwips(2535), ui::PixelsFromTwips(2595));

    Frame1 = new QGroupBox(QStringLiteral("Graphic format to save"), this);
    Frame1->setGeometry(ui::RectFromTwips(120, 60, 2265, 1695));
    const struct {
        QRadioButton* f_dlgSetImgFormat::*option;
        const char* name;
        const char* caption;
    } options[] = {
        {&f_dlgSetImgFormat::Option_Bmp, "Option_Bmp", "Bmp"},
        {&f_dlgSetImgFormat::Option_Jpg, "Option_Jpg", "Jpg"},
        {&f_dlgSetImgFormat::Option_Pdf, "Option_Pdf", "Pdf"},
        {&f_dlgSetImgFormat::Option_Tif, "Option_Tif", "Tiff"},
    };
    // The tops run 300, 630, 960 and 1290 twips, so the last button ends at 1590, inside the
    // frame's 1695.
    int top = 300;
    for (const auto& o : options) {
        auto* button = new QRadioButton(QString::fromLatin1(o.caption), Frame1);
        button->setObjectName(QString::fromLatin1(o.name));
        // The text stands left of the button.
        button->setLayoutDirection(Qt::RightToLeft);
        button->setGeometry(ui::RectFromTwips(360, top, 1500, 300));
        this->*o.option = button;
        top += 330;
    }

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(ui::RectFromTwips(120, 1900, 1080, 375));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(ui::RectFromTwips(1305, 1900, 1080, 375));
    connect(cmdOK, &QPushButton::clicked, this, &f_dlgSetImgFormat::cmdOK_Click);
    // Esc rejects the dialog, which is Cancel.
    connect(cmdCancel, &QPushButton::clicked, this, &f_dlgSetImgFormat::cmdCancel_Click);

    // Any code that is not one of the four counts as BMP.
    QRadioButton* current = Option_Bmp;
    for (const Choice& c : kChoices)
        if (c.code == gScanFormat)
            current = this->*c.option;
    current->setChecked(true);
    CenterOnScreen(this);
}

void f_dlgSetImgFormat::cmdOK_Click() {
    for (const Choice& c : kChoices) {
        if (!(this->*c.option)->isChecked())
            continue;
        // The format is stored before the opener hears of it. CallForm turns null if that form is
        // deleted, and the direct call returns before the dialog is accepted.
        SaveScanImageFormat(QString::fromLatin1(c.registryText));
        if (CallForm)
            QMetaObject::invokeMethod(CallForm, "ChangeFileExtension", Qt::DirectConnection,
                                      Q_ARG(QString, QString::fromLatin1(c.extension)));
        break;
    }
    accept();
}

void f_dlgSetImgFormat::cmdCancel_Click() {
    reject();
}
