#pragma once

#include "DocumentPrinter.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <thread>

class QProgressDialog;
class QWidget;

// Prints one document beside the window: the conversion and the print
// request run on a thread of their own while a small window names the
// document and offers Cancel; the window it stands beside goes on taking
// clicks and keys. When it ends, a box says that the document went to the
// printer or why not; a cancelled print says nothing and leaves nothing.
// One print runs at a time.
class PrintJob : public QObject {
    Q_OBJECT
public:
    // Starts printing path beside owner; false, after telling the user, while
    // another print still runs.
    static bool Start(const QString& path, QWidget* owner);
    // A print is under way.
    static bool Running();

    // Stops a print still running and waits for its thread.
    ~PrintJob() override;

private:
    PrintJob(const QString& path, QWidget* owner);
    void cancel();
    void finish(const DocumentPrinter::Outcome& outcome);

    QString m_path;
    QPointer<QProgressDialog> m_window;
    std::atomic<bool> m_stop{false};
    std::thread m_worker;
};
