// Energy over periods: a year of 1-minute power samples (525,600) x 12 values, periods 1 minute,
// 15 minutes and 1 hour. The period walk in use (ph::PeriodEnergy) and the same walk testing each
// boundary through the calendar fields (IsThisTime) against the anchor: one pass summing the same
// floats and writing an output array as the energy does (one float per position). Target: the
// energy within 2x the pass.
#include "kernel/analysis/PhPower.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/base/PhTimeFunc.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

constexpr size_t kPositions = 525600;
constexpr int kValues = 12;
constexpr int64_t kStep = PH_MINUTE;

int64_t Start() {
    SYSTEMTIME f{};
    f.wYear = 2024;
    f.wMonth = 1;
    f.wDay = 1;
    return OurMktime(f) + 5 * PH_MINUTE;
}

const std::vector<std::vector<float>>& Powers() {
    static const auto powers = [] {
        std::vector<std::vector<float>> out(kValues, std::vector<float>(kPositions));
        std::mt19937 random(12);
        std::uniform_real_distribution<float> load(100.0f, 5000.0f);
        for (auto& v : out) {
            for (size_t i = 0; i < kPositions; ++i)
                v[i] = i % 1000 == 0 ? PH_NOVALUE : load(random);
        }
        return out;
    }();
    return powers;
}

void BM_EnergySumPass(benchmark::State& state) {
    std::vector<float> out(kPositions);
    for (auto _ : state) {
        for (const auto& v : Powers()) {
            double sum = 0.0;
            for (size_t i = 0; i < kPositions; ++i) {
                if (!ISPWOFF(v[i])) sum += v[i];
                out[i] = static_cast<float>(sum);
            }
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kPositions * kValues);
}
BENCHMARK(BM_EnergySumPass)->Unit(benchmark::kMillisecond);

// The period walk with its boundary test given, writing into `out`.
template <class Boundary>
void Walk(const std::vector<float>& power, int64_t period, std::vector<float>& out, Boundary at) {
    double sum = 0.0;
    double count = 1.0;
    size_t from = 0;
    int64_t t = Start();
    for (size_t i = 0; i < power.size(); ++i, t += kStep) {
        if (!ISPWOFF(power[i])) sum += power[i];
        if (at(t, period)) {
            std::fill(out.begin() + from, out.begin() + i,
                      static_cast<float>(sum / count * period / PH_HOUR));
            sum = 0.0;
            count = 0.0;
            from = i;
        }
        count += 1.0;
    }
    std::fill(out.begin() + from, out.end(), static_cast<float>(sum * kStep / PH_HOUR));
}

void BM_EnergyCalendarFields(benchmark::State& state) {
    std::vector<float> out(kPositions);
    for (auto _ : state) {
        for (const auto& v : Powers()) {
            Walk(v, state.range(0), out, IsThisTime);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kPositions * kValues);
}
BENCHMARK(BM_EnergyCalendarFields)
    ->Arg(PH_MINUTE)
    ->Arg(PH_15MINUTES)
    ->Arg(PH_HOUR)
    ->Unit(benchmark::kMillisecond);

void BM_EnergyPeriods(benchmark::State& state) {
    std::vector<float> out(kPositions);
    for (auto _ : state) {
        for (const auto& v : Powers()) {
            ph::PeriodEnergy(v, Start(), kStep, state.range(0), out);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kPositions * kValues);
}
BENCHMARK(BM_EnergyPeriods)
    ->Arg(PH_MINUTE)
    ->Arg(PH_15MINUTES)
    ->Arg(PH_HOUR)
    ->Unit(benchmark::kMillisecond);

} // namespace
