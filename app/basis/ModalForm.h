#pragma once

class QWidget;

// Shows the form modal over the program and returns once it is unloaded.
void ShowFormModal(QWidget* form);
