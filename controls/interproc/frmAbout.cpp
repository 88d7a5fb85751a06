/*
 * Builds a dialog that stacks the product name, version, legal notice and a mail link above an OK
 * button. The constructor makes every widget with the dialog as parent, so Qt deletes them with
 * it. A click on the link reaches lblMail_Click, which hands a mailto address to the desktop
 * launcher, while OK closes the dialog as accepted.
 */
#include "frmAbout.h"

#include "platform/desktop/Launcher.h"

#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About ") + QString::fromLatin1(kProductName));
    auto* layout = new QVBoxLayout(this);
    lblProduct = new QLabel(QString::fromLatin1(kProductName), this);
    lblVersion = new QLabel(
        QStringLiteral("Version %1.%2").arg(TALLYBOOK_VERSION_MAJOR).arg(TALLYBOOK_VERSION_MINOR),
        this);
    lblLegal = new QLabel(QString::fromLatin1(kLegalNotice), this);
    lblMail = new QLabel(QStringLiteral("Write to us: <a href=\"mailto:%1\">%1</a>")
                             .arg(QString::fromLatin1(kContactAddress)),
                         this);
    lblMail->setObjectName(QStringLiteral("lblMail"));
    // The label does not open links itself; it only emits linkActivated, so the connection below
    // decides what a click does.
    lblMail->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(lblMail, &QLabel::linkActivated, this, [this] { lblMail_Click(); });
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    for (QWidget* w : {static_cast<QWidget*>(lblProduct), static_cast<QWidget*>(lblVersion),
                       static_cast<QWidget*>(lblLegal), static_cast<QWidget*>(lblMail),
                       static_cast<QWidget*>(cmdOK)})
        layout->addWidget(w);
}

void frmAbout::lblMail_Click() {
    desktop::launcher().openUrl(
        QUrl(QStringLiteral("mailto:") + QString::fromLatin1(kContactAddress)));
}
