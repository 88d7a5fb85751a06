// Waits for a top-level window with the given title on the X server, then
// saves a picture of the screen.
#include "platform/desktop/TopLevelWindows.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>
#include <QThread>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        QTextStream(stderr) << "usage: window_probe <title> <picture.png> [seconds]\n";
        return 2;
    }
    const QString title = QString::fromLocal8Bit(argv[1]);
    const QString picture = QString::fromLocal8Bit(argv[2]);
    const int seconds = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 30;
    const auto lister = desktop::makeWindowLister();
    QElapsedTimer clock;
    clock.start();
    bool found = false;
    while (!found && clock.elapsed() < seconds * 1000) {
        for (const auto& w : lister->windows())
            found = found || w.title == title;
        if (!found)
            QThread::msleep(200);
    }
    if (!found) {
        QTextStream(stderr) << "no window titled \"" << title << "\"\n";
        return 1;
    }
    // Let the window paint before the picture is taken.
    QThread::msleep(1500);
    app.processEvents();
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    if (shot.isNull() || !shot.save(picture)) {
        QTextStream(stderr) << "could not save " << picture << "\n";
        return 1;
    }
    QTextStream(stdout) << "window \"" << title << "\" found; picture " << picture << "\n";
    return 0;
}
