#pragma once

#include "app/cards/cDocLog.h"

#include "platform/core/Variant.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

// What the shell watcher's new files cost the database, gathered: their
// opening-log rows are written together a moment later, a part at a time,
// and the watched file types are read once for a run. A run lasts until no
// new file came for kFlushDelayMs; its writes share one connection to the
// log, so that a folder of thousands of new files leaves the window
// answering.
class NewFileIntake : public QObject {
    Q_OBJECT
public:
    // log gives the writer the rows go through.
    explicit NewFileIntake(std::function<cDocLog&()> log, QObject* parent = nullptr);
    ~NewFileIntake() override;

    // The row is written within kFlushDelayMs.
    void Log(const cDocLog::Row& row);
    // Whether the extension is one whose new files are captured.
    bool IsCaptured(const Variant& ext);
    // Writes every waiting row now and ends the run.
    void Flush();
    size_t Waiting() const { return m_rows.size(); }

    static constexpr int kFlushDelayMs = 200;
    // A larger run is written in parts, the window's events between them.
    static constexpr size_t kRowsPerWrite = 64;

private:
    void writeSome();
    void endRun();

    std::function<cDocLog&()> m_log;
    std::vector<cDocLog::Row> m_rows;
    std::optional<QSet<QString>> m_captured;
    QTimer m_timer;
    bool m_writing = false;
    bool m_inRun = false;
};
