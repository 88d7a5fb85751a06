#pragma once

#include "app/basis/DataObjectDialogBase.h"
#include "app/cards/CtlFieldPanel.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <vector>

// Finds the dialogs a data object opened and works them as a user would.
namespace DialogDriver {

// The visible dialog of that class opened last, or none.
template <class Dialog> Dialog* openDialog() {
    Dialog* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<Dialog*>(w); d && d->isVisible())
            found = d;
    return found;
}

// The dialogs of that class still shown.
template <class Dialog> int openCount() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<Dialog*>(w); d && d->isVisible())
            ++n;
    return n;
}

// The text editor of a field on the dialog's panel, or none.
inline QLineEdit* editor(DataObjectDialogBase& dialog, const QString& field) {
    CtlFieldPanel* panel = dialog.objFieldPanel;
    for (int i = 1; i < panel->txtFieldCount(); ++i)
        if (QLineEdit* e = panel->txtField(i); e && FieldPanelBase::DataFieldOf(e) == field)
            return e;
    return nullptr;
}

// Types over the editor's text, as the user replaces it.
inline void type(DataObjectDialogBase& dialog, const QString& field, const QString& text) {
    if (QLineEdit* e = editor(dialog, field))
        e->setText(text);
}

// Runs act on the dialog of that class once the event loop runs again: the
// caller then starts what opens the dialog and waits for it.
template <class Dialog> void whenOpen(std::function<void(Dialog*)> act) {
    QTimer::singleShot(0, [act] { act(openDialog<Dialog>()); });
}

// Deletes every dialog left, open or closed.
inline void deleteDialogs() {
    std::vector<QPointer<QWidget>> dialogs;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<DataObjectDialogBase*>(w))
            dialogs.emplace_back(w);
    for (const QPointer<QWidget>& w : dialogs)
        delete w.data();
}

} // namespace DialogDriver
