// Harmonic spectrum of a waveform record: the sums with one cosine and sine per (harmonic,
// sample) shared by all waveforms against the literal evaluation (every waveform its own trig
// calls, every sample read on its own) on the same window, and against one pass summing
// the window's samples. Targets: shared at least 4x faster than literal for 8 waveforms, with
// identical results (checked in the tests). Items are (waveform, harmonic, sample) terms.
#include "kernel/model/PhEventSignal.h"
#include "kernel/analysis/PhFourier.h"
#include "kernel/model/PhValue.h"
#include "kernel/analysis/tests/PhFourierOracle.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

namespace {

// Voltages and currents with a few harmonics and a little ripple, 50 µs sampling.
std::unique_ptr<CPhEventSignal> Record(int waves, DWORD samples, int n) {
    auto signal = std::make_unique<CPhEventSignal>();
    signal->CreateMem(waves, samples, 0);
    for (int w = 0; w < waves; ++w) {
        CPhValue& v = *signal->GetValue(w);
        v.m_dwFlags = PH_VAL_BIPOLAR | PH_VAL_SHOWN;
        const double amplitude = w % 2 ? 325.0 : 40.0;
        for (DWORD j = 0; j < samples; ++j) {
            const double t = 2 * std::numbers::pi * j / n + w;
            v.Set(j, float(amplitude *
                               (std::sin(t) + 0.04 * std::sin(5 * t) + 0.02 * std::sin(7 * t)) +
                           double(j % 13) * 0.01));
        }
    }
    return signal;
}

std::vector<int> AllWaves(int k) {
    std::vector<int> waves;
    for (int w = 0; w < k; ++w) waves.push_back(w);
    return waves;
}

void SetTerms(benchmark::State& state, int k, int n, int periods) {
    state.SetItemsProcessed(int64_t(state.iterations()) * k * (n / 2) * int64_t(n) * periods);
}

// Arguments: waveforms, samples per period, periods.
void BM_FourierLiteral(benchmark::State& state) {
    const int k = int(state.range(0)), n = int(state.range(1)), periods = int(state.range(2));
    const auto signal = Record(k, DWORD(n) * DWORD(periods), n);
    const std::vector<int> waves = AllWaves(k);
    // The same clean vector state as the computation sets for itself.
    ph::ClearUpperVectorState();
    for (auto _ : state) {
        auto spectra = fourier_oracle::LiteralSpectra(*signal, waves, 0, n, periods);
        benchmark::DoNotOptimize(spectra.data());
    }
    SetTerms(state, k, n, periods);
}

void BM_FourierShared(benchmark::State& state) {
    const int k = int(state.range(0)), n = int(state.range(1)), periods = int(state.range(2));
    const auto signal = Record(k, DWORD(n) * DWORD(periods), n);
    const std::vector<int> waves = AllWaves(k);
    for (auto _ : state) {
        const std::vector<float> samples =
            ph::FourierWindowSamples(*signal, waves, 0, uint64_t(n) * periods);
        auto spectra = ph::ComputeFourierSpectra(samples, k, n, periods);
        benchmark::DoNotOptimize(spectra.data());
    }
    SetTerms(state, k, n, periods);
}

// The baseline: every sample of the window read once and summed.
void BM_FourierWindowSum(benchmark::State& state) {
    const int k = int(state.range(0)), n = int(state.range(1)), periods = int(state.range(2));
    const auto signal = Record(k, DWORD(n) * DWORD(periods), n);
    const DWORD length = DWORD(n) * DWORD(periods);
    for (auto _ : state) {
        double sum = 0.0;
        for (int w = 0; w < k; ++w) {
            const float* x = signal->GetValue(w)->m_pValues;
            for (DWORD j = 0; j < length; ++j) sum += x[j];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * k * length);
}

// 8 waveforms, 400 samples a period (50 µs sampling), 25 periods (10,000 samples) for the
// comparison; the full 250 periods (100,000 samples) and 160 samples a period for ours alone.
BENCHMARK(BM_FourierLiteral)->Args({8, 400, 25})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FourierShared)
    ->Args({8, 400, 25})
    ->Args({8, 400, 250})
    ->Args({8, 160, 625})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FourierWindowSum)->Args({8, 400, 25})->Args({8, 400, 250});

} // namespace
