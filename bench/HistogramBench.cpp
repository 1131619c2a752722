// Histogram classing: a year of 1-minute samples (525,600) x 3 values into 300 classes. The
// boundary walk one class at a time, the class search in use (ph::HistoClasses) and the whole
// CreateAsHisto, which reads the samples twice (their range, then their classes), against the
// anchor: two plain passes over the same floats, each summing them. Target: CreateAsHisto within
// 3x the two passes. The range pass through CPhValue::Get is shown for reference.
#include "kernel/analysis/PhHistogram.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/model/PhPresentation.h"
#include "kernel/model/PhScale.h"
#include "kernel/model/PhValue.h"
#include "kernel/model/PhValueGraph.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr DWORD kPositions = 525600;
constexpr int kValues = 3;
constexpr float kWidth = 1.0f; // 0 .. 300 V in 1-V classes

// Voltages around 230 V with a daily swing and noise, a missing sample now and then.
const CPhPresentation& Source() {
    static const auto source = [] {
        auto s = std::make_unique<CPhPresentation>();
        s->AllocEmpty();
        auto* scale = new CPhScale;
        scale->InitNames("Voltage", "U", "V");
        scale->m_fRangeMin = 0.0f;
        scale->m_fRangeMax = 299.0f;
        s->AddScale(scale);
        std::mt19937 random(230);
        std::normal_distribution<float> noise(0.0f, 3.0f);
        for (int j = 0; j < kValues; ++j) {
            auto* v = new CPhValue;
            v->AllocMem(kPositions, 0, 0, 128, 16);
            for (DWORD p = 0; p < kPositions; ++p) {
                const float day = std::sin(static_cast<float>(p % 1440) * 0.00436f);
                v->m_pValues[p] = p % 997 == 0 ? PH_NOVALUE : 230.0f + 5.0f * day + noise(random);
            }
            s->AddValue(v);
        }
        s->m_dwCount = kPositions + 1;
        s->m_dwLast = kPositions;
        return s;
    }();
    return *source;
}

template <class F> void ForSamples(F f) {
    const CPhPresentation& s = Source();
    for (int j = 0; j < kValues; ++j) {
        const CPhValue* v = s.GetValue(j);
        for (DWORD p = 0; p < kPositions; ++p) {
            const float x = v->Get(p);
            if (!ISPWOFF(x)) f(x);
        }
    }
}

void BM_HistoRangePass(benchmark::State& state) {
    for (auto _ : state) {
        float lo = 1e16f;
        float hi = -1e16f;
        ForSamples([&](float x) {
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        });
        benchmark::DoNotOptimize(lo);
        benchmark::DoNotOptimize(hi);
    }
    state.SetItemsProcessed(state.iterations() * kPositions * kValues);
}
BENCHMARK(BM_HistoRangePass)->Unit(benchmark::kMillisecond);

void BM_HistoTwoPlainPasses(benchmark::State& state) {
    const CPhPresentation& s = Source();
    for (auto _ : state) {
        for (int pass = 0; pass < 2; ++pass) {
            for (int j = 0; j < kValues; ++j) {
                const float* x = s.GetValue(j)->m_pValues;
                double sum = 0.0;
                for (DWORD p = 0; p < kPositions; ++p) {
                    if (!ISPWOFF(x[p])) sum += x[p];
                }
                benchmark::DoNotOptimize(sum);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kPositions * kValues);
}
BENCHMARK(BM_HistoTwoPlainPasses)->Unit(benchmark::kMillisecond);

void BM_HistoBoundaryWalk(benchmark::State& state) {
    std::vector<uint64_t> counts(302);
    for (auto _ : state) {
        std::fill(counts.begin(), counts.end(), 0);
        ForSamples([&](float x) {
            float b = 0.0f;
            uint32_t k = 0;
            while (k < 301 && b < x) {
                ++k;
                b += kWidth;
            }
            ++counts[k];
        });
        benchmark::DoNotOptimize(counts.data());
    }
    state.SetItemsProcessed(state.iterations() * kPositions * kValues);
}
BENCHMARK(BM_HistoBoundaryWalk)->Unit(benchmark::kMillisecond);

void BM_HistoClassSearch(benchmark::State& state) {
    for (auto _ : state) {
        ph::HistoClasses classes(0.0f, kWidth, 301);
        ForSamples([&](float x) { classes.Add(x); });
        benchmark::DoNotOptimize(classes.Counts().data());
    }
    state.SetItemsProcessed(state.iterations() * kPositions * kValues);
}
BENCHMARK(BM_HistoClassSearch)->Unit(benchmark::kMillisecond);

void BM_HistoCreateAsHisto(benchmark::State& state) {
    const int indexes[kValues] = {0, 1, 2};
    for (auto _ : state) {
        CPhValueGraph graph;
        benchmark::DoNotOptimize(ph::CreateAsHisto(graph, Source(), kValues, indexes, kWidth, 1));
    }
    state.SetItemsProcessed(state.iterations() * kPositions * kValues);
}
BENCHMARK(BM_HistoCreateAsHisto)->Unit(benchmark::kMillisecond);

} // namespace
