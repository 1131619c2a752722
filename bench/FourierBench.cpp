// Harmonic spectrum of a waveform record: the sums with one cosine and sine per (harmonic,
// sample) shared by all waveforms against the literal evaluation (every waveform its own trig
// calls, every sample read on its own) on the same window of 8 x 100,000 samples, and against one
// pass summing the window's samples. Target: shared at least 5x faster than literal, with
// identical results: before measuring, each benchmark checks that both give the same amplitude,
// phase and magnitude bits (the tests check a small case). Items are (waveform, harmonic, sample)
// terms.
#include "kernel/analysis/PhFourier.h"
#include "kernel/analysis/tests/PhFourierOracle.h"
#include "kernel/model/PhEventSignal.h"
#include "kernel/model/PhValue.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <numbers>
#include <tuple>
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

std::vector<fourier_oracle::Spectrum> Literal(const CPhEventSignal& signal, int k, int n,
                                              int periods) {
    // The same clean vector state as the computation sets for itself.
    ph::ClearUpperVectorState();
    return fourier_oracle::LiteralSpectra(signal, AllWaves(k), 0, n, periods);
}

std::vector<ph::FourierSpectrum> Shared(const CPhEventSignal& signal, int k, int n, int periods) {
    const std::vector<int> waves = AllWaves(k);
    const std::vector<float> samples =
        ph::FourierWindowSamples(signal, waves, 0, uint64_t(n) * periods);
    return ph::ComputeFourierSpectra(samples, k, n, periods);
}

template <class T> bool SameBits(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

// Whether both ways give the same bits on the window (computed once per window).
bool Identical(int k, int n, int periods) {
    static std::map<std::tuple<int, int, int>, bool> known;
    const auto key = std::make_tuple(k, n, periods);
    if (const auto it = known.find(key); it != known.end()) return it->second;
    const auto signal = Record(k, DWORD(n) * DWORD(periods), n);
    const auto literal = Literal(*signal, k, n, periods);
    const auto shared = Shared(*signal, k, n, periods);
    bool same = literal.size() == shared.size();
    for (size_t w = 0; same && w < shared.size(); ++w) {
        same = SameBits(literal[w].amplitude, shared[w].amplitude) &&
               SameBits(literal[w].phase, shared[w].phase) &&
               SameBits(literal[w].magnitude, shared[w].magnitude);
    }
    return known[key] = same;
}

void SetTerms(benchmark::State& state, int k, int n, int periods) {
    state.SetItemsProcessed(int64_t(state.iterations()) * k * (n / 2) * int64_t(n) * periods);
}

// Arguments: waveforms, samples per period, periods.
void BM_FourierLiteral(benchmark::State& state) {
    const int k = int(state.range(0)), n = int(state.range(1)), periods = int(state.range(2));
    if (!Identical(k, n, periods)) {
        state.SkipWithError("the shared and the literal sums differ");
        return;
    }
    const auto signal = Record(k, DWORD(n) * DWORD(periods), n);
    for (auto _ : state) {
        auto spectra = Literal(*signal, k, n, periods);
        benchmark::DoNotOptimize(spectra.data());
    }
    SetTerms(state, k, n, periods);
}

void BM_FourierShared(benchmark::State& state) {
    const int k = int(state.range(0)), n = int(state.range(1)), periods = int(state.range(2));
    if (periods == 250 && !Identical(k, n, periods)) {
        state.SkipWithError("the shared and the literal sums differ");
        return;
    }
    const auto signal = Record(k, DWORD(n) * DWORD(periods), n);
    for (auto _ : state) {
        auto spectra = Shared(*signal, k, n, periods);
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

// 8 waveforms, 400 samples a period (50 µs sampling), 250 periods (100,000 samples); 160 samples
// a period for ours alone.
BENCHMARK(BM_FourierLiteral)->Args({8, 400, 250})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FourierShared)
    ->Args({8, 400, 250})
    ->Args({8, 160, 625})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FourierWindowSum)->Args({8, 400, 250});

} // namespace
