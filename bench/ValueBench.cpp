// Reading and growing the samples of one value over a year of one-minute data (525,600 samples).
// - ValueGetPass: CPhValue::Get at every position, the missing samples skipped, the others summed;
//   against ValuePlainPass, the same sum straight over the stored floats. Target: within 2x.
// - AppendDays: a day's value (1,440 samples) and 364 more appended one by one, as records are
//   joined; against YearAllocAndCopy, one allocation of the year and the copies of the 365 days.
//   Target: within 2x.
#include "kernel/base/PhHelpers.h"
#include "kernel/model/PhValue.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

constexpr DWORD kYear = 525'600;
constexpr DWORD kDay = 1'440;
constexpr int kDays = 365;

// A voltage: absolute values of its class, a missing sample now and then.
const CPhValue& Voltage() {
    static const auto value = [] {
        auto v = std::make_unique<CPhValue>();
        std::strcpy(v->m_szClass, "Voltage");
        v->AllocMem(kYear, 0, 0, 128, 16);
        for (DWORD p = 0; p < kYear; ++p)
            v->m_pValues[p] =
                p % 997 == 0 ? PH_NOVALUE : 230.0f + 5.0f * std::sin(float(p % kDay) * 0.00436f);
        return v;
    }();
    return *value;
}

void BM_ValuePlainPass(benchmark::State& state) {
    const float* x = Voltage().m_pValues;
    for (auto _ : state) {
        double sum = 0.0;
        for (DWORD p = 0; p < kYear; ++p) {
            if (!ISPWOFF(x[p])) sum += x[p];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kYear);
}
BENCHMARK(BM_ValuePlainPass)->Unit(benchmark::kMicrosecond);

void BM_ValueGetPass(benchmark::State& state) {
    const CPhValue& v = Voltage();
    for (auto _ : state) {
        double sum = 0.0;
        for (DWORD p = 0; p < kYear; ++p) {
            const float x = v.Get(p);
            if (!ISPWOFF(x)) sum += x;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kYear);
}
BENCHMARK(BM_ValueGetPass)->Unit(benchmark::kMicrosecond);

const CPhValue& Day() {
    static const auto day = [] {
        auto v = std::make_unique<CPhValue>();
        v->AllocMem(kDay, 0, 0, 128, 16);
        for (DWORD p = 0; p < kDay; ++p) v->m_pValues[p] = 230.0f + float(p % 13);
        return v;
    }();
    return *day;
}

void BM_AppendDays(benchmark::State& state) {
    const CPhValue& day = Day();
    for (auto _ : state) {
        CPhValue year;
        year.Create(&day, 0, 0, 1);
        for (int d = 1; d < kDays; ++d) {
            if (!year.InflateAndCopy(&day, 0)) {
                state.SkipWithError("a day could not be appended");
                return;
            }
        }
        benchmark::DoNotOptimize(year.m_pValues);
    }
    state.SetItemsProcessed(state.iterations() * kDays);
}
BENCHMARK(BM_AppendDays)->Unit(benchmark::kMillisecond);

void BM_YearAllocAndCopy(benchmark::State& state) {
    const CPhValue& day = Day();
    for (auto _ : state) {
        CPhValue year;
        year.AllocMem(kDay * kDays, 0, 0, 128, 16);
        for (int d = 0; d < kDays; ++d)
            std::memcpy(year.m_pValues + size_t{kDay} * d, day.m_pValues, kDay * sizeof(float));
        benchmark::DoNotOptimize(year.m_pValues);
    }
    state.SetItemsProcessed(state.iterations() * kDays);
}
BENCHMARK(BM_YearAllocAndCopy)->Unit(benchmark::kMillisecond);

} // namespace
