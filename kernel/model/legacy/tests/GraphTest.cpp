/*
 * Checks the old graph from its archive bytes to the finished time graph. GraphHead and
 * EarliestGraph write the record and its three lists with the object numbers an archive would give
 * them, and the tests load these at level 3 to see samples rescaled and hooks called, or at level
 * 1 to see them left alone. Classes have to be registered before a load, since the stream names
 * them. The remaining tests cover damaged lists, the largest position count and the refusal to
 * store.
 */
#include "kernel/model/legacy/Graph.h"

#include "framework/core/Exceptions.h"
#include "framework/core/ObArray.h"
#include "kernel/model/legacy/GrPanel.h"
#include "kernel/model/legacy/GrScale.h"
#include "kernel/model/legacy/GrVal.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/model/PhPanel.h"
#include "kernel/model/legacy/PhPresentationUpgrade.h"
#include "kernel/model/PhScale.h"
#include "kernel/base/PhTimeFunc.h"
#include "kernel/model/PhTimeGraph.h"
#include "kernel/model/PhValue.h"
#include "kernel/model/legacy/tests/GrLegacyTestSupport.h"
#include "kernel/testsupport/PhArchiveBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using phtest::ByteBuilder;
using phtest::Bytes;
using phtest::LoadAtLevel;

void RegisterLegacy() {
    fw::RegisterClasses({RUNTIME_CLASS(CObArray), RUNTIME_CLASS(CGrVal), RUNTIME_CLASS(CGrScale),
                         RUNTIME_CLASS(CGrPanel), RUNTIME_CLASS(CGraph)});
}

// One value of the earliest generation: a scale index, which may name no scale, and raw samples
// where 0xFFFF means no value.
struct RawValue {
    int16_t scale;
    std::vector<uint16_t> samples;
};

struct RawScale {
    WORD flags;
    int16_t order;
    float offset;
    float factor;
    const char* name;
    const char* unit;
};

// The CGraph record, 38 bytes: 3 positions, start 1000 s, step 60 s, one shown panel (index 0).
void GraphHead(ByteBuilder& b, DWORD count) {
    b.U16(0x0001).U32(count).U32(1000).U32(60);
    // Six filler words bring the record from 14 to 26 bytes; six more words complete the 38.
    for (int i = 0; i < 6; ++i) b.U16(0xAAAA);
    // 0x1234 must turn up in m_wSpare, the 1 is the number of shown panels, and the 0 after it is
    // the index of the shown one.
    b.U16(0x1234).U16(1).U16(0).U16(0).U16(0).U16(0);
}

// The earliest-generation lists, read into a fresh archive map: 1 CObArray class, 2 value list,
// 3 CGrVal class, values from 4; then the scale list, CGrScale class, scales; the panel list,
// CGrPanel class, one panel holding values 0 and 1.
Bytes EarliestGraph(DWORD count, const std::vector<RawValue>& values,
                    const std::vector<RawScale>& scales) {
    ByteBuilder b;
    GraphHead(b, count);
    b.NewClass("CObArray").U16(static_cast<uint16_t>(values.size()));
    // Holds the last number given out. Classes and objects share one numbering, and a back
    // reference with a wrong number would name another entry. With two values and two scales the
    // value class is 3, the values 4 and 5, the scale list 6, its class 7 and the scales 8 and 9.
    uint16_t next = 2;
    uint16_t valueClass = 0;
    for (const RawValue& v : values) {
        if (valueClass == 0) {
            b.NewClass("CGrVal");
            valueClass = ++next;
        } else {
            // A class already in the stream is named by its number with the top bit set, here
            // 0x8003, instead of by its text.
            b.U16(0x8000 | valueClass);
        }
        ++next;
        b.U32(static_cast<uint32_t>(v.samples.size())).U16(static_cast<uint16_t>(v.scale));
        // The zero flags announce neither a second array nor a power factor, so a power factor
        // flag seen after loading came from the scale.
        b.U16(0).U16(0).Text("U1", 8).Text("", 32);
        for (uint16_t s : v.samples) b.U16(s);
    }
    b.U16(0x8001).U16(static_cast<uint16_t>(scales.size()));
    // The scale list is an object too and takes a number, though its class, number 1, is only
    // referred to.
    ++next;
    uint16_t scaleClass = 0;
    for (const RawScale& s : scales) {
        if (scaleClass == 0) {
            b.NewClass("CGrScale");
            scaleClass = ++next;
        } else {
            b.U16(0x8000 | scaleClass);
        }
        ++next;
        b.U16(s.flags).U16(static_cast<uint16_t>(s.order)).F32(s.offset).F32(s.factor);
        b.U16(0).U16(1).U16(0).U16(1).Text(s.name, 8).Text(s.unit, 8);
    }
    // Nothing after the panel list refers back by number, so the counting stops here.
    b.U16(0x8001).U16(1).NewClass("CGrPanel");
    b.U16(0x4000).U16(2).U16(0).U16(1).U16(0).U16(0).Text("old panel", 32);
    return b.bytes;
}

// Order 1 multiplies by 1000: a raw 200 becomes (200 * 0.5 + 10) * 1000 = 110000.
const RawScale kVolts{0, 1, 10.0f, 0.5f, "Ukv", "kV"};
const RawScale kPowerFactor{CGrScale::kPowerFactor, 0, 0.0f, 0.001f, "PF", "-"};

TEST(Graph, ConstructsEmpty) {
    CGraph graph;
    EXPECT_EQ(graph.m_wFlags, 0);
    EXPECT_EQ(graph.m_dwCount, 0u);
    EXPECT_EQ(graph.m_nShownPanels, 0);
    EXPECT_EQ(graph.m_pValues, nullptr);
    EXPECT_EQ(graph.GetScale(0), nullptr);
}

// Earliest generation -> time graph: rescaled samples, 101-style axis, times in milliseconds.
TEST(Graph, EarliestGraphBecomesATimeGraph) {
    RegisterLegacy();
    const Bytes bytes =
        EarliestGraph(3, {{0, {200, 0xFFFF, 4}}, {1, {950, 1000, 0}}}, {kVolts, kPowerFactor});
    CGraph graph;
    LoadAtLevel(graph, 3, bytes);
    EXPECT_EQ(graph.m_dwCount, 3u);
    EXPECT_EQ(graph.m_dwLast, 3u);
    EXPECT_EQ(graph.m_wSpare, 0x1234);
    ASSERT_EQ(graph.GetValueCount(), 2);
    EXPECT_EQ(graph.GetValue(0)->m_values[0], (200 * 0.5f + 10.0f) * 1000.0f);
    EXPECT_TRUE(ISPWOFF(graph.GetValue(0)->m_values[1]));
    EXPECT_STREQ(graph.GetValue(0)->m_szUnit, "kV");
    EXPECT_TRUE(graph.GetValue(1)->m_dwFlags & CGrVal::kPowerFactor);
    // A power factor scale also subtracts 1, so a raw 950 becomes 0.95 - 1 = -0.05. The expected
    // value repeats the arithmetic in floats because the comparison is exact.
    EXPECT_EQ(graph.GetValue(1)->m_values[0], (950.0f * 0.001f + 0.0f) * 1.0f - 1.0f); // -0.05
    // The raw range 0 .. 1 would scale to 0 .. 0.001; a power factor scale gets -1 .. 1 instead.
    EXPECT_EQ(graph.GetScale(1)->m_fRangeMin, -1.0f);
    EXPECT_EQ(graph.GetScale(1)->m_fDispMax, 1.0f);

    CPhTimeGraph pres;
    pres.Upgrade(&graph, 0);
    fw::UpgradeTimeGraphAxis(pres, &graph);
    // Three samples give four positions, 0 to 3, because the first sample sits at position 1.
    EXPECT_EQ(pres.m_dwCount, 4u);
    EXPECT_EQ(pres.m_dwFirst, 0u);
    EXPECT_EQ(pres.m_dwLast, 3u);
    EXPECT_TRUE(pres.m_dwFlags & 0x400u);
    EXPECT_EQ(pres.m_nStart, UpgradeTime(1000));
    // The stored step of 60 seconds, in milliseconds.
    EXPECT_EQ(pres.m_nStep, 60000);
    ASSERT_EQ(pres.GetValueCount(), 2);
    const CPhValue* v0 = pres.GetValue(0);
    EXPECT_EQ(v0->m_dwFirstPos, 1u);
    EXPECT_EQ(v0->m_dwFlags & (PH_VAL_STEPS | PH_VAL_ENDSTAMP), PH_VAL_STEPS | PH_VAL_ENDSTAMP);
    EXPECT_EQ(v0->m_pValues[0], 110000.0f);
    EXPECT_TRUE(pres.GetValue(1)->m_dwFlags & PH_VAL_POWERFACTOR);
    EXPECT_EQ(pres.GetScaleCount(), 2);
    ASSERT_EQ(pres.GetPanelCount(), 1);
    EXPECT_EQ(pres.GetPanel(0)->m_nValues, 2);
    EXPECT_EQ(pres.GetPanel(0)->m_nNumber, 0);
    ASSERT_EQ(pres.m_nShownPanels, 1);
    EXPECT_EQ(pres.m_nShownIdx[0], 0);
}

TEST(Graph, PreviousGenerationIsNotRescaled) {
    RegisterLegacy();
    // Level 1 reads the current value and scale layouts: build them through their store forms.
    CGrVal value;
    value.m_nScale = 0;
    value.Set(2)[0] = 200.0f;
    CGrScale scale("Ukv", "kV", 0);
    ByteBuilder b;
    GraphHead(b, 2);
    b.NewClass("CObArray").U16(1).NewClass("CGrVal").Raw(phtest::StoreSerialized(value));
    b.U16(0x8001).U16(1).NewClass("CGrScale").Raw(phtest::StoreSerialized(scale));
    b.U16(0); // no panel list
    CGraph graph;
    LoadAtLevel(graph, 1, b.bytes);
    EXPECT_EQ(graph.GetValue(0)->m_values[0], 200.0f);
    EXPECT_EQ(graph.m_pPanels, nullptr);
    CPhTimeGraph pres;
    pres.Upgrade(&graph, 0);
    EXPECT_EQ(pres.GetPanelCount(), 0);
    EXPECT_EQ(pres.m_nShownPanels, 0); // the stored shown index names no panel
}

// Records the hook calls in order. The value hook logs the first sample cut to an integer, which
// shows whether rescaling came first; the graph hook looks at scale 1, so the graph loaded at
// level 3 needs at least two scales.
class LoggingGraph final : public CGraph {
public:
    void UpgradeVals(CGrVal* value, CGrScale* scale) override {
        log.push_back("vals " + std::to_string(static_cast<int>(value->m_values[0])) + " " +
                      scale->m_szName);
    }
    void UpgradeGraph() override {
        log.push_back(GetScale(1)->m_fRangeMin == -1.0f ? "graph after PF" : "graph before PF");
    }
    std::vector<std::string> log;
};

TEST(Graph, HooksRunAfterRescalingAndSkipBadScales) {
    RegisterLegacy();
    // The raw 2 gives 2 * 2 + 1 = 5 and the raw 1000 gives 1000 * 0.001 - 1 = 0, hence the two
    // logged values. Indexes 7 and -1 name no scale, so those values reach no hook.
    const Bytes bytes = EarliestGraph(1, {{0, {2}}, {7, {3}}, {-1, {4}}, {1, {1000}}},
                                      {{0, 0, 1.0f, 2.0f, "A", "a"}, kPowerFactor});
    LoggingGraph graph;
    LoadAtLevel(graph, 3, bytes);
    EXPECT_EQ(graph.log, (std::vector<std::string>{"vals 5 A", "vals 0 PF", "graph after PF"}));
    EXPECT_EQ(graph.GetValue(1)->m_values[0], 3.0f); // scale 7 names no scale: left raw
    EXPECT_EQ(graph.GetValue(2)->m_values[0], 4.0f);

    LoggingGraph level1;
    ByteBuilder b;
    GraphHead(b, 0);
    // Three null references stand for the lists. At level 1 not even the graph hook runs.
    b.U16(0).U16(0).U16(0);
    LoadAtLevel(level1, 1, b.bytes);
    EXPECT_TRUE(level1.log.empty());
}

TEST(Graph, RefusesDamagedRecords) {
    RegisterLegacy();
    const Bytes good = EarliestGraph(1, {{0, {2}}}, {kVolts});
    ByteBuilder head;
    GraphHead(head, 1);
    ByteBuilder wrongElement = head;
    wrongElement.NewClass("CObArray").U16(1).NewClass("CGrPanel").Raw(Bytes(44, 0));
    ByteBuilder sharedList = head;
    // Number 2 is the value list just read. Each list owns its elements, so accepting it twice
    // would delete them twice.
    sharedList.NewClass("CObArray").U16(0).U16(2); // the scale list is the value list again
    ByteBuilder nullElement = head;
    nullElement.NewClass("CObArray").U16(1).U16(0);
    ByteBuilder hugeList = head;
    // A 16-bit count of 0xFFFF means that the real count follows in 32 bits, here 0x10000000
    // elements with no data behind them.
    hugeList.NewClass("CObArray").U16(0xFFFF).U32(0x10000000);
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"head cut", Bytes(good.begin(), good.begin() + 30)},
        {"lists cut", Bytes(good.begin(), good.end() - 10)},
        {"wrong element class", wrongElement.bytes},
        {"shared list", sharedList.bytes},
        {"null element", nullElement.bytes},
        {"huge list", hugeList.bytes},
    };
    for (const auto& c : cases) {
        CGraph graph;
        EXPECT_THROW(LoadAtLevel(graph, 3, c.bytes), CArchiveException) << c.what;
    }
}

TEST(Graph, LargestCountKeepsTheAxisOrdered) {
    CGraph graph;
    // One position more would wrap this count to 0, so it stays at the maximum and the last
    // position is one below it.
    graph.m_dwCount = 0xFFFFFFFFu;
    CPhTimeGraph pres;
    pres.Upgrade(&graph, 0);
    EXPECT_EQ(pres.m_dwCount, 0xFFFFFFFFu);
    EXPECT_EQ(pres.m_dwLast, 0xFFFFFFFEu);
    EXPECT_EQ(pres.GetValueCount(), 0);
}

TEST(Graph, IsNeverStored) {
    CGraph graph;
    EXPECT_THROW(phtest::StoreSerialized(graph), CArchiveException);
}

} // namespace
