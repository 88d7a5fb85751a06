#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QEvent;
class QWidget;

// The database and the user the program works for now. Every top-level
// window is bound to them when it is first shown, whoever opened it: a
// switch of the database closes it before the new one is taken, so that no
// key it holds reaches another database, and so does a change of user. A
// window declares another rule before it shows: at a change of user it may
// read again what it shows under the new user's visibility, or stay (a
// window whose every write asks the rights of the user of the moment and
// that shows nothing private); the program's own windows (the main window,
// the dialogs that switch the database or log in) stay at both.
class SessionScope : public QObject {
    Q_OBJECT
public:
    enum class OnUserChange { Stay, Close, Reload };
    // What moves on: the database (every bound window closes) or the user
    // (the windows bound to close then).
    enum class Change { Database, User };

    static SessionScope& instance();

    // The window closes as its own close button closes it. reload is called
    // at a change of user when onUserChange is Reload.
    static void Bind(QWidget* window, OnUserChange onUserChange, std::function<void()> reload = {});
    // A window of the program rather than of a session: neither a switch nor
    // a change of user closes it.
    static void KeepAcrossSessions(QWidget* window);

    // Asked before the session moves on: each window the change would close
    // that holds changes its user made and has not saved asks, as its own
    // Esc asks, whether to close without saving. False at the first No:
    // nothing is closed and the caller changes nothing.
    static bool MayEnd(Change change);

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SessionScope() = default;
};
