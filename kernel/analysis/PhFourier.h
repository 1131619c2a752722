#pragma once
// Harmonic analysis of a triggered waveform record: the spectrum of a window of an event signal
// by a direct discrete Fourier sum, built as a value graph whose coordinate is the harmonic
// number, and the total harmonic distortion (THD) of its amplitude values.
//
// The spectrum graph after CreateAsFourier, for k analysed waveforms and half = n / 2:
//   coordinate "N", origin 0, step 1, half positions (harmonics 0 .. half - 1)
//   scale 0  "Harm"  "|H(N)|" in "%", 0 .. 100       values 0 .. k - 1: "H" + name, amplitude
//   scale 1  "Phase" "fi(N)", -180 .. 180, bipolar    values k .. 2k - 1: "fi" + name, degrees
//   panels of at most 4 values of one class whose waveform names begin with the same letter,
//   named "Harmonics 1", "Harmonics 2", ..., "Phase 1", ...; the first four shown.
//
// The sums are evaluated literally (the angle constant 6.28318530718 is not exactly 2 pi, so
// the results are those of the original computation bit for bit); only the cosine and sine of
// each (harmonic, sample) pair are shared by all waveforms.

#include "framework/core/Resources.h"
#include "framework/core/WinTypes.h"

#include <cstdint>
#include <span>
#include <vector>

class CPhEventSignal;
class CPhPresentation;
class CPhValueGraph;

inline constexpr unsigned IDS_PH_HARMONICS = 22043;
inline constexpr unsigned IDS_PH_PHASE = 22045;
// Refusals of CreateAsFourier (caption|text).
inline constexpr unsigned IDS_PH_FOURIER_WINDOW = 22050;
inline constexpr unsigned IDS_PH_FOURIER_NOWAVE = 22051;

// The string table of the harmonic analysis.
std::span<const fw::StringResource> PhFourierStrings();

namespace ph {

// The angle constant of the sums: a = j x (h x kFourierTwoPi) / n.
inline constexpr double kFourierTwoPi = 6.28318530718;
// Magnitudes below this count as vanished (no phase; no amplitudes without a fundamental).
inline constexpr double kFourierZero = 1e-7;
// The smallest window period that has a fundamental (harmonics 0 and 1).
inline constexpr int kFourierMinSamples = 4;

// One waveform's spectrum for h = 0 .. half - 1: the magnitude of the sums divided by the
// periods, the amplitude in per cent of the fundamental and the phase in degrees.
struct FourierSpectrum {
    std::vector<double> magnitude;
    std::vector<float> amplitude;
    std::vector<float> phase;
};

// The waveforms a spectrum analyses, as indexes into the source's value list: with display
// flags exactly PH_DISPLAY_SIGNAL only the first shown value (the first value when none is
// shown); otherwise every value that is not a bit set, in order.
std::vector<int> FourierWaveforms(const CPhPresentation& source);

// The samples of the chosen values at the positions start .. start + length - 1 with their
// sign (whether or not the value is shown bipolar), missing ones and no-value markers as 0,
// interleaved: sample j of waveform w at j x count + w. The part of the window behind the last
// stored sample of every chosen value is left out (only zeros, which add nothing to the sums).
std::vector<float> FourierWindowSamples(const CPhPresentation& source,
                                        std::span<const int> waveforms, DWORD start,
                                        uint64_t length);

// The spectra of `waves` waveforms from their interleaved window samples (FourierWindowSamples);
// n >= 2 samples per period, periods >= 1. Samples of the window not given are 0.
std::vector<FourierSpectrum> ComputeFourierSpectra(std::span<const float> window, int waves, int n,
                                                   int periods);

// Qt's start-up can leave the upper halves of the AVX registers in use; on Intel cores every
// SSE instruction after that pays a penalty (the sums ran 8 times slower). This clears them
// where the processor has AVX, and does nothing elsewhere. Called before the sums.
void ClearUpperVectorState();

// The phase of one harmonic's sums in degrees, -180 .. 180; 0 when the magnitude m vanishes.
float FourierPhase(double re, double im, double m);

// Fills the receiving graph (its lists replaced) with the spectrum of the signal's window of
// n x periods samples from `start`. 1 when done; 0 after a message when the window has fewer
// than 4 samples a period or no period, or the signal no waveform; 0 when memory is short.
int CreateAsFourier(CPhValueGraph& graph, const CPhEventSignal* signal, DWORD start, int n,
                    int periods);

// The THD in per cent of each amplitude value (the first half of the value list): the root of
// the sum of the squared amplitudes of harmonics 2 and up. Gives their number (0 for a graph
// without positions); a missing value has THD -1.
int GetFourierThd(const CPhValueGraph& graph, std::vector<float>& thd);

} // namespace ph
