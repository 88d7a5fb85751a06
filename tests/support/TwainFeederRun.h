#pragma once

#include <QString>

#include <functional>

// A feeder run into one multipage file through the library's functions, in
// the order the scan windows make it: open, set up, begin the file, page
// after page (acquire, write, release, state) until no page comes, end the
// file, then switch off and close in the callers' order.
struct FeederRunHooks {
    // After each page written, with the count so far.
    std::function<void(int pages)> afterPage;
    // After the last page, before the file is ended.
    std::function<void()> beforeEnd;
};

struct FeederRunResult {
    bool opened = false;
    int pages = 0;
    // The first non-zero code of begin, write and end; 0 when all succeeded.
    int result = 0;
};

FeederRunResult RunFeederToFile(const QString& path, int multipageKind, int hideUI,
                                const FeederRunHooks& hooks = {});
