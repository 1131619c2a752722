// Calendar conversions: one million OurLocaltime and OurMktime calls against the C library's
// gmtime_r and timegm on the same instants (1951 to 2049, where both calendars agree), in the
// same run. Target: no slower than the C library.
#include "kernel/base/PhTimeFunc.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <ctime>
#include <random>
#include <vector>

namespace {

// The four benchmarks share one table of random instants, built on the first GetInstants call,
// which each makes before its timed loop. The forward pair reads the two count vectors. The
// reverse pair reads the broken-down fields that the forward functions produced from those counts
// while the table was made.
constexpr size_t kConversions = 1000000;

int64_t Epoch1970() {
    SYSTEMTIME f{};
    f.wYear = 1970;
    f.wMonth = 1;
    f.wDay = 1;
    return OurMktime(f);
}

// The same instants in both forms: our milliseconds and the C library's seconds since 1970.
struct Instants {
    // Index i means the same instant in all four vectors.
    std::vector<int64_t> ours;
    std::vector<time_t> posixSeconds;
    std::vector<SYSTEMTIME> fields;
    std::vector<tm> tms;
};

const Instants& GetInstants() {
    static const Instants instants = [] {
        Instants in;
        SYSTEMTIME first{};
        first.wYear = 1951;
        first.wMonth = 1;
        first.wDay = 1;
        SYSTEMTIME last = first;
        last.wYear = 2050;
        std::mt19937_64 random(1951);
        // The distribution includes both ends, so the - 1 keeps the first second of 2050 out: the
        // latest draw is 2049-12-31 23:59:59.
        std::uniform_int_distribution<int64_t> seconds(OurMktime(first) / 1000,
                                                       OurMktime(last) / 1000 - 1);
        const int64_t epoch = Epoch1970() / 1000;
        for (size_t i = 0; i < kConversions; ++i) {
            const int64_t s = seconds(random);
            // Only whole seconds are drawn, because time_t could not hold a millisecond remainder
            // and the two forms would then differ.
            in.ours.push_back(s * 1000);
            // Moves the origin to 1970: s = epoch + 90 gives 90, and an instant one second before
            // 1970 gives -1.
            in.posixSeconds.push_back(static_cast<time_t>(s - epoch));
            SYSTEMTIME f;
            OurLocaltime(f, s * 1000);
            in.fields.push_back(f);
            tm t{};
            gmtime_r(&in.posixSeconds.back(), &t);
            in.tms.push_back(t);
        }
        return in;
    }();
    return instants;
}

void BM_OurLocaltime(benchmark::State& state) {
    const Instants& in = GetInstants();
    for (auto _ : state) {
        SYSTEMTIME f;
        for (const int64_t t : in.ours) {
            OurLocaltime(f, t);
            // Forces each result to be produced; without it the compiler could drop conversions
            // whose output is overwritten by the next.
            benchmark::DoNotOptimize(f);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * in.ours.size()));
}

void BM_GmtimeR(benchmark::State& state) {
    const Instants& in = GetInstants();
    for (auto _ : state) {
        tm t;
        for (const time_t s : in.posixSeconds) {
            gmtime_r(&s, &t);
            benchmark::DoNotOptimize(t);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * in.posixSeconds.size()));
}

void BM_OurMktime(benchmark::State& state) {
    const Instants& in = GetInstants();
    for (auto _ : state) {
        for (const SYSTEMTIME& f : in.fields) benchmark::DoNotOptimize(OurMktime(f));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * in.fields.size()));
}

void BM_Timegm(benchmark::State& state) {
    const Instants& in = GetInstants();
    std::vector<tm> tms = in.tms; // timegm may normalise its argument
    for (auto _ : state) {
        // timegm writes through its pointer, but fields from gmtime_r are already in range, so
        // later passes still convert the same instants.
        for (tm& t : tms) benchmark::DoNotOptimize(timegm(&t));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * tms.size()));
}

} // namespace

BENCHMARK(BM_OurLocaltime)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GmtimeR)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OurMktime)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Timegm)->Unit(benchmark::kMillisecond);
