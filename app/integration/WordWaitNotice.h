#pragma once

#include "platform/office/WordApplication.h"

#include <QString>

#include <functional>

// Waits for the word processor's answer off the window's thread: a progress
// window that names what the program waits for shows when the call takes
// more than a moment, and its Cancel gives the call up. The program's windows
// take no input meanwhile, so nothing else starts inside the wait.
class WordWaitNotice : public office::IWordWaitNotice {
public:
    void Await(const QString& what, const std::function<void()>& call,
               const std::function<void()>& stop) override;
};
