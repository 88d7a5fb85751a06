/*
 * Builds the framed labels for value list boxes and copies a managed list's proposal into those
 * boxes. The labels are children of the parent passed in, which deletes them with itself.
 */
#include "ValueListBoxes.h"

#include "ListSqlProposal.h"

#include "app/widgets/ComboCtl.h"
#include "platform/ui/Twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace ValueListBoxes {

QLabel* Label(QWidget* parent, const char* name, const char* text, int left, int top, int width,
              int height) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameShape(QFrame::Box);
    // A child label is otherwise see-through and would show the parent behind its text.
    l->setAutoFillBackground(true);
    l->setGeometry(ui::RectFromTwips(left, top, width, height));
    return l;
}

QLabel* Hint(QWidget* parent, const char* name, int left, int top, int width, int height) {
    QLabel* hint = Label(parent, name, "You can use proposed sql expression or write here your own",
                         left, top, width, height);
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignCenter);
    hint->setStyleSheet(QStringLiteral("background-color: #FFFF80"));
    return hint;
}

void NameByLabels(std::initializer_list<std::pair<QWidget*, const char*>> boxes) {
    for (const auto& [widget, name] : boxes)
        widget->setAccessibleName(QString::fromLatin1(name));
}

void FillFromChosenList(const ComboCtl& lists, QPlainTextEdit* sql, QLineEdit* keyField,
                        QLineEdit* textField, QLineEdit* table) {
    const Variant chosen = lists.Id();
    // Two tests, since a value can be present and still hold an empty text.
    if (chosen.isEmptyOrNull() || chosen.toString().isEmpty())
        return;
    const std::optional<ListSqlProposal> p = ProposeListSql(chosen.toString());
    if (!p)
        return;
    // Reached only with a whole proposal, so the boxes change together and never show parts of two
    // lists; text already typed in them is replaced.
    sql->setPlainText(p->sqlselect);
    keyField->setText(p->ValueField);
    textField->setText(p->DescrField);
    if (table)
        table->setText(p->tblName);
}

} // namespace ValueListBoxes
