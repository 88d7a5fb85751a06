#pragma once

#include "app/foundation/F_ACTIVEX.h"
#include "controls/folderpicker/FolderBrowseDialog.h"

#include <QTimer>

#include <functional>

// Plays the user in the next showing of the shared folder browse: act runs
// once the dialog is open; a dialog it leaves open is cancelled.
inline void answerFolderBrowse(std::function<void(FolderBrowseDialog&)> act) {
    QBrowse& browse = F_ACTIVEX::instance().Sylvanor;
    QObject::connect(
        &browse, &QBrowse::Initialized, &browse,
        [act, &browse] {
            QTimer::singleShot(0, [act, &browse] {
                auto* dialog = qobject_cast<FolderBrowseDialog*>(browse.hWnd());
                if (!dialog)
                    return;
                act(*dialog);
                if (dialog->isVisible())
                    dialog->reject();
            });
        },
        Qt::SingleShotConnection);
}
