#include "ModalForm.h"

#include "app/foundation/FormHelpers.h"

#include <QEventLoop>
#include <QPointer>
#include <QWidget>

void ShowFormModal(QWidget* form) {
    QPointer<QWidget> watched(form);
    form->setWindowModality(Qt::ApplicationModal);
    form->show();
    QEventLoop loop;
    while (watched && !IsUnloaded(watched) && watched->isVisible())
        loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}
