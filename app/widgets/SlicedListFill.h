#pragma once

#include <QObject>
#include <QPointer>
#include <QtGlobal>

#include <exception>
#include <functional>

class ListViewCtl;

// How long the slices of a fill run: the first, which brings at least a page
// of rows however long that takes, and each after it, long enough that the
// view's work after it (a layout over the rows so far) stays a small part of
// a big list's fill. The default suits a window that may pause for a little
// under a third of a second.
struct SlicedFillPace {
    qint64 firstMs = 40;
    qint64 sliceMs = 80;
};

// Fills a list view in slices: a row source is asked for rows until a slice's
// time is spent, then the event loop runs before the next slice, so a list of
// a million rows shows its first page at once and the window keeps answering.
// A sort the user asks for meanwhile is done once, on every row, at the end.
// The fill belongs to its list: it goes with the list, and a new fill of the
// list stops the one before. A stopped fill never touches the list again.
class SlicedListFill : public QObject {
    Q_OBJECT
public:
    // What a row source did: added a row (true), found none left (false),
    // or has the next still to come (Later: the slice ends, the window is
    // free, and the fill asks again a moment later).
    class Step {
    public:
        enum Kind { Added, Later, End };
        Step(bool added) : m_kind(added ? Added : End) {}
        Step(Kind kind) : m_kind(kind) {}
        Kind kind() const { return m_kind; }

    private:
        Kind m_kind;
    };
    // Adds one row to the list. An exception ends the fill and goes to the
    // error handler.
    using AddRow = std::function<Step()>;
    using ErrorHandler = std::function<void(std::exception_ptr)>;

    using Pace = SlicedFillPace;
    // For a window that answers within a tenth of a second while it fills.
    static constexpr Pace kBrisk{20, 40};

    // Stops the list's fill, runs the first slice of a new one (at least a
    // page of rows) now and the rest from the event loop. The fill while it
    // runs, or none when the first slice brought every row.
    static SlicedListFill* Start(ListViewCtl& list, AddRow addRow, ErrorHandler onError = {},
                                 Pace pace = {});
    // The list's fill still running, or none.
    static SlicedListFill* Of(const ListViewCtl& list);
    // Stops the list's fill where it is; the rows added stay.
    static void Stop(ListViewCtl& list);
    // Adds the rows still to come at once, for a caller that needs them all.
    static void Complete(ListViewCtl& list);

    // Rows per slice at most (0: the slice's time alone bounds it).
    static void SetSliceRows(int rows);

    ~SlicedListFill() override;

signals:
    // The last row is in (not raised for a fill stopped or failed).
    void Finished();

private:
    SlicedListFill(ListViewCtl& list, AddRow addRow, ErrorHandler onError, Pace pace);
    // True when the fill is over.
    bool runSlice(int leastRows, bool toTheEnd, qint64 sliceMs);
    // The next slice, of at most sliceMs, a moment later when the last ended
    // on a row still to come.
    void scheduleSlice(qint64 sliceMs);
    void finish(bool complete);

    QPointer<ListViewCtl> m_list;
    AddRow m_addRow;
    ErrorHandler m_onError;
    Pace m_pace;
    bool m_filling = true;
    bool m_sortWanted = false;
    bool m_later = false; // the last slice ended on a row still to come
};
