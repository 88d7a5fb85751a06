#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>

// Prints the runs as usual and keeps each run's real time (with repetitions,
// their median), by its full name and by its function name, so a program can
// print ratios afterwards.
class TimeKeepingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            // With repetitions the summary speaks of their median; the mean,
            // spread and variation rows are not times of a run.
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median")
                continue;
            times[r.run_name.str()] = r.GetAdjustedRealTime();
            times[r.run_name.function_name] = r.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> times;
};

// Runs the benchmarks the command line selects, printed as usual, and gives
// back each run's real time by name.
inline std::map<std::string, double> RunBenchmarksKeepingTimes(int* argc, char** argv) {
    benchmark::Initialize(argc, argv);
    TimeKeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.times;
}
