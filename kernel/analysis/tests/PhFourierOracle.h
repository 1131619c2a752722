#pragma once
// The harmonic sums evaluated as the computation is written: one waveform after another, one
// harmonic after another, every sample of the window read on its own (signed, markers and
// positions outside the value as 0) and given its own cosine and sine. The reference the
// shared-trigonometry computation must match bit for bit (tests) and the baseline it is measured
// against (bench).

#include "kernel/base/PhHelpers.h"
#include "kernel/model/PhPresentation.h"
#include "kernel/model/PhValue.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace fourier_oracle {

struct Spectrum {
    std::vector<double> magnitude;
    std::vector<float> amplitude;
    std::vector<float> phase;
};

inline Spectrum LiteralSpectrum(const CPhValue& wave, DWORD start, int n, int periods) {
    const int half = n / 2;
    const uint64_t length = uint64_t(n) * uint64_t(periods);
    Spectrum out;
    out.magnitude.resize(size_t(half));
    out.amplitude.resize(size_t(half));
    out.phase.resize(size_t(half));
    for (int h = 0; h < half; ++h) {
        double re = 0.0;
        double im = 0.0;
        for (uint64_t j = 0; j < length; ++j) {
            const int64_t i = int64_t(start + j) - wave.m_dwFirstPos;
            float x = i >= 0 && i < int64_t(wave.GetSampleCount()) ? wave.m_pValues[i] : 0.0f;
            if (ISPWOFF(x)) x = 0.0f;
            const double a = j * (h * 6.28318530718) / n;
            re += std::cos(a) * x;
            im += std::sin(a) * x;
        }
        re /= periods;
        im /= periods;
        const double m = std::sqrt(re * re + im * im);
        out.magnitude[size_t(h)] = m;
        double phi = 0.0;
        if (m >= 1e-7) {
            phi = std::acos(std::fabs(re) / m) * 57.29577951307855;
            if (re < 0) phi = 180.0 - phi;
            if (im < 0) phi = -phi;
        }
        out.phase[size_t(h)] = float(phi);
    }
    const double m1 = out.magnitude[1];
    for (int h = 0; h < half; ++h)
        out.amplitude[size_t(h)] = m1 < 1e-7 ? 0.0f : float(out.magnitude[size_t(h)] / m1 * 100);
    return out;
}

inline std::vector<Spectrum> LiteralSpectra(const CPhPresentation& source,
                                            const std::vector<int>& waves, DWORD start, int n,
                                            int periods) {
    std::vector<Spectrum> out;
    for (int w : waves) out.push_back(LiteralSpectrum(*source.GetValue(w), start, n, periods));
    return out;
}

} // namespace fourier_oracle
