#include "NewFileIntake.h"

#include "MainWindowLog.h"

#include "app/integration/c_Extention.h"

#include <QElapsedTimer>

#include <algorithm>

NewFileIntake::NewFileIntake(std::function<cDocLog&()> log, QObject* parent)
    : QObject(parent), m_log(std::move(log)) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &NewFileIntake::writeSome);
}

NewFileIntake::~NewFileIntake() = default;

void NewFileIntake::Log(const cDocLog::Row& row) {
    m_rows.push_back(row);
    if (!m_timer.isActive())
        m_timer.start(kFlushDelayMs);
}

bool NewFileIntake::IsCaptured(const Variant& ext) {
    if (ext.isEmptyOrNull() || ext.toString().isEmpty())
        return false;
    // Read once for the run; a failure is told once and captures nothing.
    if (!m_captured) {
        m_captured.emplace();
        c_Extention().CapturedExtensions(*m_captured);
        if (!m_timer.isActive())
            m_timer.start(kFlushDelayMs);
    }
    return c_Extention::IsAmong(*m_captured, ext);
}

void NewFileIntake::Flush() {
    while (!m_rows.empty() && !m_writing)
        writeSome();
    if (!m_writing)
        endRun();
}

void NewFileIntake::endRun() {
    m_timer.stop();
    if (m_inRun)
        m_log().KeepOpen(false);
    m_inRun = false;
    // The next run reads the file types again: the user may have changed them.
    m_captured.reset();
}

void NewFileIntake::writeSome() {
    // A message box of the database pumps events; one write at a time.
    if (m_writing)
        return;
    // A tick that finds nothing more ends the run.
    if (m_rows.empty()) {
        endRun();
        return;
    }
    m_writing = true;
    const size_t count = std::min(m_rows.size(), kRowsPerWrite);
    std::vector<cDocLog::Row> run(std::make_move_iterator(m_rows.begin()),
                                  std::make_move_iterator(m_rows.begin() + long(count)));
    m_rows.erase(m_rows.begin(), m_rows.begin() + long(count));
    cDocLog& log = m_log();
    QElapsedTimer took;
    took.start();
    // The run's writes share one connection.
    if (!m_inRun) {
        log.KeepOpen(true);
        m_inRun = true;
    }
    // Without a log location the log is off: nothing to write.
    if (log.IsValidLogLocation() && !log.AddRows(run))
        qCWarning(lcMainWindow) << run.size() << "new files were not written to the opening log";
    qCDebug(lcMainWindow) << "logged" << run.size() << "new files in" << took.elapsed() << "ms";
    m_writing = false;
    m_timer.start(m_rows.empty() ? kFlushDelayMs : 0);
}
