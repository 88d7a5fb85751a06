#include "SlicedListFill.h"

#include "ListViewCtl.h"

#include "platform/core/GlobalsReset.h"

#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <limits>
#include <thread>

namespace {

// The first slice always brings a page, however slow the machine.
constexpr int kFirstPageRows = 200;
// A row takes microseconds: the clock is read once per this many rows, not
// per row, where a big list's reads of it would add up.
constexpr int kRowsPerClockRead = 16;
// A sorted fill copies its rows' sort cells this often within a slice: a
// slice that streams rows to the end of a big read would leave all of them
// for the sort after the last row, when the window is otherwise done.
constexpr int kRowsPerSortCopy = 4096;
int g_sliceRows = 0;
// How many times the rows the view knows of grow before it is told again.
constexpr int kAnnouncedGrowth = 4;
// How soon a fill asks again for a row that was still to come.
constexpr int kLaterMs = 2;
// The next slice waits for a timer, not a queued call: queued calls run ahead
// of the window's own work, and the rows of one slice would be laid out and
// painted, and the window manager answered, only after the next.
constexpr int kNextSliceMs = 1;

void resetSliceRows() {
    g_sliceRows = 0;
}
TALLYBOOK_REGISTER_GLOBALS_RESET(resetSliceRows);

} // namespace

SlicedListFill::SlicedListFill(ListViewCtl& list, AddRow addRow, ErrorHandler onError, Pace pace)
    : QObject(&list), m_list(&list), m_addRow(std::move(addRow)), m_onError(std::move(onError)),
      m_pace(pace) {}

SlicedListFill::~SlicedListFill() = default;

void SlicedListFill::SetSliceRows(int rows) {
    g_sliceRows = rows;
}

SlicedListFill* SlicedListFill::Start(ListViewCtl& list, AddRow addRow, ErrorHandler onError,
                                      Pace pace) {
    Stop(list);
    auto* fill = new SlicedListFill(list, std::move(addRow), std::move(onError), pace);
    const QPointer<SlicedListFill> alive = fill;
    if (fill->runSlice(kFirstPageRows, false, pace.firstMs))
        return nullptr;
    // An error handler may have taken the list, and the fill, away.
    if (!alive)
        return nullptr;
    // The window's due timers run ahead of its X events: a whole slice right
    // after the first page's paint would keep the window from answering for
    // that much longer. The next slice is a short one, so the window answers
    // once the page is painted.
    fill->scheduleSlice(0);
    return fill;
}

SlicedListFill* SlicedListFill::Of(const ListViewCtl& list) {
    for (SlicedListFill* fill : list.findChildren<SlicedListFill*>(Qt::FindDirectChildrenOnly))
        if (fill->m_filling)
            return fill;
    return nullptr;
}

void SlicedListFill::Stop(ListViewCtl& list) {
    if (SlicedListFill* fill = Of(list))
        fill->finish(false);
}

void SlicedListFill::Complete(ListViewCtl& list) {
    if (SlicedListFill* fill = Of(list))
        fill->runSlice(std::numeric_limits<int>::max(), true, fill->m_pace.sliceMs);
}

void SlicedListFill::scheduleSlice(qint64 sliceMs) {
    QTimer::singleShot(m_later ? kLaterMs : kNextSliceMs, this, [this, sliceMs] {
        if (m_filling && !runSlice(1, false, sliceMs))
            scheduleSlice(m_pace.sliceMs);
    });
}

bool SlicedListFill::runSlice(int leastRows, bool toTheEnd, qint64 sliceMs) {
    if (!m_filling)
        return true;
    if (!m_list) {
        finish(false);
        return true;
    }
    // A sorted list would sort all its rows again after every slice: the
    // sort waits for the last row.
    if (m_list->Sorted()) {
        m_sortWanted = true;
        m_list->setSorted(false);
    }
    QElapsedTimer clock;
    clock.start();
    m_later = false;
    int rows = 0;
    bool timeLeft = true;
    try {
        while (toTheEnd ||
               ((rows < leastRows || timeLeft) && (g_sliceRows <= 0 || rows < g_sliceRows))) {
            const Step step = m_addRow();
            if (step.kind() == Step::End) {
                finish(true);
                return true;
            }
            if (step.kind() == Step::Later) {
                m_later = !toTheEnd;
                if (m_later)
                    break;
                // A caller that needs every row waits for them.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            ++rows;
            if (rows % kRowsPerClockRead == 0)
                timeLeft = clock.elapsed() < sliceMs;
            if (m_sortWanted && rows % kRowsPerSortCopy == 0 && m_list)
                m_list->copySortCells();
        }
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        const ErrorHandler onError = m_onError;
        finish(false);
        if (!onError)
            throw;
        onError(error);
        return true;
    }
    // Each time the view learns of new rows it lays out every row so far:
    // the rows shown grow fourfold at each step, so a fill's layouts cost
    // about a third more than its last however many slices the machine's
    // pace makes. Below the first screen nothing of them is seen but the
    // scroll bar.
    if (m_list) {
        m_list->holdRowAnnouncements(kAnnouncedGrowth * m_list->announcedRows());
        // The slice's rows are at hand: their sort cells are copied now, and
        // the sort at the end copies only the last slice's.
        if (m_sortWanted)
            m_list->copySortCells();
    }
    return false;
}

void SlicedListFill::finish(bool complete) {
    m_filling = false;
    // The row source may hold a cursor and a connection: they go now.
    m_addRow = nullptr;
    if (m_list)
        m_list->holdRowAnnouncements(0);
    if (m_sortWanted && m_list)
        m_list->setSorted(true);
    m_sortWanted = false;
    if (complete)
        emit Finished();
    deleteLater();
}
