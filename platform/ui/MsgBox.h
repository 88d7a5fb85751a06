#pragma once

#include "platform/core/AppError.h"

#include <QString>

#include <memory>

// Message-box flags and results, with the runtime's numbers.
enum MsgBoxFlags : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
    vbApplicationModal = 0,
    vbSystemModal = 4096,
    vbMsgBoxSetForeground = 65536,
    vbMsgBoxRight = 524288,
    vbMsgBoxRtlReading = 1048576,
};

enum MsgBoxResult : int {
    vbOK = 1,
    vbCancel = 2,
    vbAbort = 3,
    vbRetry = 4,
    vbIgnore = 5,
    vbYes = 6,
    vbNo = 7,
};

namespace ui {

struct MessageRequest {
    QString text;
    int flags = vbOKOnly;
    QString title;
    int buttons() const { return flags & 7; }
    int icon() const { return flags & 0x70; }
};

struct InputRequest {
    QString prompt;
    QString title;
    QString defaultText;
};

// Shows message and input boxes. The program has one; tests install one that
// records every box and answers from a script.
class Presenter {
public:
    virtual ~Presenter() = default;
    virtual int showMessage(const MessageRequest& request) = 0;
    // Returns the text typed, or the empty text when cancelled.
    virtual QString showInput(const InputRequest& request) = 0;
    // Closes every box that is up without an answer (see DismissalAnswer);
    // each returns once the caller gets back to its loop. Boxes that are
    // not windows have nothing to close.
    virtual void dismissOpenBoxes() {}
};

// What a box closed without an answer returns: Cancel where there is one,
// else No, else its first button.
int DismissalAnswer(int flags);
// Closes every box that is up, as the session they asked for has ended.
void DismissOpenBoxes();

// Installs a presenter and returns the one it replaces (null: the default).
std::unique_ptr<Presenter> setPresenter(std::unique_ptr<Presenter> presenter);
Presenter& presenter();

// The application title shown on boxes without a title of their own.
QString AppTitle();

} // namespace ui

// A message box; returns the button pressed (vbOK ... vbNo).
int MsgBox(const QString& text, int flags = vbOKOnly, const QString& title = QString());
// A box with an error's description after `context`. An error that only
// follows one the user was told of (the use of a database that could not be
// opened) shows nothing and returns vbOK.
int MsgBoxError(const AppError& error, const QString& context = QString(), int flags = vbOKOnly,
                const QString& title = QString());
// An input box; the empty text when cancelled.
QString InputBox(const QString& prompt, const QString& title = QString(),
                 const QString& defaultText = QString());
