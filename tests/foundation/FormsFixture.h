#pragma once

#include "TallybookTest.h"

#include "app/foundation/CommonDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <QWidget>

#include <functional>

// Forms tests start with no window loaded and no file dialog runner, and
// leave none behind.
class FormsTest : public TallybookTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Answers every file dialog with the given function (it sees the dialog
    // as the user would and returns Accepted or Rejected).
    void answerFileDialogs(std::function<int(QFileDialog&)> answer) {
        setFileDialogRunner(std::move(answer));
    }
    // Runs the action once the event loop is running (inside a modal run or
    // a polled wait).
    static void later(std::function<void()> action) {
        QTimer::singleShot(0, qApp, std::move(action));
    }
    // Lets deferred deletions happen.
    static void flushDeletes();
};
