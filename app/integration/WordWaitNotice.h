#pragma once

#include "platform/office/WordApplication.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>

class QLabel;

// A small window that tells, while the program waits for the word
// processor's answer, what it waits for, and offers to stop waiting. The
// program stays usable meanwhile.
class WordWaitNotice : public office::IWordWaitNotice {
public:
    explicit WordWaitNotice(std::function<void()> stop);
    ~WordWaitNotice() override;

    void Waiting(const QString& what) override;
    void WaitOver() override;

    // The window while it is shown (for tests).
    QDialog* Window() const { return m_window; }

private:
    std::function<void()> m_stop;
    QPointer<QDialog> m_window;
    QLabel* m_text = nullptr;
};
