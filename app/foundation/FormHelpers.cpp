/*
 * Finds forms by object name, unloads and places them, and runs the shared file dialogs. A form
 * counts as loaded while it is a top-level widget without the unloaded mark, so lookups and waits
 * stop seeing it before its object is deleted. Both file dialogs work on the one CommonDialog of
 * F_ACTIVEX, so a setting that a call leaves alone keeps its earlier value.
 */
#include "FormHelpers.h"

#include "EventWait.h"
#include "F_ACTIVEX.h"
#include "FormStep.h"

#include "FoundationLog.h"
#include "platform/core/AppError.h"
#include "platform/core/SwallowedError.h"
#include "platform/ui/ModalStacking.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace {

const char* const kUnloaded = "tallybookUnloaded";

} // namespace

void SetWindowTopmost(QWidget* form, bool topmost) {
    if (!form)
        return;
    // A child widget stands for the window that holds it, where the stay-on-top flag has its
    // effect.
    QWidget* window = form->window();
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != topmost)
        ModalStacking::SetStaysOnTop(*window, topmost);
    window->show();
    window->raise();
}

void SetWindowTopmost(WId handle, bool topmost) {
    SetWindowTopmost(QWidget::find(handle), topmost);
}

bool IsFormLoaded(const QString& formName) {
    return LoadedForm(formName) != nullptr;
}

QWidget* LoadedForm(const QString& formName) {
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows)
        if (w->objectName() == formName && !w->property(kUnloaded).toBool())
            return w;
    return nullptr;
}

bool IsUnloaded(const QWidget* form) {
    return form && form->property(kUnloaded).toBool();
}

void UnloadForm(QWidget* form) {
    // A second call does nothing, so a click followed by a close schedules one delete.
    if (!form || form->property(kUnloaded).toBool())
        return;
    // Marked before hiding, so code that runs during the hide already sees the form as unloaded.
    form->setProperty(kUnloaded, true);
    form->hide();
    if (!FormStep::DeferDelete(form))
        form->deleteLater();
}

void WaitWhileFormLoaded(const QString& formName) {
    // Looks the name up afresh each time and so holds no pointer to a form that may be deleted
    // meanwhile.
    RunEventsUntil([&] { return !IsFormLoaded(formName); });
}

void CenterOnScreen(QWidget* form) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!form || !screen)
        return;
    // The frame is measured because move places the frame's corner. A 300 by 200 frame in a 1920
    // by 1040 area at the origin lands at 810, 420.
    QRect frame(QPoint(0, 0), form->frameGeometry().size());
    frame.moveCenter(screen->availableGeometry().center());
    form->move(frame.topLeft());
}

void CenterOnOwner(QWidget* form) {
    const QWidget* owner = form ? form->parentWidget() : nullptr;
    if (!owner) {
        CenterOnScreen(form);
        return;
    }
    QRect frame(QPoint(0, 0), form->frameGeometry().size());
    frame.moveCenter(owner->frameGeometry().center());
    form->move(frame.topLeft());
}

Variant ShowOpenFileDialog(const QString& title, const QString& initialFolder) {
    try {
        CommonDialog& dialog = F_ACTIVEX::instance().CmnDLG;
        dialog.CancelError = true;
        // Without a folder, the last folder and file name stay in the dialog.
        if (!initialFolder.isEmpty()) {
            dialog.InitDir = initialFolder;
            dialog.FileName.clear();
        }
        dialog.Flags = cdlOFNExplorer | cdlOFNHideReadOnly;
        dialog.DialogTitle = title;
        dialog.Filter = QStringLiteral("All Files (*.*)|*.*|");
        dialog.FilterIndex = 2;
        dialog.ShowOpen();
        return Variant(dialog.FileName);
    } catch (const AppError&) {
        noteSwallowed(lcFoundation);
        return Variant();
    }
}

QString ShowSaveImageDialog(const QString& title, const QString& initialFolder,
                            const QString& extension, const QString& proposedName) {
    try {
        CommonDialog& dialog = F_ACTIVEX::instance().CmnDLG;
        dialog.CancelError = true;
        dialog.Flags =
            cdlOFNExplorer | cdlOFNHideReadOnly | cdlOFNPathMustExist | cdlOFNOverwritePrompt;
        dialog.InitDir = initialFolder;
        dialog.DialogTitle = title;
        dialog.Filter = QStringLiteral("All Files (*.*)|*.*|Bmp Pictures (*.bmp)|*.bmp|Jpg "
                                       "Pictures (*.jpg)|*.jpg");
        // FilterIndex counts the pairs in Filter from 1. The match is exact, so "JPG" falls to 1,
        // all files.
        if (extension == QLatin1String("bmp"))
            dialog.FilterIndex = 2;
        else if (extension == QLatin1String("jpg"))
            dialog.FilterIndex = 3;
        else
            dialog.FilterIndex = 1;
        dialog.DefaultExt = extension;
        // The shared dialog keeps the last name any window chose; this save
        // starts from its own.
        dialog.FileName = proposedName;
        dialog.ShowSave();
        return dialog.FileName;
    } catch (const AppError&) {
        noteSwallowed(lcFoundation);
        return QString();
    }
}
