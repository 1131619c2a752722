#pragma once
// Helpers of the harmonics tests: waveforms of known harmonics in an event signal, the texts of
// the spectrum graph's values and panels, and a fixture with the harmonics' strings.

#include "framework/testsupport/MemorySettings.h"
#include "framework/testsupport/ScriptedMessages.h"
#include "framework/testsupport/TemplateModule.h"
#include "kernel/analysis/PhFourier.h"
#include "kernel/model/PhEventSignal.h"
#include "kernel/model/PhPanel.h"
#include "kernel/model/PhValue.h"
#include "kernel/model/PhValueGraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace fouriertest {

constexpr double kPi = std::numbers::pi;
// A recorded waveform: samples keep their sign.
constexpr DWORD kWave = PH_VAL_BIPOLAR | PH_VAL_SHOWN;
constexpr DWORD kHiddenWave = PH_VAL_BIPOLAR;

struct Wave {
    const char* name;
    DWORD flags;
    std::function<float(DWORD)> sample;
    const char* comment = "";
};

// h-th harmonic of a period of n samples: amplitude x sin(2 pi h j / n + shift).
inline std::function<float(DWORD)> Sine(double amplitude, int h, int n, double shift = 0.0) {
    return [=](DWORD j) { return float(amplitude * std::sin(2 * kPi * h * j / n + shift)); };
}

inline std::unique_ptr<CPhEventSignal> MakeSignal(const std::vector<Wave>& waves, DWORD count) {
    auto signal = std::make_unique<CPhEventSignal>();
    EXPECT_EQ(signal->CreateMem(int(waves.size()), count, 0), 1);
    for (size_t i = 0; i < waves.size(); ++i) {
        CPhValue& v = *signal->GetValue(int(i));
        std::strncpy(v.m_szName, waves[i].name, CPhValue::kNameSize - 1);
        std::strncpy(v.m_szComment, waves[i].comment, CPhValue::kCommentSize - 1);
        v.m_dwFlags = waves[i].flags;
        for (DWORD p = 0; p < count; ++p) {
            if (v.m_dwFlags & PH_VAL_BITS)
                v.SetBits(p, p & 3);
            else
                v.Set(p, waves[i].sample(p));
        }
    }
    return signal;
}

inline std::vector<float> Samples(const CPhValue& value) {
    return std::vector<float>(value.m_pValues, value.m_pValues + value.GetSampleCount());
}

inline std::vector<std::string> Names(const CPhPresentation& p) {
    std::vector<std::string> out;
    for (int i = 0; i < p.GetValueCount(); ++i) out.emplace_back(p.GetValue(i)->m_szName);
    return out;
}

// Each panel as "name: class: indexes".
inline std::vector<std::string> Panels(const CPhPresentation& p) {
    std::vector<std::string> out;
    for (int i = 0; i < p.GetPanelCount(); ++i) {
        const CPhPanel& panel = *p.GetPanel(i);
        std::string text = std::string(panel.m_szName) + ": " + panel.m_szClass + ":";
        for (int k = 0; k < panel.m_nValues; ++k) text += " " + std::to_string(panel.m_nValIdx[k]);
        out.push_back(text);
    }
    return out;
}

inline double AngleDistance(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

class FourierFixture : public testing::Test {
protected:
    FourierFixture() { (*module_).AddStrings(PhFourierStrings()); }

    // The spectrum of the signal's window; fails the test when it is refused.
    std::unique_ptr<CPhValueGraph> Spectrum(const CPhEventSignal& signal, DWORD start, int n,
                                            int periods) {
        auto graph = std::make_unique<CPhValueGraph>();
        EXPECT_EQ(ph::CreateAsFourier(*graph, &signal, start, n, periods), 1);
        return graph;
    }

    fw::test::MemorySettings settings_;
    fw::test::TemplateModule module_{"PhFourierTest"};
    fw::test::ScriptedMessages messages_;
};

} // namespace fouriertest
