#include "EventWait.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>

bool RunEventsUntil(const std::function<bool()>& done) {
    if (done())
        return true;
    // A loop of its own rather than a pump of events: the application's
    // quit ends every running loop, and one started after it at once.
    QEventLoop loop;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     &loop, [&] {
                         if (done())
                             loop.exit();
                     });
    loop.exec();
    return done();
}
