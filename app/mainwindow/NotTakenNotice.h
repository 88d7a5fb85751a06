#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// Documents an outside road brought that the program did not take, each
// with why. They are told in one box once the work that refused them is
// done, so a whole selection refused at once is one box; what is refused
// while that box is up comes in the next.
class NotTakenNotice : public QObject {
    Q_OBJECT
public:
    // Paths named in a box, which must fit on the screen; the others are
    // counted there. Every one is logged.
    static constexpr int kMaxNamed = 25;

    explicit NotTakenNotice(QObject* parent = nullptr);

    void Add(const QStringList& paths, const QString& why);
    // The box's text for these refusals, in the current language.
    static QString Text(const std::vector<std::pair<QString, QStringList>>& refused);

private:
    void show();

    // By reason, in the order first met.
    std::vector<std::pair<QString, QStringList>> m_refused;
    bool m_scheduled = false;
    bool m_showing = false;
};
