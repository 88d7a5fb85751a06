#pragma once

#include "platform/core/Variant.h"

#include <QPointer>
#include <QString>
#include <QWidget>

// Makes the window topmost (true) or not (false) and shows it.
void SetWindowTopmost(QWidget* form, bool topmost);
// The same for a window known by its handle; an unknown handle does nothing.
void SetWindowTopmost(WId handle, bool topmost);

// True when a loaded form (a top-level window of the program) has exactly
// that name.
bool IsFormLoaded(const QString& formName);
// The loaded form of that name; null when none is loaded.
QWidget* LoadedForm(const QString& formName);
// Unloads a form: it stops counting as loaded at once, is hidden (which ends
// a modal run) and is deleted when control returns to the event loop, or,
// while a step of it runs (FormStep), when the last step ends.
void UnloadForm(QWidget* form);
// True once UnloadForm has been called on the form.
bool IsUnloaded(const QWidget* form);
// The single instance of a form: the loaded one, or a new one made with the
// arguments (its constructor is its load handler).
template <class Form, class... Args> Form* LoadForm(QPointer<Form>& slot, Args&&... args) {
    if (!slot || IsUnloaded(slot))
        slot = new Form(std::forward<Args>(args)...);
    return slot;
}
// Pumps events while a form of that name is loaded, or until the program
// quits.
void WaitWhileFormLoaded(const QString& formName);

// Places a window in the middle of the screen's work area.
void CenterOnScreen(QWidget* form);
// Places a window in the middle of its owner, or of the screen without one.
void CenterOnOwner(QWidget* form);
// Form measures are given in twips, 15 to a pixel.
constexpr int TwipsToPixels(int twips) {
    return twips / 15;
}

// The shared open dialog with the given title; the chosen path, or the
// empty value on Cancel or any error. Given a folder, it starts there with
// no file name.
Variant ShowOpenFileDialog(const QString& title, const QString& initialFolder = QString());
// The shared save dialog for a bitmap or JPEG picture, starting with the
// proposed name (none when empty); the chosen path, or the empty text on
// Cancel or any error.
QString ShowSaveImageDialog(const QString& title, const QString& initialFolder,
                            const QString& extension, const QString& proposedName = QString());
