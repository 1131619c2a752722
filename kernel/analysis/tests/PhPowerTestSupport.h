/*
 * Builds small in-memory graphs on one fixed day, so that a test can state its samples as literal
 * lists and compare results exactly. Before each test the fixture registers the power and work
 * classes. A test then takes an empty graph from Graph and fills it through AddPanel, or takes a
 * ready one from Feeder, and reads samples back as a plain vector with Stored.
 */
#pragma once
// Helpers of the power and energy tests: value classes registered, time graphs with panels of
// voltage, current and power factor, and a fixture that sets them up.

#include "framework/testsupport/MemorySettings.h"
#include "kernel/analysis/PhPower.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/base/PhTimeFunc.h"
#include "kernel/look/PhValClass.h"
#include "kernel/model/PhPanel.h"
#include "kernel/model/PhTimeGraph.h"
#include "kernel/model/PhValue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace powertest {

constexpr float X = PH_NOVALUE;

inline int64_t At(int hour, int minute) {
    SYSTEMTIME f{};
    f.wYear = 2024;
    f.wMonth = 3;
    f.wDay = 5;
    f.wHour = static_cast<uint16_t>(hour);
    f.wMinute = static_cast<uint16_t>(minute);
    return OurMktime(f);
}

// The struct is zeroed first, so fields not set here stay zero; each text must fit its array with
// the terminator, as strcpy does not check. A failed ASSERT_EQ leaves only this function, so SetUp
// goes on with the next class.
inline void Register(const char* id, const char* name, const char* unit, const char* local,
                     const char* scaleName = "") {
    VALCLASSID r;
    std::memset(&r, 0, sizeof r);
    std::strcpy(r.id, id);
    std::strcpy(r.name, name);
    std::strcpy(r.unit, unit);
    std::strcpy(r.localName, local);
    std::strcpy(r.scaleName, scaleName);
    std::strcpy(r.scaleUnit, unit);
    r.scaleColor = 0x123456;
    for (int i = 0; i < PH_VALCLASS_COLORS; ++i) r.colors[i] = 0x100u + static_cast<unsigned>(i);
    r.histoStep = 1.0f;
    ASSERT_EQ(SetValueClassId(&r), 1);
}

class PowerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Register("Power", "P", "W", "Power", "PQS");
        Register("Power.Cin", "P", "W", "Active power");
        Register("Power.Jal", "Q", "var", "Reactive power");
        Register("Power.Zdan", "S", "VA", "Apparent power");
        Register("Work", "A", "Wh", "El. energy", "A");
        Register("Work.Cin", "AP", "Wh", "Active energy");
    }

    // Appends a panel of one value per sample list.
    static int AddPanel(CPhTimeGraph& g, const char* cls, int number,
                        const std::vector<std::vector<float>>& values, DWORD flags = 0) {
        // Each value gets its memory before Set stores samples, and the index AddValue returns
        // goes into the panel before the panel joins the graph. Nothing here deletes the panel or
        // the values.
        auto* panel = new CPhPanel;
        std::strcpy(panel->m_szClass, cls);
        panel->m_nNumber = number;
        for (const auto& samples : values) {
            auto* v = new CPhValue;
            v->m_dwFlags = flags;
            std::strcpy(v->m_szClass, cls);
            v->AllocMem(static_cast<DWORD>(samples.size()), 0, 0, 0, 0);
            for (DWORD p = 0; p < samples.size(); ++p) v->Set(p, samples[p]);
            panel->m_nValIdx[panel->m_nValues++] = g.AddValue(v);
        }
        return g.AddPanel(panel);
    }

    // The count must be at least 1, because the last index is count - 1 in unsigned arithmetic. By
    // default two samples stand at 10:05 and 10:06.
    static std::unique_ptr<CPhTimeGraph> Graph(DWORD count, int64_t start = At(10, 5),
                                               int64_t step = PH_MINUTE) {
        auto g = std::make_unique<CPhTimeGraph>();
        g->AllocEmpty();
        g->m_nStart = start;
        g->m_nStep = step;
        g->m_dwCount = count;
        g->m_dwLast = count - 1;
        return g;
    }

    // Voltage panel 0 and current and power-factor panels of feeder 0 with n, n, m phases.
    static std::unique_ptr<CPhTimeGraph> Feeder(int phases, int pfPhases) {
        auto g = Graph(2);
        // The outer count repeats one sample list per phase; each list holds two samples to match
        // Graph(2).
        AddPanel(*g, "Voltage", 0, std::vector<std::vector<float>>(phases, {230, 230}));
        AddPanel(*g, "Current", 0, std::vector<std::vector<float>>(phases, {10, -10}));
        AddPanel(*g, "PwFactor", 0, std::vector<std::vector<float>>(pfPhases, {0.05f, 0}),
                 PH_VAL_POWERFACTOR | PH_VAL_LC);
        return g;
    }

    static std::vector<float> Stored(const CPhValue& v) {
        return {v.m_pValues, v.m_pValues + v.GetSampleCount()};
    }

    // As a member it is constructed before SetUp registers the classes and destroyed after the
    // test body has ended.
    fw::test::MemorySettings settings_;
};

} // namespace powertest
