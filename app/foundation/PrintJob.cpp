#include "PrintJob.h"

#include "FoundationLog.h"
#include "SessionScope.h"

#include "platform/ui/MsgBox.h"

#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>

namespace {

// A print that ends at once leaves no flash of its window.
constexpr int kPrintWindowAfterMs = 300;
// What a title bar holds beside the title: its buttons and margins.
constexpr int kTitleBarRoom = 200;

QPointer<PrintJob>& runningPrint() {
    static QPointer<PrintJob> job;
    return job;
}

} // namespace

bool PrintJob::Running() {
    return !runningPrint().isNull();
}

bool PrintJob::Start(const QString& path, QWidget* owner) {
    if (Running()) {
        // One office profile converts for printing: two at once would
        // collide in it.
        MsgBox(QStringLiteral("%1 is still being printed. Print %2 once it is done, or cancel it.")
                   .arg(QFileInfo(runningPrint()->m_path).fileName(), QFileInfo(path).fileName()),
               vbExclamation | vbOKOnly, ui::AppTitle());
        return false;
    }
    runningPrint() = new PrintJob(path, owner);
    return true;
}

PrintJob::PrintJob(const QString& path, QWidget* owner) : QObject(owner), m_path(path) {
    m_window = new QProgressDialog(QStringLiteral("Printing %1...").arg(QFileInfo(path).fileName()),
                                   QStringLiteral("Cancel"), 0, 0, owner);
    m_window->setObjectName(QStringLiteral("PrintProgress"));
    // A file printing holds nothing of the database.
    SessionScope::KeepAcrossSessions(m_window);
    m_window->setWindowTitle(QStringLiteral("Print Document"));
    // Wide enough that the window manager shows the whole title beside its
    // buttons.
    m_window->setMinimumWidth(m_window->fontMetrics().horizontalAdvance(m_window->windowTitle()) +
                              kTitleBarRoom);
    // Beside the window, not over it: the user goes on working meanwhile.
    m_window->setWindowModality(Qt::NonModal);
    m_window->setMinimumDuration(kPrintWindowAfterMs);
    m_window->setAutoClose(false);
    m_window->setAutoReset(false);
    disconnect(m_window, &QProgressDialog::canceled, m_window, &QProgressDialog::cancel);
    connect(m_window, &QProgressDialog::canceled, this, &PrintJob::cancel);
    m_window->setValue(0);
    m_worker = std::thread([this] {
        const DocumentPrinter::Outcome outcome =
            DocumentPrinter::Print(m_path, [this] { return m_stop.load(); });
        QMetaObject::invokeMethod(
            this, [this, outcome] { finish(outcome); }, Qt::QueuedConnection);
    });
}

PrintJob::~PrintJob() {
    m_stop = true;
    if (m_worker.joinable())
        m_worker.join();
    delete m_window.data();
}

void PrintJob::cancel() {
    if (m_stop || !m_window)
        return;
    m_stop = true;
    m_window->setLabelText(QStringLiteral("Cancelling..."));
    if (auto* button = m_window->findChild<QPushButton*>())
        button->setEnabled(false);
}

void PrintJob::finish(const DocumentPrinter::Outcome& outcome) {
    m_worker.join();
    delete m_window.data();
    // Gone before the box: a print asked for while it is up may start.
    runningPrint() = nullptr;
    deleteLater();
    if (outcome.stopped) {
        qCInfo(lcFoundation).noquote() << "print cancelled:" << m_path;
        return;
    }
    // A cancel that came after the print service took it still printed.
    MsgBox(outcome.message, (outcome.printed ? vbInformation : vbExclamation) | vbOKOnly,
           ui::AppTitle());
}
