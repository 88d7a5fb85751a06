#pragma once

#include <QObject>

class QEvent;
class QWidget;

// Keeps every modal window of the program above the program's windows that
// stay on top (the link card, the start's splash), whichever window opened
// it and however it is shown (a box, exec(), a modality set before show):
// else the window manager opens it hidden behind such a window, and the
// windows it blocks seem to take no input. Watches every window as it
// shows, from the start of the application.
class ModalStacking : public QObject {
    Q_OBJECT
public:
    static ModalStacking& instance();

    // Makes the window stay on top while a window of the program that stays
    // on top is up, and lets it go again at a later show once none is.
    static void KeepAboveProgramWindows(QWidget& window);
    // Sets whether the window stays on top, a showing one in place.
    static void SetStaysOnTop(QWidget& window, bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ModalStacking() = default;
};
