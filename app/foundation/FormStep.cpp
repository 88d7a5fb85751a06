/*
 * Counts a form's running steps in a property on the form itself, so nested steps add up. While
 * the count is above zero DeferDelete only sets a flag, and the destructor that brings it to zero
 * schedules the delete.
 */
#include "FormStep.h"

namespace {

const char* const kSteps = "tallybookSteps";
const char* const kDeleteAfterSteps = "tallybookDeleteAfterSteps";

} // namespace

FormStep::FormStep(QWidget* form) : m_form(form) {
    if (m_form)
        m_form->setProperty(kSteps, m_form->property(kSteps).toInt() + 1);
}

FormStep::~FormStep() {
    // The QPointer turns null if the form was destroyed during the step.
    if (!m_form)
        return;
    const int left = m_form->property(kSteps).toInt() - 1;
    m_form->setProperty(kSteps, left);
    if (left == 0 && m_form->property(kDeleteAfterSteps).toBool())
        m_form->deleteLater();
}

bool FormStep::Running(const QWidget* form) {
    return form && form->property(kSteps).toInt() > 0;
}

bool FormStep::DeferDelete(QWidget* form) {
    if (!Running(form))
        return false;
    form->setProperty(kDeleteAfterSteps, true);
    return true;
}
