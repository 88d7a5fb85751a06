/*
 * Builds the dialog that offers applications for a file and reports the choice as a row number.
 * Rows are added in the order of `apps` and never sorted here, so a row doubles as an index into
 * that list.
 */
#include "OpenWithChooser.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace desktop {

OpenWithChooser::OpenWithChooser(const QString& path, const QList<DesktopApp>& apps,
                                 QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Open With"));
    auto* layout = new QVBoxLayout(this);
    auto* prompt =
        new QLabel(QStringLiteral("Choose the program you want to use to open this file:\n%1")
                       .arg(QFileInfo(path).fileName()),
                   this);
    layout->addWidget(prompt);
    m_list = new QListWidget(this);
    for (const DesktopApp& app : apps)
        new QListWidgetItem(QIcon::fromTheme(app.icon), app.name, m_list);
    layout->addWidget(m_list);
    if (apps.isEmpty())
        layout->addWidget(new QLabel(
            QStringLiteral("No program on this computer opens this kind of file."), this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setEnabled(false);
    // Connected before the first row is selected below, so that selection enables OK. With no
    // applications nothing is selected and OK stays disabled.
    connect(m_list, &QListWidget::currentRowChanged, ok,
            [ok](int row) { ok->setEnabled(row >= 0); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    if (!apps.isEmpty())
        m_list->setCurrentRow(0);
}

// The current row outlives a cancel, so the caller has to check the dialog's result before using
// it.
int OpenWithChooser::chosenIndex() const {
    return m_list->currentRow();
}

} // namespace desktop
