#pragma once

#include <QPointer>
#include <QWidget>

// Holds a form while one of its steps runs. A step may wait on a box, whose
// event loop would delete a form unloaded meanwhile under the step; such a
// form is hidden at once and deleted only when its last step has ended.
class FormStep {
public:
    explicit FormStep(QWidget* form);
    ~FormStep();
    FormStep(const FormStep&) = delete;
    FormStep& operator=(const FormStep&) = delete;

    // True while a step of the form runs.
    static bool Running(const QWidget* form);
    // Called by the unload: true when the delete waits for the steps to end.
    static bool DeferDelete(QWidget* form);

private:
    QPointer<QWidget> m_form;
};
