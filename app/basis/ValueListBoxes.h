#pragma once

#include <initializer_list>
#include <utility>

class ComboCtl;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QString;
class QWidget;

// The parts the field dialog and the list query picker share: their framed
// labels, the yellow hint beside the statement, and the boxes a chosen
// managed list fills with its proposal.
namespace ValueListBoxes {

// A framed label on the window colour; positions in twips.
QLabel* Label(QWidget* parent, const char* name, const char* text, int left, int top, int width,
              int height = 285);
// "You can use proposed sql expression or write here your own".
QLabel* Hint(QWidget* parent, const char* name, int left, int top, int width, int height);
// Names each box by its label for screen readers.
void NameByLabels(std::initializer_list<std::pair<QWidget*, const char*>> boxes);

// Puts the proposal of the list chosen in the combo into the boxes (the
// table box may be none). Nothing changes while no list is chosen or when
// the list has no proposal.
void FillFromChosenList(const ComboCtl& lists, QPlainTextEdit* sql, QLineEdit* keyField,
                        QLineEdit* textField, QLineEdit* table = nullptr);

} // namespace ValueListBoxes
