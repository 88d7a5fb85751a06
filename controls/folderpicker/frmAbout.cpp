/*
 * Builds a small about box: product name, version and legal notice stacked above an OK button that
 * accepts the dialog.
 */
#include "frmAbout.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace folderpicker {

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About ") + QString::fromLatin1(kProductName));
    auto* layout = new QVBoxLayout(this);
    lblProduct = new QLabel(QString::fromLatin1(kProductName), this);
    lblVersion = new QLabel(
        QStringLiteral("Version %1.%2").arg(TALLYBOOK_VERSION_MAJOR).arg(TALLYBOOK_VERSION_MINOR),
        this);
    lblLegal = new QLabel(QString::fromLatin1(kLegalNotice), this);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // Lets Enter close the box.
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(lblProduct);
    layout->addWidget(lblVersion);
    layout->addWidget(lblLegal);
    layout->addWidget(cmdOK);
    // Must follow the last addWidget: the hint comes from the layout, and a widget added later
    // would not fit the fixed size.
    setFixedSize(sizeHint());
}

} // namespace folderpicker
