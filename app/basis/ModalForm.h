#pragma once

class QWidget;

// Shows the form modal over the program and returns once it is unloaded,
// or once the program quits (the form is then left as it is).
void ShowFormModal(QWidget* form);
