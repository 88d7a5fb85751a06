#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

// The database and the user the program works for now. A window that keeps
// what it read binds itself when it opens: a switch of the database closes
// it before the new one is taken, so that no key it holds reaches another
// database; a change of user closes it, has it read again what it shows
// under the new user's visibility, or leaves it (a window whose every write
// asks the rights of the user of the moment and that shows nothing private).
class SessionScope : public QObject {
    Q_OBJECT
public:
    enum class OnUserChange { Stay, Close, Reload };

    static SessionScope& instance();

    // The window closes as its own close button closes it. reload is called
    // at a change of user when onUserChange is Reload.
    static void Bind(QWidget* window, OnUserChange onUserChange, std::function<void()> reload = {});

    // Called before another database is taken: every box up closes
    // unanswered (Cancel), every bound window closes.
    static void DatabaseSwitching();
    // Called after each change of the current user's name (empty for
    // nobody, as before the first login); the same user again changes
    // nothing. Boxes up close unanswered as at a switch.
    static void UserIs(const QString& userName);
    // True while a bound window is being closed because the session it was
    // opened for ended, not by its user: a window that holds its close while
    // a box of its own is up gives way to this one.
    static bool ClosingForSessionEnd();

signals:
    void databaseSwitching();
    void userChanged();

private:
    SessionScope() = default;
};
