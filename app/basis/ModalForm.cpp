/*
 * Blocks its caller with a local event loop while the form is visible; the guarded pointer turns
 * null if the form is deleted meanwhile.
 */
#include "ModalForm.h"

#include "app/foundation/EventWait.h"
#include "app/foundation/FormHelpers.h"

#include <QPointer>
#include <QWidget>

void ShowFormModal(QWidget* form) {
    QPointer<QWidget> watched(form);
    form->setWindowModality(Qt::ApplicationModal);
    form->show();
    RunEventsUntil([&] { return !watched || IsUnloaded(watched) || !watched->isVisible(); });
}
