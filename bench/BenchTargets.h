#pragma once
// The table of the benchmarks' targets: each row names a benchmark, the same-run baseline it is
// compared with, how, and the target. After a run, every row is evaluated on the medians of its
// benchmarks' repetitions (real time) and printed with pass or fail.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

enum class Compare {
    TimeRatioAtMost,     // time / baseline's time <= target
    SpeedupAtLeast,      // baseline's time / time >= target
    ItemTimeRatioAtMost, // time per item / baseline's time per item <= target (items_per_second)
    CounterTimeAtMost,   // time in µs / the counter named as the baseline (µs) <= target
    RateAtLeast,         // items_per_second >= target
    TimeAtMost,          // time in seconds <= target
    CounterAtMost,       // the counter named as the baseline <= target
    Report,              // the time alone, no target
    CounterTimeReport,   // time in µs / the counter named as the baseline (µs), no target
};

struct Target {
    const char* benchmark;
    const char* baseline; // a benchmark, a counter or nothing, by the comparison
    Compare compare;
    double target;
    const char* what;
};

const std::vector<Target>& Targets();

// Passes every run to the console reporter and keeps each benchmark's median real time and
// counters for the table (aggregates alone are shown when there are repetitions).
class TargetReporter final : public benchmark::ConsoleReporter {
public:
    explicit TargetReporter(bool color)
        : benchmark::ConsoleReporter(color ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override;
    // Prints the table; false when a row that ran failed its target or a benchmark it needs
    // failed.
    bool PrintTable() const;

private:
    struct Sample {
        double seconds;
        std::map<std::string, double> counters;
    };
    struct Measured {
        std::vector<Sample> samples;
        std::string error;
    };
    // The median time and counters of a benchmark; false when it did not run.
    bool Median(const std::string& name, Sample& out, std::string& error) const;

    std::map<std::string, Measured> measured_;
    std::map<std::string, Sample> medians_; // the median aggregates, by benchmark
};

} // namespace bench
