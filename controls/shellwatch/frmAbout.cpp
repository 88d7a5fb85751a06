/*
 * Builds the dialog in its constructor, one label per text line above an OK button. The widgets
 * are children of the dialog, which deletes them with itself.
 */
#include "frmAbout.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace shellwatch {

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    const QString product = QStringLiteral("Tallybook Shell Watcher");
    setWindowTitle(QStringLiteral("About ") + product);
    auto* layout = new QVBoxLayout(this);
    const QString lines[] = {
        product,
        QStringLiteral("Version %1.%2").arg(TALLYBOOK_VERSION_MAJOR).arg(TALLYBOOK_VERSION_MINOR),
        QStringLiteral("Follows files and folders as they are created, renamed and deleted."),
        QStringLiteral("Copyright (C) The Tallybook developers"),
    };
    for (const QString& line : lines)
        layout->addWidget(new QLabel(line, this));
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // Enter presses the default button, and its click ends the dialog through accept, so exec
    // returns Accepted.
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(cmdOK);
}

} // namespace shellwatch
