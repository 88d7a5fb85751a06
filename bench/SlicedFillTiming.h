#pragma once

#include "app/widgets/ListViewCtl.h"
#include "app/widgets/SlicedListFill.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>

// What a user of a list filled in slices waits for: its first page, and the
// longest the event loop did not answer until the last row was in.
struct SlicedFillTiming {
    double firstPageMs = 0;
    double blockedMs = 0;

    // Runs load (which starts the fill) and the event loop until the fill
    // ends, keeping the worst figures over the runs.
    template <typename Load> void measure(const ListViewCtl& list, Load load) {
        QElapsedTimer clock;
        clock.start();
        load();
        qint64 last = clock.nsecsElapsed();
        qint64 longest = last;
        firstPageMs = std::max(firstPageMs, double(last) / 1e6);
        while (SlicedListFill::Of(list)) {
            QCoreApplication::processEvents();
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            last = now;
        }
        blockedMs = std::max(blockedMs, double(longest) / 1e6);
    }
};
