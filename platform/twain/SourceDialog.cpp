/*
 * Turns a list of scanner options into a form and reads the edited values back. The constructor
 * makes one field per option through fieldFor(), and chosen() copies the options and fills in each
 * value by the kind of widget that stands at the same index. The device isn't touched here; the
 * caller applies the result.
 */
#include "SourceDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace twain {

namespace {
// Anything with a list of entries becomes a combo box, even a number; other numbers get a spin box
// of their kind. The widget has no parent yet and gets one when its row joins the laid-out form.
QWidget* fieldFor(const ScanOption& o) {
    if (o.kind == ScanOption::Kind::Choice || !o.choices.isEmpty()) {
        auto* box = new QComboBox;
        box->addItems(o.choices);
        // A number is matched by its text: 300.0 becomes "300" and finds the entry "300".
        const QString current = o.kind == ScanOption::Kind::Choice
                                    ? o.value.toString()
                                    : QString::number(o.value.toDouble());
        // A value missing from the list gives -1, which is raised to the first entry.
        box->setCurrentIndex(std::max(0, int(o.choices.indexOf(current))));
        return box;
    }
    const QString suffix = o.unit.isEmpty() ? QString() : QLatin1Char(' ') + o.unit;
    if (o.kind == ScanOption::Kind::Integer) {
        auto* spin = new QSpinBox;
        // The range comes before the value, since a spin box clamps to its range: under the
        // default maximum of 99, a value of 300 would become 99.
        spin->setRange(int(o.minimum), int(o.maximum));
        // A step of 0 or 0.5 truncates to 0, which would stop the arrows, so 1 is the least.
        spin->setSingleStep(std::max(1, int(o.step)));
        spin->setValue(int(std::lround(o.value.toDouble())));
        spin->setSuffix(suffix);
        return spin;
    }
    auto* spin = new QDoubleSpinBox;
    spin->setDecimals(1);
    spin->setRange(o.minimum, o.maximum);
    spin->setSingleStep(o.step > 0 ? o.step : 1.0);
    spin->setValue(o.value.toDouble());
    spin->setSuffix(suffix);
    return spin;
}
} // namespace

SourceDialog::SourceDialog(const QString& device, std::vector<ScanOption> options, QWidget* owner)
    : QDialog(owner), m_options(std::move(options)) {
    setWindowTitle(device);
    auto* form = new QFormLayout;
    for (const ScanOption& o : m_options) {
        QWidget* field = fieldFor(o);
        field->setObjectName(o.name);
        form->addRow(o.title, field);
        // Keeps m_fields parallel to m_options, which chosen() relies on.
        m_fields.push_back(field);
    }
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(tr("Scan"), QDialogButtonBox::AcceptRole)->setObjectName("scan");
    buttons->addButton(QDialogButtonBox::Cancel)->setObjectName("cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    if (m_options.empty())
        layout->addWidget(new QLabel(tr("This scanner has no settings to choose.")));
    layout->addLayout(form);
    layout->addWidget(buttons);
}

std::vector<ScanOption> SourceDialog::chosen() const {
    std::vector<ScanOption> out = m_options;
    for (size_t i = 0; i < out.size(); ++i) {
        ScanOption& o = out[i];
        if (auto* box = qobject_cast<QComboBox*>(m_fields[i]))
            o.value = o.kind == ScanOption::Kind::Choice ? QVariant(box->currentText())
                                                         : QVariant(box->currentText().toDouble());
        else if (auto* spin = qobject_cast<QSpinBox*>(m_fields[i]))
            o.value = double(spin->value());
        else if (auto* dspin = qobject_cast<QDoubleSpinBox*>(m_fields[i]))
            o.value = dspin->value();
    }
    return out;
}

} // namespace twain
