#pragma once

#include "platform/office/WordApplication.h"

#include <QString>

#include <functional>

// Waits for the word processor's answer off the window's thread. For a call
// the user's own command started (a toolbar button, the option switched,
// Exit), a progress window that names what the program waits for shows when
// the call takes more than a moment, and its Cancel gives the call up; the
// program's windows take no input meanwhile, so nothing else starts inside
// that wait. Any other call (the attach in the background, the word
// processor's events) is waited for without a window: the user goes on
// working, and what needs the word processor meanwhile waits its turn.
class WordWaitNotice : public office::IWordWaitNotice {
public:
    void Await(const QString& what, const std::function<void()>& call,
               const std::function<void()>& stop) override;

    // Calls made from now on were started by the user's own command.
    void SetUserCommand(bool user) { m_userCommand = user; }
    bool HoldsInput() const override { return m_userCommand; }

private:
    bool m_userCommand = false;
};
