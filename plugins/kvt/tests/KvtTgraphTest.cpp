// The KVT time graph as a record's layout builds it: value names by connection and firmware,
// panels of at most four values, harmonics, the voltage scale by the transformer, colours by
// the panel's index, the shown panels, and the printed header block.

#include "plugins/kvt/KvtTgraph.h"
#include "kernel/base/PhProfile.h"
#include "kernel/model/PhPanel.h"
#include "kernel/model/PhPrintLine.h"
#include "kernel/model/PhScale.h"
#include "kernel/model/PhValue.h"
#include "plugins/kvt/tests/KvtTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kvttest::At;
using kvttest::MakeRecord;
using kvttest::RecordPlan;

// The static helpers flatten a graph into one string, so a single comparison checks the order, the
// grouping and the number of values together.
class KvtTgraphTest : public kvttest::KvtLibrary {
protected:
    // Joins the names with one blank between neighbours. A value with an empty name still adds its
    // blank, so two unnamed values between "3PF" and "QL1stř" show up as three blanks in a row.
    static std::string Names(const CPhTimeGraph& g) {
        std::string out;
        for (int i = 0; i < g.GetValueCount(); ++i)
            out += (i ? " " : "") + CString(g.GetValue(i)->m_szName).ToUtf8();
        return out;
    }
    // Writes each panel as its name, a colon and the indices of its values in the graph, read from
    // the first m_nValues entries of m_nValIdx. The numbers are positions in the string that Names
    // returns, counted from 0.
    static std::string Panels(const CPhTimeGraph& g) {
        std::string out;
        for (int i = 0; i < g.GetPanelCount(); ++i) {
            const CPhPanel& p = *g.GetPanel(i);
            out += (i ? " | " : "") + CString(p.m_szName).ToUtf8() + ":";
            for (int k = 0; k < p.m_nValues; ++k) out += " " + std::to_string(p.m_nValIdx[k]);
        }
        return out;
    }
    // The reference points into the document's graph, so the document has to outlive its use.
    static const CPhTimeGraph& Graph(const std::unique_ptr<CKvtDoc>& doc) {
        return *doc->m_pTimeGraph;
    }
};

// The same delta connection is named differently by firmware 112 and 117, which is why the cases
// vary both fields.
TEST_F(KvtTgraphTest, VoltageNamesByConnectionAndFirmware) {
    const struct {
        uint32_t connection;
        uint16_t firmware;
        const char* names;
    } cases[] = {
        {0, 112, "U1 U2 U3"},
        {KVT_CONNECTION_DELTA, 112, "U13 U21 U32"},
        {KVT_CONNECTION_DELTA, 117, "U12 U23 U31"},
        {KVT_CONNECTION_TWO_VOLTAGES, 112, "U12 U32 U32"},
    };
    for (const auto& c : cases) {
        RecordPlan plan;
        // Currents, power factors and frequency are switched off so that the voltages are the only
        // values and one panel is the whole result.
        plan.currents = 0;
        plan.pf = false;
        plan.freq = false;
        plan.connection = c.connection;
        plan.firmware = c.firmware;
        auto doc = MakeRecord(plan);
        EXPECT_EQ(Names(Graph(doc)), c.names);
        EXPECT_EQ(Panels(Graph(doc)), "Voltage Ustř: 0 1 2"); // no "Others" without f, T, contact
        const CPhValue& u = *Graph(doc).GetValue(0);
        EXPECT_STREQ(u.m_szUnit, "V");
        EXPECT_STREQ(u.m_szClass, "Voltage");
        EXPECT_EQ(u.m_nScale, 0);
        // Only the low twelve bits are compared; the higher flag bits are left open here.
        EXPECT_EQ(u.m_dwFlags & 0xFFF, 0x401u);
        EXPECT_EQ(u.GetSampleCapacity(), 4u); // samples + 1 positions
    }
}

// Checks which values a plan produces, their indices and their panels. The first plan gives 18
// values: voltages 0 to 2, currents 3 to 6, power factors 7 to 9, powers 10 to 13, then frequency,
// two temperatures and the contact at 14 to 17.
TEST_F(KvtTgraphTest, CurrentsPowerFactorsPowersAndOthers) {
    RecordPlan plan;
    plan.currents = 4;
    // Three phase powers bring a fourth value, the sum 3Pstř, so the power panel is full with
    // four.
    plan.powers = 3;
    plan.temps = 2;
    plan.contact = true;
    auto doc = MakeRecord(plan);
    EXPECT_EQ(Names(Graph(doc)),
              "U1 U2 U3 I1 I2 I3 I4 cfi1 cfi2 cfi3 P1stř P2stř P3stř 3Pstř fstř1 Tstř1 Tstř2 Kont");
    EXPECT_EQ(Panels(Graph(doc)),
              "Voltage Ustř: 0 1 2 | Current Istř: 3 4 5 6 | Power factor "
              "cfistř: 7 8 9 | Active power P: 10 11 12 13 | Others: 14 15 16 17");
    const CPhTimeGraph& g = Graph(doc);
    EXPECT_STREQ(g.GetValue(7)->m_szClass, "PwFactor");
    EXPECT_EQ(g.GetValue(7)->m_dwFlags & 0xFFF, 0x431u);
    EXPECT_STREQ(g.GetValue(11)->m_szUnit, "W");
    EXPECT_STREQ(g.GetValue(11)->m_szClass, "Power.Cin");
    EXPECT_STREQ(g.GetValue(15)->m_szUnit, "st.C");
    // Comparing with the mask itself demands that all its bits are set, where a plain truth test
    // would accept one of them.
    EXPECT_EQ(g.GetValue(17)->m_dwFlags & PH_VAL_BITS, PH_VAL_BITS);
    // The contact uses none of the graph's scales, and -1 stands in place of an index.
    EXPECT_EQ(g.GetValue(17)->m_nScale, -1);
    // The scales: voltage, one current scale, power factor, frequency, temperature, power.
    ASSERT_EQ(g.GetScaleCount(), 6);
    EXPECT_STREQ(g.GetScale(2)->m_szName, "cfi");
    EXPECT_EQ(g.GetScale(2)->m_fDispMin, -1.0f);
    EXPECT_EQ(g.GetScale(1)->m_dwFlags & 0x82000u, 0x82000u);
    EXPECT_EQ(g.GetValue(3)->m_nScale, 1);
    // The info record has to agree with the graph: the voltage scale is 0, so the currents start
    // at scale 1, the one value 3 refers to above.
    EXPECT_EQ(doc->m_info.firstCurrScale, 1u);
    EXPECT_EQ(doc->m_info.currScales, 1u);
    // The channel number is the value's index in the graph, the last of the 18.
    EXPECT_EQ(doc->m_info.contactChannel, 17);

    // Pairs of reactive powers, a two-voltage connection.
    plan = RecordPlan{};
    // The plan was reset, so the temperatures and the contact are gone. Two powers as pairs give
    // four values, QL at 9 and 10 and QC at 11 and 12, and each pair gets a panel of its own
    // although four would fit in one.
    plan.powers = 2;
    plan.powerFlags = KVT_POWER_PAIRS;
    plan.powerKind = KVT_POWER_REACTIVE;
    plan.connection = KVT_CONNECTION_TWO_VOLTAGES;
    plan.type = 0x0903; // QDB: "PF" while status bit 13.1 is clear
    plan.freq = false;
    // The first document ends with this assignment and g belonged to it, so the checks from here
    // on fetch the graph anew.
    doc = MakeRecord(plan);
    EXPECT_EQ(Names(Graph(doc)), "U12 U32 U32 I1 I3 I2 3PF   QL1stř QL2stř QC1stř QC2stř");
    EXPECT_EQ(Panels(Graph(doc)),
              "Voltage Ustř: 0 1 2 | Current Istř: 3 4 5 | Power factor PFstř: 6 7 8 | Reactive "
              "power - QL: 9 10 | Reactive power - QC: 11 12");
    EXPECT_STREQ(Graph(doc).GetValue(9)->m_szUnit, "var");
    // Only the first power factor of a two-voltage connection is shown.
    EXPECT_TRUE(Graph(doc).GetValue(6)->m_dwFlags & PH_VAL_SHOWN);
    EXPECT_FALSE(Graph(doc).GetValue(7)->m_dwFlags & PH_VAL_SHOWN);
    EXPECT_TRUE(Graph(doc).GetValue(3)->m_dwFlags & PH_VAL_SHOWN);
    // A three-phase power alone.
    plan = RecordPlan{};
    plan.powers = 1;
    plan.powerFlags = KVT_POWER_TOTAL_ONLY;
    plan.powerKind = KVT_POWER_APPARENT;
    doc = MakeRecord(plan);
    // The bar after the 9 is part of the check: it proves that the panel holds this one value and
    // that another panel follows.
    EXPECT_NE(Panels(Graph(doc)).find("Apparent power S: 9 |"), std::string::npos);
    EXPECT_NE(Names(Graph(doc)).find("3Sstř fstř1"), std::string::npos);
    // Panel 3 comes after voltages, currents and power factors, so it is the power panel.
    EXPECT_EQ(Graph(doc).GetPanel(3)->m_nLastNumber, KVT_POWER_TOTAL_ONLY);
}

// Panels split after four values. Seven voltages make 4 + 3, and six temperatures with the
// frequency make 4 + 3 again, which gives four panels, all of them shown.
TEST_F(KvtTgraphTest, MoreThanFourValuesGoOnInFurtherPanelsAndTheLastIsShown) {
    RecordPlan plan;
    plan.voltages = 7;
    plan.currents = 0;
    plan.pf = false;
    plan.temps = 6;
    auto doc = MakeRecord(plan);
    EXPECT_EQ(Panels(Graph(doc)),
              "Voltage Ustř: 0 1 2 3 | Voltage Ustř: 4 5 6 | Others: 7 8 9 10 | "
              "Others: 11 12 13");
    const CPhTimeGraph& g = Graph(doc);
    ASSERT_EQ(g.m_nShownPanels, 4);
    EXPECT_EQ(g.m_nShownIdx[3], 3);
    // Ten temperatures and the frequency are eleven values at indices 7 to 17, in panels of 4, 4
    // and 3. With the two voltage panels that makes five, one more than can be shown. The panel at
    // index 3 holds 11 to 14 and is left out; the one at index 4 holds 15 to 17 and takes its
    // place.
    plan.temps = 10;
    doc = MakeRecord(plan);
    ASSERT_EQ(Graph(doc).GetPanelCount(), 5);
    EXPECT_EQ(Graph(doc).m_nShownIdx[3], 4); // the last instead of the fourth
    EXPECT_FALSE(Graph(doc).GetValue(11)->m_dwFlags & PH_VAL_SHOWN);
    EXPECT_TRUE(Graph(doc).GetValue(16)->m_dwFlags & PH_VAL_SHOWN);
}

// The colour number is the panel's index times four plus the position in the panel, taken modulo
// 16. The profile is filled before the record is made, because the expected colours come from it.
TEST_F(KvtTgraphTest, ColoursByPositionAndPanelIndex) {
    for (int i = 1; i <= 16; ++i) {
        CString name, colour;
        name.Format("Color%d", i);
        // Colour number i is stored as the value i itself, so an expected colour reads directly as
        // the colour index plus one.
        colour.Format("%06X", i);
        for (const char* cls : {"Values\\Current", "Values\\Freq", "Values\\Voltage"})
            PhWriteProfileString(cls, name, colour);
    }
    RecordPlan plan;
    plan.powers = 3;
    auto doc = MakeRecord(plan);
    const CPhTimeGraph& g = Graph(doc);
    ASSERT_EQ(g.GetPanelCount(), 5);
    EXPECT_EQ(g.GetValue(1)->m_crColor, 2u); // panel 0, second value
    EXPECT_EQ(g.GetValue(4)->m_crColor, 6u); // panel 1, second value: index 5
    // Ties index 13 to the last value, the frequency, which is alone in panel 4: 4 * 4 + 0 = 16,
    // which wraps to index 0 and so to Color1.
    ASSERT_EQ(g.GetValueCount(), 14);
    EXPECT_EQ(g.GetValue(13)->m_crColor, 1u); // the fifth panel starts at 0 again
}

// Checks how the harmonics word turns into THD values, harmonic values and their panels, for three
// phases, for one phase and for a spectrum.
TEST_F(KvtTgraphTest, HarmonicsOfAQdbRecord) {
    RecordPlan plan;
    plan.type = 0x0903;
    plan.currents = 0;
    plan.pf = false;
    plan.freq = false;
    plan.harmWord = (1u << 28) | (1u << 29) | 0x6; // 3 voltage phases, orders 3 and 4
    auto doc = MakeRecord(plan);
    // The values run phase by phase with the orders inside, while the panels below collect one
    // order across the phases. With two orders the indices in a panel therefore step by two: 6, 8,
    // 10 for order 3.
    EXPECT_EQ(Names(Graph(doc)), "U1 U2 U3 THDU1 THDU2 THDU3 HU1-3 HU1-4 HU2-3 HU2-4 HU3-3 HU3-4");
    EXPECT_EQ(Panels(Graph(doc)), "Voltage Ustř: 0 1 2 | THD U: 3 4 5 | Harmonics U - 3: 6 8 10 | "
                                  "Harmonics U - 4: 7 9 11");
    const KvtVoltGroup g = *doc->GetVoltGroup();
    EXPECT_EQ(g.harmPhases, 3);
    EXPECT_EQ(g.harmOrders, 2);
    // Three voltages put the first THD at 3, and three THD values put the first harmonic at 6.
    // From there 3 phases times 2 orders fill 6 to 11.
    EXPECT_EQ(g.firstThd, 3);
    EXPECT_EQ(g.firstHarm, 6);
    ASSERT_EQ(Graph(doc).GetScaleCount(), 9);
    EXPECT_STREQ(Graph(doc).GetScale(7)->m_szName, "H(N)");
    EXPECT_EQ(Graph(doc).GetValue(6)->m_nScale, 7);
    // The shown panels keep the fourth panel when there are harmonics.
    EXPECT_EQ(Graph(doc).m_nShownIdx[3], 3);

    // One phase: panels of four orders with Roman numbers; a spectrum count.
    plan.harmWord = (1u << 28) | 0x3F;
    // The document is a temporary that lives to the end of this statement, which is enough because
    // Panels returns a string of its own. The six low bits of the word give six orders, split into
    // panels of 4 and 2.
    EXPECT_EQ(Panels(Graph(MakeRecord(plan))),
              "Voltage Ustř: 0 1 2 | THD: 3 | Harmonics U1 - I: 4 5 6 7 | Harmonics U1 - II: 8 9");
    // With bit 25 set the low part is a count and not a mask: 5 gives the five values NU1-1 to
    // NU1-5, where a mask of 5 would have selected two.
    plan.harmWord = (1u << 28) | (1u << 25) | 5;
    auto spectrum = MakeRecord(plan);
    EXPECT_EQ(Names(Graph(spectrum)), "U1 U2 U3 THDU1 NU1-1 NU1-2 NU1-3 NU1-4 NU1-5");
    EXPECT_EQ(
        Panels(Graph(spectrum)),
        "Voltage Ustř: 0 1 2 | THD: 3 | Spectrum N(H)U1 - I: 4 5 6 7 | Spectrum N(H)U1 - II: 8");
    EXPECT_STREQ(Graph(spectrum).GetValue(4)->m_szClass, "Spectrum");
}

TEST_F(KvtTgraphTest, VoltageScaleByTheTransformer) {
    // Holds copies of the checked fields, since the graph and the layout that build works on are
    // gone when it returns.
    struct Scale {
        uint32_t m_dwFlags;
        float m_fRangeMax, m_fDispMax, m_fZoneMin, factor;
    };
    // Makes a plain record, changes the transformer data in a copy of its voltage group, writes
    // the group back and builds a second graph from the resulting layout. The record's own graph
    // was built before the change, so it is not the one examined.
    auto build = [](int viaVt, int primary, int secondary, int predef) {
        GetKvtDevice()->m_settings.predefRanges = predef;
        RecordPlan plan;
        plan.currents = 0;
        plan.pf = false;
        auto doc = MakeRecord(plan);
        KvtVoltGroup g = *doc->GetVoltGroup();
        g.viaVt = viaVt;
        g.vtPrimary = primary;
        g.vtSecondary = secondary;
        // Has to come before GetLayout, so that the layout carries the changed group.
        doc->SetInfoRecords(g, std::nullopt);
        kvt::RecordLayout layout = doc->GetLayout();
        CKvtTgraph graph;
        graph.CreateViaInfo(layout, KvtSettings());
        const CPhScale& u = *graph.GetScale(0);
        return Scale{u.m_dwFlags, u.m_fRangeMax, u.m_fDispMax, u.m_fZoneMin, layout.group->factor};
    };
    // Without a transformer the primary of 22000 has no effect and the factor stays 1.
    const Scale direct = build(0, 22000, 100, 0);
    EXPECT_EQ(direct.factor, 1.0f);
    EXPECT_EQ(direct.m_fRangeMax, 260.0f);
    EXPECT_EQ(direct.m_fZoneMin, 207.0f);
    const Scale hundred = build(1, 100, 100, 0);
    EXPECT_EQ(hundred.factor, 1.0f);
    EXPECT_EQ(hundred.m_fDispMax, 260.0f);
    const Scale automatic = build(1, 22000, 20, 0); // a nonsense secondary is 100
    EXPECT_EQ(automatic.factor, 220.0f);
    EXPECT_EQ(automatic.m_dwFlags & PH_SCALE_AUTORANGE, PH_SCALE_AUTORANGE);
    // The factor is 22000 / 110 = 200. Predefined ranges switch the automatic range off, and the
    // range maximum stays at 260, not multiplied by the factor.
    const Scale predefined = build(1, 22000, 110, 1);
    EXPECT_EQ(predefined.factor, 200.0f);
    EXPECT_EQ(predefined.m_dwFlags & PH_SCALE_AUTORANGE, 0u);
    EXPECT_EQ(predefined.m_fRangeMax, 260.0f);
}

// A print target that records what it is given: tab stops as "index:column" and texts as UTF-8.
// The second argument of PrintText is dropped, so it goes unchecked.
struct Lines : IPhPrintLine {
    void SetTab(int index, int column) override {
        tabs.push_back(std::to_string(index) + ":" + std::to_string(column));
    }
    void PrintText(const char* text, int) override { lines.push_back(CString(text).ToUtf8()); }
    std::vector<std::string> tabs;
    std::vector<std::string> lines;
};

TEST_F(KvtTgraphTest, HeaderLinesWithAndWithoutACutout) {
    RecordPlan plan;
    plan.begin = At(2025, 3, 1, 6, 30);
    plan.samples = 100;
    auto doc = MakeRecord(plan);
    doc->m_strNodePath = "/data/4711_75.kme";
    doc->m_strObjName = "Trafostanice";
    CKvtTgraph& graph = *doc->GetKvtGraph();
    Lines sink;
    // PrintHeader writes to m_pView, which has to be set before the call.
    graph.m_pView = &sink;
    graph.PrintHeader(nullptr, 0);
    const std::vector<std::string> whole = {
        "Object no.:@4711",
        "Object name:@Trafostanice, 1. record",
        "Record name:@Mereni",
        "Device serial no.:@04711",
        "Start of record:@1.3.2025,06:30:00",
        "Konfigurace:@3U(stř)+3I(stř)+3cosfi(stř)+f(stř)",
        "Vzorkování:@Dle nastavení",
    };
    EXPECT_EQ(sink.lines, whole);
    EXPECT_EQ(sink.tabs, (std::vector<std::string>{"0:15"}));
    // The cutout starts 30 samples in. The expected time moves from 06:30 to 07:00, so this record
    // has one sample a minute.
    graph.m_dwFirst = 30;
    sink.lines.clear();
    graph.PrintHeader(nullptr, 0);
    // Stops the test before index 5 is read from a list that is too short. The cutout line is
    // inserted after the start of the record and pushes the later lines down by one.
    ASSERT_EQ(sink.lines.size(), whole.size() + 1);
    EXPECT_EQ(sink.lines[5], "Start of cutout:@1.3.2025,07:00:00");
    EXPECT_EQ(graph.GetPrintTitleExtra(), 0);
    doc->m_nProfileKind = 2;
    EXPECT_EQ(graph.GetPrintTitleExtra(), 8);
    // The sink is destroyed before the document, so the graph must not keep its address.
    graph.m_pView = nullptr;
}

} // namespace
