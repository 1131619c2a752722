/*
 * Checks the harmonic analysis from its sums up to the finished spectrum graph. Synthetic
 * waveforms go into a signal, a window given by start, samples per period and number of periods is
 * analysed, and the graph comes back with the amplitudes of all waveforms first and their phases
 * after them, so waveform w of k has values w and w + k. Expected figures come from closed
 * formulas, an outside FFT and a literal evaluation of the sums that must agree bit for bit. Later
 * tests cover panels, colours, the choice of waveforms and the refused windows.
 */
#include "kernel/analysis/PhFourier.h"

#include "framework/testsupport/MemorySettings.h"
#include "framework/testsupport/ScriptedMessages.h"
#include "kernel/analysis/tests/PhFourierOracle.h"
#include "kernel/analysis/tests/PhFourierTestSupport.h"
#include "kernel/look/PhValClass.h"
#include "kernel/model/PhEventSignal.h"
#include "kernel/model/PhPanel.h"
#include "kernel/model/PhScale.h"
#include "kernel/model/PhValueGraph.h"
#include "kernel/testsupport/FinishWithin.h"
#include "kernel/testsupport/PhArchiveBytes.h"
#include "kernel/testsupport/PhPresentationTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

using namespace fouriertest;

// --- The sums

TEST_F(FourierFixture, KnownWaveformsGiveTheirSpectrum) {
    constexpr int n = 64;
    constexpr int periods = 2;
    struct Case {
        const char* what;
        std::function<float(DWORD)> wave;
        // Magnitudes before scaling to percent: the sum over the window divided by the number of
        // periods. A sine of 100 gives 100 x 128 / 2 = 6400 over both periods, so 3200; a constant
        // 7 gives 7 x 128 / 2 = 448 at harmonic 0.
        double m0, m1;
        std::map<int, double> amplitudes; // every other harmonic 0
        double phase1;
        double thd;
    };
    const auto sine = Sine(100, 1, n);
    // Phase is measured against the cosine: a cosine has only a cosine sum and gives 0, its
    // negative gives 180, and a sine has only a sine sum and gives 90. The constant has no
    // fundamental to relate to, so its amplitudes are all 0 even though harmonic 0 is not.
    const Case cases[] = {
        {"sine", sine, 0, 3200, {{1, 100}}, 90, 0},
        {"cosine", Sine(100, 1, n, kPi / 2), 0, 3200, {{1, 100}}, 0, 0},
        {"minus cosine", Sine(100, 1, n, -kPi / 2), 0, 3200, {{1, 100}}, 180, 0},
        {"fifth of 5 %",
         [&](DWORD j) { return sine(j) + Sine(5, 5, n)(j); },
         0,
         3200,
         {{1, 100}, {5, 5}},
         90,
         5},
        {"constant", [](DWORD) { return 7.0f; }, 7 * 128 / 2, 0, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto signal = MakeSignal({{"U1", kWave, c.wave}}, n * periods);
        const auto graph = Spectrum(*signal, 0, n, periods);
        const std::vector<float> a = Samples(*graph->GetValue(0));
        ASSERT_EQ(a.size(), size_t(n / 2));
        for (int h = 0; h < n / 2; ++h) {
            const auto it = c.amplitudes.find(h);
            EXPECT_NEAR(a[size_t(h)], it == c.amplitudes.end() ? 0.0 : it->second, 1e-4) << h;
        }
        // Compared as a distance on the circle, because rounding in the sine sum can turn 180 into
        // -180 for the minus cosine.
        EXPECT_LT(AngleDistance(graph->GetValue(1)->m_pValues[1], c.phase1), 1e-4);
        std::vector<float> thd;
        ASSERT_EQ(ph::GetFourierThd(*graph, thd), 1);
        EXPECT_NEAR(thd[0], c.thd, 1e-4);

        const std::vector<int> waves{0};
        // Called directly because the graph holds percentages only; the raw magnitudes are visible
        // just here.
        const auto spectra = ph::ComputeFourierSpectra(
            ph::FourierWindowSamples(*signal, waves, 0, n * periods), 1, n, periods);
        // The tolerance grows with the expected size, and the added 1 keeps it usable where 0 is
        // expected.
        EXPECT_NEAR(spectra[0].magnitude[0], c.m0, 1e-6 * (1 + c.m0));
        EXPECT_NEAR(spectra[0].magnitude[1], c.m1, 1e-6 * (1 + c.m1));
    }
}

TEST_F(FourierFixture, MixedWaveformMatchesAnFftReference) {
    // Three harmonics and a ripple of period 5 (harmonics 8 and 16 of a 40-sample period),
    // analysed over 3 periods from position 5. Reference: numpy's FFT of the same float
    // samples, bins h x 3, magnitudes / 3, phase of the conjugate.
    const auto wave = [](DWORD j) {
        const double t = 2 * kPi * j / 40;
        // The ripple j % 5 - 2 runs through -2 .. 2 and has mean 0, so harmonic 0 stays 0. The
        // cast to float matters, since the reference was taken from the rounded samples.
        return float(230.0 * std::sin(t + 0.3) + 12.0 * std::sin(3 * t - 1.1) +
                     4.0 * std::cos(7 * t) + double(j % 5) - 2);
    };
    const auto signal = MakeSignal({{"U1", kWave, wave}}, 200);
    const auto graph = Spectrum(*signal, 5, 40, 3);
    // Percent of the fundamental: 12 / 230 gives 5.217 at harmonic 3 and 4 / 230 gives 1.739 at
    // harmonic 7.
    const double amplitude[20] = {0,          100,        0,           5.21739161, 0, 0, 0,
                                  1.73913059, 0.73969635, 0,           0,          0, 0, 0,
                                  0,          0,          0.457157485, 0,          0, 0};
    // Phases count from the window start, not from position 0. Five positions of 40 are 45 degrees
    // and 0.3 rad is 17.19, so the first sine starts at 62.19 degrees and has the phase 90 - 62.19
    // = 27.81.
    const double phase[20] = {0, 27.8112662, 0, 18.0253633, 0, 0, 0,    44.9999675, -126, 0,
                              0, 0,          0, 0,          0, 0, -162, 0,          0,    0};
    const std::vector<float> a = Samples(*graph->GetValue(0));
    const std::vector<float> phi = Samples(*graph->GetValue(1));
    ASSERT_EQ(a.size(), 20u);
    for (size_t h = 0; h < 20; ++h) {
        EXPECT_NEAR(a[h], amplitude[h], 1e-4) << h;
        // Where a harmonic is absent, its sums are rounding residue and the angle between them
        // means nothing.
        if (amplitude[h] > 0.01) {
            EXPECT_LT(AngleDistance(phi[h], phase[h]), 1e-3) << h;
        }
    }
    std::vector<float> thd;
    ph::GetFourierThd(*graph, thd);
    // Root of the squares from harmonic 2 up: 27.22 + 3.02 + 0.55 + 0.21 = 31.00, whose root is
    // 5.568.
    EXPECT_NEAR(thd[0], 5.56793445, 1e-4);
    const std::vector<int> waves{0};
    const auto spectra =
        ph::ComputeFourierSpectra(ph::FourierWindowSamples(*signal, waves, 5, 120), 1, 40, 3);
    // 230 x 40 / 2 = 4600; the number of periods drops out, as the sum is divided by it.
    EXPECT_NEAR(spectra[0].magnitude[1], 4600.000034, 1e-3);
}

TEST_F(FourierFixture, SharedTrigonometryEqualsTheLiteralSumsBitForBit) {
    // Irregular samples with missing ones, a value that starts later, and a window that runs
    // past the end of the data.
    uint32_t seed = 12345;
    // The seed is captured by reference, so the waveforms continue one sequence and differ from
    // each other. It advances before the test for a missing sample, so a gap uses up a number too.
    // Samples lie between -370 and about 369.6.
    const auto noise = [&seed](DWORD j) {
        seed = seed * 1103515245u + 12345u;
        if (j % 17 == 3) return PH_NOVALUE;
        return float(int(seed >> 16) % 2000 - 1000) * 0.37f;
    };
    const auto signal = MakeSignal({{"U1", kWave, noise},
                                    {"U2", kHiddenWave, noise},
                                    {"I1", kWave, noise},
                                    {"I2", kWave, noise}},
                                   200);
    signal->GetValue(2)->m_dwFirstPos = 7;
    // The window covers positions 30 .. 229 while the data end at 199, or at 206 for the shifted
    // value, so its tail must be read as zeros.
    const DWORD start = 30;
    const int n = 40;
    const int periods = 5;
    const auto graph = Spectrum(*signal, start, n, periods);
    const std::vector<int> waves = ph::FourierWaveforms(*signal);
    const auto literal = fourier_oracle::LiteralSpectra(*signal, waves, start, n, periods);
    const auto spectra = ph::ComputeFourierSpectra(
        ph::FourierWindowSamples(*signal, waves, start, uint64_t(n) * periods), 4, n, periods);
    ASSERT_EQ(literal.size(), 4u);
    for (size_t w = 0; w < 4; ++w) {
        SCOPED_TRACE(w);
        const std::vector<float> a = Samples(*graph->GetValue(int(w)));
        const std::vector<float> phi = Samples(*graph->GetValue(int(w + 4)));
        ASSERT_EQ(a.size(), literal[w].amplitude.size());
        // Compares bytes, not numbers: a difference in the last bit, or 0 against -0, fails. This
        // holds the faster computation to the same operations in the same order as the reference.
        EXPECT_EQ(std::memcmp(a.data(), literal[w].amplitude.data(), a.size() * 4), 0);
        EXPECT_EQ(std::memcmp(phi.data(), literal[w].phase.data(), phi.size() * 4), 0);
        EXPECT_EQ(std::memcmp(spectra[w].magnitude.data(), literal[w].magnitude.data(),
                              literal[w].magnitude.size() * 8),
                  0);
    }
}

TEST_F(FourierFixture, MissingSamplesCountAsZero) {
    const auto sine = Sine(100, 1, 32);
    const auto padded = [&](DWORD j) { return j < 100 ? sine(j) : 0.0f; };
    const auto gaps = [&](DWORD j) { return j % 9 == 4 ? PH_NOVALUE : sine(j); };
    const auto zeroed = [&](DWORD j) { return j % 9 == 4 ? 0.0f : sine(j); };
    struct Case {
        const char* what;
        std::function<float(DWORD)> wave;
        DWORD count;
        std::function<float(DWORD)> same;
        DWORD sameCount;
        DWORD start;
    };
    // Each waveform is paired with one that has explicit zeros where the first has nothing. In the
    // first case the window runs over 80 .. 143, with samples up to 99 and zeros after that. The
    // results must be exactly equal, not just near.
    const Case cases[] = {
        {"window past the end", sine, 100, padded, 200, 80},
        {"no-value markers", gaps, 100, zeroed, 100, 10},
        {"window behind the data", sine, 100, [](DWORD) { return 0.0f; }, 1, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto signal = MakeSignal({{"U1", kWave, c.wave}}, c.count);
        const auto same = MakeSignal({{"U1", kWave, c.same}}, c.sameCount);
        const auto graph = Spectrum(*signal, c.start, 32, 2);
        const auto expected = Spectrum(*same, c.start, 32, 2);
        for (int v = 0; v < 2; ++v)
            EXPECT_EQ(Samples(*graph->GetValue(v)), Samples(*expected->GetValue(v))) << v;
    }
    // Nothing at all in the window: no fundamental, so every amplitude and phase is 0.
    const auto signal = MakeSignal({{"U1", kWave, sine}}, 100);
    const auto empty = Spectrum(*signal, 500, 32, 2);
    // Harmonic 1 is 0 here and not the usual 100, because without a fundamental there is nothing
    // to divide by.
    EXPECT_EQ(Samples(*empty->GetValue(0)), std::vector<float>(16, 0.0f));
    EXPECT_EQ(Samples(*empty->GetValue(1)), std::vector<float>(16, 0.0f));
}

TEST_F(FourierFixture, WaveformsKeepTheirSignWhateverTheirDisplay) {
    // A waveform not shown bipolar reads as absolute values through CPhValue::Get; its
    // spectrum must still be that of the signed wave, not of the rectified one.
    const auto sine = Sine(100, 1, 32);
    const auto bipolar = MakeSignal({{"U1", kWave, sine}}, 64);
    const auto plain = MakeSignal({{"U1", PH_VAL_SHOWN, sine}}, 64);
    const auto expected = Spectrum(*bipolar, 0, 32, 2);
    const auto graph = Spectrum(*plain, 0, 32, 2);
    // Harmonic 1 is 100 for any wave that has a fundamental, so this line alone proves little. A
    // rectified sine repeats every half period and has only even harmonics; the comparison with
    // the bipolar wave over all harmonics is what would show that.
    EXPECT_NEAR(graph->GetValue(0)->m_pValues[1], 100.0f, 1e-4);
    for (int v = 0; v < 2; ++v)
        EXPECT_EQ(Samples(*graph->GetValue(v)), Samples(*expected->GetValue(v))) << v;
}

TEST_F(FourierFixture, HarmonicCountIsHalfTheSamplesPerPeriod) {
    struct Case {
        int n;
        DWORD harmonics;
        bool thdZero; // no harmonic from 2 up
    };
    // Odd counts round down: 5 samples give harmonics 0 and 1, and 7 give 0, 1 and 2. With two
    // harmonics there is nothing above the fundamental, so the THD must be exactly 0.
    const Case cases[] = {{4, 2, true}, {5, 2, true}, {7, 3, false}, {64, 32, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        // A square-ish wave has harmonics everywhere.
        const auto signal = MakeSignal(
            {{"U1", kWave, [&](DWORD j) { return (j % c.n) < DWORD(c.n / 2) ? 1.0f : -0.5f; }}},
            DWORD(c.n * 2));
        const auto graph = Spectrum(*signal, 0, c.n, 2);
        EXPECT_EQ(graph->m_dwCount, c.harmonics);
        EXPECT_EQ(graph->m_dwFirst, 0u);
        EXPECT_EQ(graph->m_dwLast, c.harmonics - 1);
        EXPECT_EQ(graph->GetValue(0)->GetSampleCount(), c.harmonics);
        std::vector<float> thd;
        ASSERT_EQ(ph::GetFourierThd(*graph, thd), 1);
        // Compares two truth values, so a THD that is 0 where distortion is expected fails as
        // well.
        EXPECT_EQ(thd[0] == 0.0f, c.thdZero) << thd[0];
    }
    CPhValueGraph none;
    // Starts with an entry to show that an empty graph clears the result as well as returning 0.
    std::vector<float> thd{1.0f};
    EXPECT_EQ(ph::GetFourierThd(none, thd), 0);
    EXPECT_TRUE(thd.empty());
}

TEST_F(FourierFixture, ThdVisitsOnlyTheStoredHarmonics) {
    // A spectrum with a fifth of 5 %, stored; in the file a value lies at the far end of the
    // positions and the count reaches it, which the count check accepts. The THD sums the
    // amplitude's own samples from position 2 on, so no work grows with the count.
    phtest::RegisterPresentationClasses();
    constexpr int n = 64;
    const auto sine = Sine(100, 1, n);
    const auto signal =
        MakeSignal({{"U1", kWave, [&](DWORD j) { return sine(j) + Sine(5, 5, n)(j); }}}, n * 2);
    const auto spectrum = Spectrum(*signal, 0, n, 2);
    constexpr DWORD kFar = 0xFFFFFF00u;
    // With its first position at the far end, the amplitude has no sample below position 2, so the
    // fundamental's 100 joins the sum: the root of 10025, about 100.12.
    const double all = std::sqrt(100.0 * 100.0 + 5.0 * 5.0); // every harmonic from position 2
    struct Case {
        const char* what;
        DWORD amplitudeFirst;
        DWORD phaseFirst;
        double thd;
    };
    const Case cases[] = {
        {"as computed", 0, 0, 5.0},
        {"the phase at the far end", 0, kFar, 5.0},
        {"the amplitude at the far end", kFar, 0, all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPhValueGraph stored;
        stored.Create(spectrum.get(), 1);
        stored.GetValue(0)->m_dwFirstPos = c.amplitudeFirst;
        stored.GetValue(1)->m_dwFirstPos = c.phaseFirst;
        // The larger start plus 32 harmonics gives 0xFFFFFF20 at most, which still fits a DWORD
        // without wrapping.
        stored.m_dwCount = std::max(c.amplitudeFirst, c.phaseFirst) + n / 2;
        CPhValueGraph graph;
        // Goes through the archive so that the loaded graph has passed the checks on reading, as
        // one from a file would.
        ASSERT_NO_THROW(phtest::LoadSerialized(graph, phtest::StoreSerialized(stored)));
        ASSERT_EQ(graph.m_dwCount, stored.m_dwCount);
        std::vector<float> thd;
        // A loop over m_dwCount would visit over four billion positions, so the time limit catches
        // a return to that approach.
        phtest::FinishWithin(
            std::chrono::seconds(10), [&] { ph::GetFourierThd(graph, thd); }, "THD");
        ASSERT_EQ(thd.size(), 1u);
        EXPECT_NEAR(thd[0], c.thd, 1e-3);
    }
}

// --- The graph

TEST_F(FourierFixture, SpectrumGraphHasAmplitudeAndPhaseValuesInPanels) {
    const auto sine = Sine(100, 1, 64);
    const auto signal = MakeSignal({{"U1", kWave, sine, "L1 voltage"},
                                    {"U2", kHiddenWave, sine},
                                    {"U3", kWave, sine},
                                    {"DI", PH_VAL_BITS | PH_VAL_SHOWN, sine},
                                    {"I1", kWave, sine},
                                    {"I2", kWave, sine},
                                    {"I3", kWave, sine, "L3 current"}},
                                   128);
    // Six of the seven values are analysed: the bit value DI is skipped, while the hidden waveform
    // U2 is kept.
    const auto graph = Spectrum(*signal, 0, 64, 2);

    EXPECT_STREQ(graph->m_szCoordName, "N");
    EXPECT_EQ(graph->m_fOrigin, 0.0f);
    EXPECT_EQ(graph->m_fStep, 1.0f);
    EXPECT_EQ(graph->m_dwCount, 32u);

    ASSERT_EQ(graph->GetScaleCount(), 2);
    const CPhScale& harm = *graph->GetScale(0);
    const CPhScale& phase = *graph->GetScale(1);
    EXPECT_STREQ(harm.m_szClass, "Harm");
    EXPECT_STREQ(harm.m_szName, "|H(N)|");
    EXPECT_STREQ(harm.m_szUnit, "%");
    EXPECT_STREQ(phase.m_szClass, "Phase");
    EXPECT_STREQ(phase.m_szName, "fi(N)");
    EXPECT_STREQ(phase.m_szUnit, "");
    for (const CPhScale* s : {&harm, &phase}) {
        const float lo = s == &harm ? 0.0f : -180.0f;
        const float hi = s == &harm ? 100.0f : 180.0f;
        EXPECT_EQ(s->m_fRangeMin, lo);
        EXPECT_EQ(s->m_fDispMin, lo);
        EXPECT_EQ(s->m_fZoneMin, lo);
        EXPECT_EQ(s->m_fRangeMax, hi);
        EXPECT_EQ(s->m_fDispMax, hi);
        EXPECT_EQ(s->m_fZoneMax, hi);
    }
    EXPECT_FALSE(harm.m_dwFlags & PH_SCALE_BIPOLAR);
    EXPECT_TRUE(phase.m_dwFlags & PH_SCALE_BIPOLAR);
    // Only the amplitudes of shown waveforms are shown, and so only their scale.
    EXPECT_TRUE(harm.m_dwFlags & PH_SCALE_SHOWN);
    EXPECT_FALSE(phase.m_dwFlags & PH_SCALE_SHOWN);

    EXPECT_EQ(Names(*graph),
              (std::vector<std::string>{"HU1", "HU2", "HU3", "HI1", "HI2", "HI3", "fiU1", "fiU2",
                                        "fiU3", "fiI1", "fiI2", "fiI3"}));
    // Bit 0x4000 stands only on the amplitudes of shown waveforms: U2 is hidden and lacks it, and
    // no phase has it.
    const DWORD flags[12] = {0x4001, 0x0001, 0x4001, 0x4001, 0x4001, 0x4001,
                             0x0001, 0x0001, 0x0001, 0x0001, 0x0001, 0x0001};
    for (int i = 0; i < 12; ++i) {
        const CPhValue& v = *graph->GetValue(i);
        EXPECT_EQ(v.m_dwFlags, flags[i]) << i;
        EXPECT_STREQ(v.m_szClass, i < 6 ? "Harm" : "Phase") << i;
        EXPECT_EQ(v.m_nScale, i < 6 ? 0 : 1) << i;
        EXPECT_EQ(v.GetSampleCount(), 32u) << i;
        EXPECT_EQ(v.m_dwFirstPos, 0u) << i;
    }
    // Comments follow the waveform, not the index in the signal: I3 is value 6 there, but the
    // sixth waveform, so its phase is value 6 + 5 = 11.
    EXPECT_STREQ(graph->GetValue(0)->m_szComment, "L1 voltage");
    EXPECT_STREQ(graph->GetValue(11)->m_szComment, "L3 current");

    // Voltages and currents do not share a panel even though a panel has room for four values, so
    // three and three make two panels for each kind.
    EXPECT_EQ(Panels(*graph),
              (std::vector<std::string>{"Harmonics 1: Harm: 0 1 2", "Harmonics 2: Harm: 3 4 5",
                                        "Phase 1: Phase: 6 7 8", "Phase 2: Phase: 9 10 11"}));
    // The phase panels are listed as shown although none of their values is, so showing a phase
    // value later needs no change to the list.
    ASSERT_EQ(graph->m_nShownPanels, 4);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(graph->m_nShownIdx[p], p);
}

TEST_F(FourierFixture, PanelsHoldFourValuesColouredByTheirPlace) {
    auto classRecord = [](const char* id, COLORREF base, COLORREF scale) {
        VALCLASSID r{};
        std::strcpy(r.id, id);
        std::strcpy(r.name, id);
        std::strcpy(r.scaleName, id);
        // Consecutive colours let a value's colour reveal its place in the panel: base + 2 is the
        // third one.
        for (int i = 0; i < PH_VALCLASS_COLORS; ++i) r.colors[i] = base + COLORREF(i);
        r.scaleColor = scale;
        return r;
    };
    const VALCLASSID harm = classRecord("Harm", 0x000100, 0x111111);
    const VALCLASSID phase = classRecord("Phase", 0x000200, 0x222222);
    // The classes must be registered before the spectrum is built, since it takes its colours from
    // them at that point.
    ASSERT_EQ(SetValueClassId(&harm), 1);
    ASSERT_EQ(SetValueClassId(&phase), 1);

    const auto sine = Sine(100, 1, 16);
    const auto signal = MakeSignal({{"U1", kWave, sine},
                                    {"U2", kWave, sine},
                                    {"U3", kWave, sine},
                                    {"U4", kWave, sine},
                                    {"U5", kWave, sine},
                                    {"I1", kWave, sine}},
                                   32);
    const auto graph = Spectrum(*signal, 0, 16, 2);
    EXPECT_EQ(Panels(*graph),
              (std::vector<std::string>{"Harmonics 1: Harm: 0 1 2 3", "Harmonics 2: Harm: 4",
                                        "Harmonics 3: Harm: 5", "Phase 1: Phase: 6 7 8 9",
                                        "Phase 2: Phase: 10", "Phase 3: Phase: 11"}));
    // Six panels exist but only four are shown: the three harmonics panels and the first phase
    // panel.
    ASSERT_EQ(graph->m_nShownPanels, 4);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(graph->m_nShownIdx[p], p);
    // The colour count restarts with each panel, so U5 and I1, each alone in a panel, get the
    // first colour again.
    const COLORREF colours[12] = {0x100, 0x101, 0x102, 0x103, 0x100, 0x100,
                                  0x200, 0x201, 0x202, 0x203, 0x200, 0x200};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(graph->GetValue(i)->m_crColor, colours[i]) << i;
    EXPECT_EQ(graph->GetScale(0)->m_crColor, 0x111111u);
    EXPECT_EQ(graph->GetScale(1)->m_crColor, 0x222222u);
}

TEST_F(FourierFixture, SignalLayoutAnalysesOnlyItsFirstShownWaveform) {
    struct Case {
        DWORD dispFlags;
        DWORD flags[3];
        std::vector<int> waves;
    };
    const DWORD bits = PH_VAL_BITS | PH_VAL_SHOWN;
    // With only the signal flag, the first shown waveform is taken, or the first one when none is
    // shown. The scheme flag lifts that limit, and then hidden waveforms count too while bit
    // values still drop out. Without display flags, the waveform between two bit values is found.
    const Case cases[] = {
        {PH_DISPLAY_SIGNAL, {kHiddenWave, kWave, kWave}, {1}},
        {PH_DISPLAY_SIGNAL, {kHiddenWave, kHiddenWave, kHiddenWave}, {0}},
        {PH_DISPLAY_SIGNAL | PH_DISPLAY_SIGNALSCHEME, {kHiddenWave, bits, kWave}, {0, 2}},
        {0, {bits, kWave, bits}, {1}},
    };
    const auto sine = Sine(1, 1, 8);
    for (const Case& c : cases) {
        auto signal = MakeSignal(
            {{"A", c.flags[0], sine}, {"B", c.flags[1], sine}, {"C", c.flags[2], sine}}, 16);
        signal->m_dwDispFlags = c.dispFlags;
        EXPECT_EQ(ph::FourierWaveforms(*signal), c.waves) << c.dispFlags;
        const auto graph = Spectrum(*signal, 0, 8, 2);
        EXPECT_EQ(graph->GetValueCount(), int(2 * c.waves.size()));
        // Character 0 is the "H" of the amplitude name, so character 1 is the source value's
        // letter.
        EXPECT_EQ(graph->GetValue(0)->m_szName[1], char('A' + c.waves[0]));
    }
}

TEST_F(FourierFixture, RefusesWindowsWithoutAFundamental) {
    struct Case {
        int n;
        int periods;
        bool waveforms;
        const char* text; // null: no message
    };
    const char* window =
        "The window must hold at least 4 samples per period and at least one period";
    // Four samples are the least that work: half of 4 leaves harmonics 0 and 1, whereas 3 would
    // leave harmonic 0 alone and no fundamental to scale by. The last case has a valid window but
    // only a bit value, and so gets the other message.
    const Case cases[] = {
        {3, 1, true, window},   {0, 1, true, window},
        {-8, 1, true, window},  {64, 0, true, window},
        {64, -1, true, window}, {64, 1, false, "The record holds no waveform to analyse"},
    };
    const auto sine = Sine(1, 1, 64);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " " + std::to_string(c.periods));
        const auto signal =
            MakeSignal({{"U1", c.waveforms ? kWave : PH_VAL_BITS | PH_VAL_SHOWN, sine}}, 64);
        // Queued before the call, because the message is answered while CreateAsFourier is still
        // running.
        messages_.Answer(IDOK);
        CPhValueGraph graph;
        EXPECT_EQ(ph::CreateAsFourier(graph, signal.get(), 0, c.n, c.periods), 0);
        ASSERT_EQ(messages_.Count(), 1u);
        EXPECT_EQ(messages_.Last().CaptionUtf8(), "Harmonics");
        EXPECT_EQ(messages_.Last().TextUtf8(), c.text);
        // A refusal must come before anything is added, so neither values nor scales may remain.
        EXPECT_EQ(graph.GetValueCount(), 0);
        EXPECT_EQ(graph.GetScaleCount(), 0);
        messages_.Clear();
    }
    CPhValueGraph graph;
    // A missing signal is refused silently, unlike a bad window; the count is 0 because the loop
    // cleared its messages.
    EXPECT_EQ(ph::CreateAsFourier(graph, nullptr, 0, 64, 1), 0);
    EXPECT_EQ(messages_.Count(), 0u);
}
