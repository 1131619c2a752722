/*
 * Judges the benchmarks' results against a table of limits. While the benchmarks run, the reporter
 * is handed their results, passes them on to the console and keeps times and counters by benchmark
 * name. After the run, PrintTable goes through the table, takes the median of each row's benchmark
 * and, where the row compares two, of its baseline, and works out the one figure that the row
 * limits. It must therefore come after the runs. A row whose benchmarks did not run is left out,
 * while one whose benchmark failed counts as a failure.
 */
#include "BenchTargets.h"

#include <algorithm>
#include <cstdio>

namespace bench {

// The names must be spelled as Google Benchmark reports them, with arguments and endings such as
// "/real_time" or "/iterations:1"; a row whose name matches no result is passed over in silence.
// So a change to a benchmark's arguments or its fixed iterations has to be made here too.
const std::vector<Target>& Targets() {
    using enum Compare;
    // The second column depends on the kind of row: another benchmark for ratios and speedups, a
    // counter of the same benchmark for the counter kinds, and otherwise only text for the printed
    // table. The limit's unit changes likewise: a ratio, seconds for TimeAtMost (0.001 is one
    // millisecond), items per second for RateAtLeast, the counter's own unit for CounterAtMost. A
    // benchmark may stand in several rows, each judged by itself.
    static const std::vector<Target> targets = {
        {"BM_ArchiveWrite", "BM_Memcpy", TimeRatioAtMost, 2.0, "archive store of a block"},
        {"KexalStartUp/min_time:2.000/manual_time", "PlainMainWindow/min_time:2.000/manual_time",
         TimeRatioAtMost, 2.0, "program start to the first idle pass"},
        {"KexalIdlePass/20", "KexalIdlePass/1", TimeRatioAtMost, 1.5,
         "idle pass, 20 month records open against 1"},
        {"BM_ArchiveRead", "BM_Memcpy", TimeRatioAtMost, 2.0, "archive load of a block"},
        {"BM_OurLocaltime", "BM_GmtimeR", TimeRatioAtMost, 1.0, "calendar fields of times"},
        {"BM_OurMktime", "BM_Timegm", TimeRatioAtMost, 1.0, "times of calendar fields"},
        {"BM_StoreYear", "BM_WriteYearBytes", TimeRatioAtMost, 1.3, "storing a year"},
        {"BM_LoadYear", "BM_ReadYearBytes", TimeRatioAtMost, 1.3, "loading a year"},
        {"BM_SetTimeZoom/0", "BM_PositionTimesPass", TimeRatioAtMost, 10.0, "day marks"},
        {"BM_SetTimeZoom/1", "BM_PositionTimesPass", TimeRatioAtMost, 10.0, "week marks"},
        {"BM_SetTimeZoom/2", "BM_PositionTimesPass", TimeRatioAtMost, 10.0, "month marks"},
        {"BM_GetSumMax/0", "BM_ShownSamplesPass", TimeRatioAtMost, 10.0, "greatest position"},
        {"BM_GetSumMax/1", "BM_ShownSamplesPass", TimeRatioAtMost, 10.0, "greatest sum"},
        {"BM_SetAutoRange", "BM_ShownSamplesPass", TimeRatioAtMost, 10.0, "automatic range"},
        {"BM_RacPaced/9600/0/real_time", "computed_us", CounterTimeAtMost, 1.02, "line time"},
        {"BM_RacPaced/19200/0/real_time", "computed_us", CounterTimeAtMost, 1.02, "line time"},
        {"BM_RacPaced/57600/0/real_time", "computed_us", CounterTimeAtMost, 1.02, "line time"},
        {"BM_RacPaced/9600/5/real_time", "computed_us", CounterTimeAtMost, 1.02, "line time"},
        {"BM_RacPaced/19200/5/real_time", "computed_us", CounterTimeAtMost, 1.02, "line time"},
        {"BM_RacPaced/57600/5/real_time", "computed_us", CounterTimeAtMost, 1.02, "line time"},
        {"BM_RacPaced/9600/20/real_time", "computed_us", CounterTimeAtMost, 1.02, "line time"},
        {"BM_RacPaced/19200/20/real_time", "computed_us", CounterTimeAtMost, 1.02, "line time"},
        {"BM_RacPaced/57600/20/real_time", "computed_us", CounterTimeAtMost, 1.02, "line time"},
        {"BM_BarePaced/9600/0/real_time", "computed_us", CounterTimeReport, 0.0,
         "bare frames, the paced line's floor"},
        {"BM_BarePaced/57600/0/real_time", "computed_us", CounterTimeReport, 0.0,
         "bare frames, the paced line's floor"},
        {"BM_BarePaced/57600/5/real_time", "computed_us", CounterTimeReport, 0.0,
         "bare frames, the paced line's floor"},
        {"BM_ExportYear/real_time", "", RateAtLeast, 500'000, "dBase rows per second"},
        {"BM_FourierShared/8/400/250", "BM_FourierLiteral/8/400/250", SpeedupAtLeast, 5.0,
         "harmonics, shared trigonometry (identical)"},
        {"BM_EnergyPeriods/60000", "BM_EnergySumPass", TimeRatioAtMost, 2.0, "energy, 1 min"},
        {"BM_EnergyPeriods/900000", "BM_EnergySumPass", TimeRatioAtMost, 2.0, "energy, 15 min"},
        {"BM_EnergyPeriods/3600000", "BM_EnergySumPass", TimeRatioAtMost, 2.0, "energy, 1 h"},
        {"BM_ValueGetPass", "BM_ValuePlainPass", TimeRatioAtMost, 2.0, "Get over a year"},
        {"BM_HistoCreateAsHisto", "BM_HistoTwoPlainPasses", TimeRatioAtMost, 3.0, "histogram"},
        {"BM_AppendDays", "BM_YearAllocAndCopy", TimeRatioAtMost, 2.0, "365 days appended"},
        {"BM_RegisterClassesFirst/160/real_time", "BM_WriteClassesFile/160/real_time",
         TimeRatioAtMost, 3.0, "first registration, 160 classes"},
        {"BM_RegisterClassesFirst/320/real_time", "BM_RegisterClassesFirst/40/real_time",
         ItemTimeRatioAtMost, 1.5, "per class, 320 against 40 (linear)"},
        {"BM_RegisterClassesFirst/10/real_time", "", Report, 0.0, "first registration, 10"},
        {"BM_RegisterClassesFirst/320/real_time", "", Report, 0.0, "first registration, 320"},
        {"BM_RegisterClassesAgain/160", "", TimeAtMost, 0.001, "later start, 160 classes"},
        {"PaintValues/0/43200", "PolylineBaseline/0/43200", TimeRatioAtMost, 1.3,
         "30 curves, smooth, 43,200 positions"},
        {"PaintValues/0/525600", "PolylineBaseline/0/525600", TimeRatioAtMost, 1.3,
         "30 curves, smooth, 525,600 positions"},
        {"PaintValues/0/2600000", "PolylineBaseline/0/2600000", TimeRatioAtMost, 1.3,
         "30 curves, smooth, 2.6 M positions"},
        {"PaintValues/1/43200", "PolylineBaseline/1/43200", TimeRatioAtMost, 1.3,
         "30 curves, noisy, 43,200 positions"},
        {"PaintValues/1/525600", "PolylineBaseline/1/525600", TimeRatioAtMost, 1.3,
         "30 curves, noisy, 525,600 positions"},
        {"PaintValues/1/2600000", "PolylineBaseline/1/2600000", TimeRatioAtMost, 1.3,
         "30 curves, noisy, 2.6 M positions"},
        {"AllDotsValue/0", "AllDotsGetPass/0", TimeRatioAtMost, 2.0, "all dots, smooth"},
        {"AllDotsValue/1", "AllDotsGetPass/1", Report, 0.0, "all dots, noisy (pixels dominate)"},
        {"CursorMove/real_time", "CursorMoveBaseline/real_time", TimeRatioAtMost, 1.5,
         "cursor move, wall time"},
        {"CursorMove/real_time", "curves_painted", CounterAtMost, 0.0,
         "no curve painted on a move"},
        {"BM_PdbOpen", "", Report, 0.0, "handheld database of 9,999 records"},
        {"BM_AppendMonth/6/real_time", "BM_WriteMonthOnce/real_time", TimeRatioAtMost, 1.5,
         "a month appended to 6 MB"},
        {"BM_AppendMonth/60/real_time", "BM_WriteMonthOnce/real_time", TimeRatioAtMost, 1.5,
         "a month appended to 60 MB"},
        {"BM_AppendMonth/60/real_time", "BM_AppendMonth/6/real_time", TimeRatioAtMost, 1.2,
         "60 MB against 6 MB"},
        {"BM_AppendMonth/6/real_time", "fsyncs", CounterAtMost, 3.0, "flushes of one append"},
        {"BM_CompactYear/real_time", "BM_CopyYearBytes/real_time", TimeRatioAtMost, 1.5,
         "a year compacted"},
        {"BM_ModemReadsPlain/real_time", "BM_ModemBarePlain/real_time", TimeRatioAtMost, 1.5,
         "1,000 reads over the modem"},
        {"BM_ModemReadsBlocks/real_time", "BM_ModemBareBlocks/real_time", TimeRatioAtMost, 1.5,
         "1,000 reads in blocks of 50"},
        {"BM_ReceivePaced/9600/0/iterations:1/real_time", "computed_us", CounterTimeAtMost, 1.02,
         "16 KB received, line time"},
        {"BM_ReceivePaced/9600/5/iterations:1/real_time", "computed_us", CounterTimeAtMost, 1.02,
         "16 KB received, line time"},
        {"BM_ReceivePaced/19200/0/iterations:1/real_time", "computed_us", CounterTimeAtMost, 1.02,
         "16 KB received, line time"},
        {"BM_ReceivePaced/19200/5/iterations:1/real_time", "computed_us", CounterTimeAtMost, 1.02,
         "16 KB received, line time"},
        {"BM_ReceiveYearByDays/iterations:2/real_time", "BM_StoreYearDays/iterations:2/real_time",
         TimeRatioAtMost, 1.5, "a year received into days"},
        {"BM_KvtMonthPaced/115200/iterations:1/real_time", "computed_us", CounterTimeAtMost, 1.02,
         "a KVT month at 115,200 Bd, line time"},
        {"BM_KvtMonthUnpaced/iterations:1/real_time",
         "BM_KvtMonthBareFrames/iterations:1/real_time", TimeRatioAtMost, 2.0,
         "a KVT month unpaced, bare frames"},
        {"BM_KvtMonthUnpaced/iterations:1/real_time", "ms_per_request", CounterAtMost, 0.2,
         "a KVT month unpaced, ms a request"},
        {"BM_KvtMonthBarePaced/115200/iterations:1/real_time", "computed_us", CounterTimeReport,
         0.0, "the KVT month's frames bare at 115,200 Bd: the line's floor"},
        {"BM_KvtMonthPaced/115200/iterations:1/real_time",
         "BM_KvtMonthBarePaced/115200/iterations:1/real_time", TimeRatioAtMost, 1.02,
         "a KVT month at 115,200 Bd against its frames bare on that line"},
        {"BM_SetEmesToTree", "BM_TreeInsertPlain", TimeRatioAtMost, 1.5,
         "object tree of 10,000 entries"},
        {"BM_CreateFilesFirst", "BM_ListFolderStat", TimeRatioAtMost, 4.0,
         "manager's list of 5,000 object files"},
        {"BM_CreateFilesAgain", "BM_ListFolderStat", TimeRatioAtMost, 1.2,
         "manager's list, folder unchanged"},
    };
    return targets;
}

// Sorts each result two ways: into the list for the console, and into the samples that PrintTable
// uses later. What the console leaves out is still kept for the table.
void TargetReporter::ReportRuns(const std::vector<Run>& runs) {
    std::vector<Run> shown;
    // With repetitions the group also holds mean, median and the like. The console then shows
    // those alone; without them it shows the single runs.
    const bool aggregates = std::any_of(
        runs.begin(), runs.end(), [](const Run& r) { return r.run_type == Run::RT_Aggregate; });
    for (const Run& run : runs) {
        if (!aggregates || run.run_type == Run::RT_Aggregate) shown.push_back(run);
        if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" &&
            !run.error_occurred) {
            // Kept for runs that report their aggregates alone.
            Sample s;
            // The time is per iteration in the benchmark's own unit. Dividing by that unit's count
            // per second gives seconds, 12.5 ms becoming 12.5 / 1000 = 0.0125, so that benchmarks
            // with different units can be compared.
            s.seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            for (const auto& [name, counter] : run.counters) s.counters[name] = counter.value;
            // Kept under the run's plain name, because an aggregate's full name ends in "_median"
            // and would match no row of the table.
            medians_[run.run_name.str()] = std::move(s);
        }
        // Aggregates stop here; counted as samples they would weigh in the median a second time.
        if (run.run_type != Run::RT_Iteration) continue;
        // The entry is made even for a run that failed, so that Median finds the name and the row
        // fails instead of looking as if it had been filtered out.
        Measured& m = measured_[run.benchmark_name()];
        if (run.error_occurred) {
            // Samples from other repetitions stay, but the message alone is enough to fail the
            // row.
            m.error = run.error_message;
            continue;
        }
        Sample s;
        s.seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        for (const auto& [name, counter] : run.counters) s.counters[name] = counter.value;
        m.samples.push_back(std::move(s));
    }
    ConsoleReporter::ReportRuns(shown);
}

namespace {

// Takes its own copy to sort. There must be at least one value, which both callers see to. An even
// count gives the mean of the middle two: 1, 2, 3, 10 gives 2.5, so one slow repetition hardly
// moves it.
double MedianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

// False means that the benchmark was not in this run. True with an error means that it ran without
// a usable result, and `out` is then not to be used; true with an empty error means that `out`
// holds the medians.
bool TargetReporter::Median(const std::string& name, Sample& out, std::string& error) const {
    const auto it = measured_.find(name);
    if (it == measured_.end()) {
        // Single runs come first; the stored median serves only when none were reported for this
        // name.
        const auto median = medians_.find(name);
        if (median == medians_.end()) return false;
        out = median->second;
        error.clear();
        return true;
    }
    error = it->second.error;
    const std::vector<Sample>& samples = it->second.samples;
    if (samples.empty()) {
        // An entry with neither sample nor message still has to fail, so it gets a message here.
        if (error.empty()) error = "no result";
        return true;
    }
    std::vector<double> times;
    for (const Sample& s : samples) times.push_back(s.seconds);
    // Time and counters each get a median of their own, so the figures in `out` may come from
    // different repetitions.
    out.seconds = MedianOf(times);
    out.counters.clear();
    // The first sample says which counters there are. It adds a value to each of them itself, so
    // MedianOf never gets an empty list, even if a later sample lacks the counter.
    for (const auto& [counter, value] : samples.front().counters) {
        std::vector<double> values;
        for (const Sample& s : samples) {
            if (const auto c = s.counters.find(counter); c != s.counters.end())
                values.push_back(c->second);
        }
        out.counters[counter] = MedianOf(values);
        (void)value;
    }
    return true;
}

// True as long as no row failed, so also when a filter left no row at all. Rows that only report
// can still fail, by an error in their benchmark.
bool TargetReporter::PrintTable() const {
    bool allPass = true;
    int run = 0;
    std::printf("\n%-30s %-28s %-10s %-12s %s\n", "benchmark", "baseline", "median", "target",
                "result");
    for (const Target& t : Targets()) {
        Sample s, b;
        std::string error, baseError;
        // Only these kinds have a benchmark as baseline. For the others the lookup would find
        // nothing under a counter's name and the row would be dropped.
        const bool haveBase = t.compare == Compare::TimeRatioAtMost ||
                              t.compare == Compare::SpeedupAtLeast ||
                              t.compare == Compare::ItemTimeRatioAtMost;
        // A ratio needs both sides, so the row is also left out when only its baseline was
        // filtered away.
        if (!Median(t.benchmark, s, error) || (haveBase && !Median(t.baseline, b, baseError)))
            continue; // not in this run (a filter left it out)
        ++run;
        // A failed baseline fails the row too; the benchmark's own message goes first.
        if (error.empty()) error = baseError;
        double value = 0.0;
        bool pass = true;
        const char* relation = "<=";
        if (error.empty()) {
            // A missing counter reads as 0. As a divisor under a measured time it gives infinity,
            // which is over any upper limit, and as a rate it stays below the least one asked for.
            auto counter = [](const Sample& x, const char* name) {
                const auto c = x.counters.find(name);
                return c == x.counters.end() ? 0.0 : c->second;
            };
            switch (t.compare) {
            case Compare::TimeRatioAtMost:
                // 30 ms against a baseline of 20 ms is 1.5, within a limit of 2.
                value = s.seconds / b.seconds;
                break;
            case Compare::SpeedupAtLeast:
                // Turned round, so that greater is better: 10 ms for the baseline and 2 ms for the
                // benchmark make a speedup of 5.
                value = b.seconds / s.seconds;
                relation = ">=";
                break;
            case Compare::ItemTimeRatioAtMost:
                // Items per second are the inverse of the time per item, so the baseline's rate
                // goes on top. With 2,000 items a second for the baseline and 1,600 here, an item
                // takes 1.25 times as long.
                value = counter(b, "items_per_second") / counter(s, "items_per_second");
                break;
            case Compare::CounterTimeAtMost:
            case Compare::CounterTimeReport:
                // The counter is in microseconds, hence the factor. A run of 1.01 s with 1,000,000
                // computed gives 1.01, one percent over the computed time and within 1.02.
                value = s.seconds * 1e6 / counter(s, t.baseline);
                break;
            case Compare::RateAtLeast:
                value = counter(s, "items_per_second");
                relation = ">=";
                break;
            case Compare::TimeAtMost:
                value = s.seconds;
                break;
            case Compare::CounterAtMost:
                // The counter itself is compared; with a limit of 0, a single curve painted is
                // already too much.
                value = counter(s, t.baseline);
                break;
            case Compare::Report:
                value = s.seconds;
                break;
            }
            // The sign printed in the table also sets the direction of the comparison. A value
            // exactly on the limit passes.
            pass = relation[0] == '<' ? value <= t.target : value >= t.target;
            // Report rows carry a limit of 0, which any measured time would exceed, so their
            // comparison is overruled.
            if (t.compare == Compare::Report || t.compare == Compare::CounterTimeReport)
                pass = true;
        } else {
            pass = false;
        }
        allPass = allPass && pass;
        char target[32];
        const bool report = t.compare == Compare::Report || t.compare == Compare::CounterTimeReport;
        if (report)
            std::snprintf(target, sizeof target, "-");
        else
            std::snprintf(target, sizeof target, "%s %g", relation, t.target);
        // The error is asked first, so that a report row whose benchmark failed shows FAIL, in
        // step with `pass`. Its value is then printed as 0.
        const char* result = !error.empty() ? "FAIL" : report ? "report" : pass ? "pass" : "FAIL";
        // The value is a ratio, seconds, a rate or a count, depending on the row's kind. Names
        // longer than their column are printed whole and push the rest of the line to the right.
        std::printf("%-30s %-28s %-10.4g %-12s %-6s %s%s%s\n", t.benchmark, t.baseline, value,
                    target, result, t.what, error.empty() ? "" : ": ", error.c_str());
    }
    std::printf("%d rows, %s\n", run, allPass ? "all pass" : "some FAIL");
    // The caller makes the exit code from this, and only when the targets were asked for.
    return allPass;
}

} // namespace bench
