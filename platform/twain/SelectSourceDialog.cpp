/*
 * Lists the scanners by description while each row carries its device name as item data, so
 * chosen() can return the name of the current row. It doesn't look at how the dialog ended: after
 * Cancel it still gives a name, and the caller has to check the dialog's result.
 */
#include "SelectSourceDialog.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace twain {

SelectSourceDialog::SelectSourceDialog(const QList<Device>& devices, const QString& current,
                                       QWidget* owner)
    : QDialog(owner), m_list(new QListWidget) {
    setWindowTitle(tr("Select Source"));
    m_list->setObjectName("devices");
    for (const Device& d : devices) {
        auto* item = new QListWidgetItem(d.description, m_list);
        item->setData(Qt::UserRole, d.name);
        if (d.name == current)
            m_list->setCurrentItem(item);
    }
    // With no match for current, the first row is preselected; an empty list leaves no current
    // item and chosen() gives "".
    if (!m_list->currentItem() && m_list->count() > 0)
        m_list->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("Select"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
}

QString SelectSourceDialog::chosen() const {
    const QListWidgetItem* item = m_list->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

} // namespace twain
