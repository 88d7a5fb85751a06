#pragma once

#include <QApplication>
#include <QTimer>

#include <functional>

// Answers the first visible modal window of type T once, as a user would:
// the road that opens it blocks in its own event loop.
template <class T> class WhenModalShows {
public:
    explicit WhenModalShows(std::function<void(T&)> act) : m_act(std::move(act)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!modal || !modal->isVisible())
                return;
            m_timer.stop();
            m_act(*modal);
        });
        m_timer.start(10);
    }

private:
    std::function<void(T&)> m_act;
    QTimer m_timer;
};
