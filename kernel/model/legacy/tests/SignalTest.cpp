/*
 * Checks the old signal from its archive record to its conversion into the new presentation. The
 * load tests write the record, its lists and their elements byte by byte and read them with
 * LoadAtLevel, after RegisterLegacy has made the class names known. The upgrade tests mostly start
 * from OldSignal, which builds the same structure in memory, and pass it to Upgrade of
 * CPhPresentation or CPhTlgSignal. They then look at how values were grouped into panels and where
 * names, colours and the shown range came from.
 */
#include "kernel/model/legacy/Signal.h"

#include "framework/core/Exceptions.h"
#include "framework/core/ObArray.h"
#include "kernel/model/legacy/GrPanel.h"
#include "kernel/model/legacy/GrScale.h"
#include "kernel/model/legacy/Graph.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/model/PhPanel.h"
#include "kernel/model/PhPresentation.h"
#include "kernel/model/legacy/PhPresentationUpgrade.h"
#include "kernel/model/PhScale.h"
#include "kernel/model/PhTlgSignal.h"
#include "kernel/look/PhValClass.h"
#include "kernel/model/PhValue.h"
#include "kernel/model/legacy/SigVal.h"
#include "kernel/model/legacy/tests/GrLegacyTestSupport.h"
#include "kernel/testsupport/PhArchiveBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using phtest::ByteBuilder;
using phtest::Bytes;
using phtest::LoadAtLevel;

// Each test that loads a record calls this itself, so it also works when run alone. CObArray is in
// the list because the records name it like any other class.
void RegisterLegacy() {
    fw::RegisterClasses({RUNTIME_CLASS(CObArray), RUNTIME_CLASS(CSigVal), RUNTIME_CLASS(CGrScale),
                         RUNTIME_CLASS(CGrPanel), RUNTIME_CLASS(CSignal)});
}

// The CSignal record, 34 bytes.
void SignalHead(ByteBuilder& b, DWORD count, WORD kind, int16_t divisor = 5) {
    // The repeated-byte words such as 0x0D0D and 0x0A0A all differ, so a field read from the wrong
    // place shows up in the checks. The sizes add up to 26 bytes and the 8 of the code.
    b.U16(0x0030).U16(0x0D0D).U32(count).U16(0x0A0A).U32(0x0B0B0B0B).U32(20000).U16(kind);
    b.U32(0x0C0C0C0C).U16(static_cast<uint16_t>(divisor)).Text("HDO1", 8);
}

// Earliest generation: one value of 3 one-byte samples {4, none, 6} and one change (position 2,
// raw 8) on scales 0 (x2 + 1) and 1 (x3, "Ur"); a panel list follows (kind bit 15).
// Archive map: 1 CObArray class, 2 value list, 3 CSigVal class, 4 value, 5 scale list,
// 6 CGrScale class, 7 and 8 scales, 9 panel list, 10 CGrPanel class, 11 panel.
Bytes EarliestSignal() {
    ByteBuilder b;
    SignalHead(b, 3, 0x8001);
    b.NewClass("CObArray").U16(1).NewClass("CSigVal");
    // Three samples, one change, scale 0 for the samples and scale 1 for the change. The header
    // area is empty, so the block has 32 bytes of comment, 3 of samples and 6 for the change, 41
    // in all.
    b.U32(3).U16(1).U16(0).U16(1).U16(0).U16(0).U16(0).U16(0).Text("U1", 8).U32(32 + 3 + 6);
    b.Text("comment", 32).U8(4).U8(0xFF).U8(6).U32(2).U16(8);
    // The tag 0x8001 points back to the CObArray class at map entry 1 and makes a new list from
    // it. Likewise 0x8006 below makes the second scale. An extra object in front would shift all
    // these numbers.
    b.U16(0x8001).U16(2).NewClass("CGrScale");
    // The offset comes first and the factor second, so this scale turns a raw 4 into 4 x 2 + 1 =
    // 9.
    b.U16(0).U16(0).F32(1.0f).F32(2.0f).U16(0).U16(1).U16(0).U16(1).Text("U", 8).Text("V", 8);
    b.U16(0x8006);
    b.U16(0).U16(0).F32(0.0f).F32(3.0f).U16(0).U16(1).U16(0).U16(1).Text("Ur", 8).Text("kV", 8);
    b.U16(0x8001).U16(1).NewClass("CGrPanel");
    b.U16(0x4000).U16(1).U16(0).U16(0).U16(0).U16(0).Text("old", 32);
    return b.bytes;
}

TEST(Signal, ConstructsWithItsDefaults) {
    CSignal signal;
    EXPECT_EQ(signal.m_wFlags, 0x30);
    EXPECT_EQ(signal.m_nZoomDivisor, 5);
    EXPECT_EQ(signal.m_wKind, CSignal::kTelegram);
    EXPECT_EQ(signal.m_dwCount, 0u);
    // The constructor makes no value list, which is why OldSignal has to create its own.
    EXPECT_EQ(signal.m_pValues, nullptr);
}

TEST(Signal, ReadsTheEarliestRecordAndRescales) {
    RegisterLegacy();
    CSignal signal;
    LoadAtLevel(signal, 3, EarliestSignal());
    EXPECT_EQ(signal.m_wFlags, 0x30);
    EXPECT_EQ(signal.m_wWordD, 0x0D0D);
    EXPECT_EQ(signal.m_wWordA, 0x0A0A);
    EXPECT_EQ(signal.m_dwWordB, 0x0B0B0B0Bu);
    EXPECT_EQ(signal.m_dwWordC, 0x0C0C0C0Cu);
    EXPECT_EQ(signal.m_dwPeriod, 20000u);
    EXPECT_EQ(signal.m_wKind, 1); // bit 15 cleared
    EXPECT_EQ(signal.m_nZoomDivisor, 5);
    EXPECT_STREQ(signal.m_szCode, "HDO1");
    // The record holds no last position. Although 3 / 5 is 0 in whole numbers, the loaded signal
    // ends at its full count of 3.
    EXPECT_EQ(signal.m_dwLast, 3u);
    ASSERT_EQ(signal.GetValueCount(), 1);
    ASSERT_EQ(signal.GetPanelCount(), 1);
    const CSigVal* value = signal.GetValue(0);
    // The earliest samples are raw numbers, and loading applies the scale: 4 gives 9 and 6 gives
    // 13. The missing sample between them must stay missing and not be scaled as a number. The
    // change uses the other scale, 8 x 3 + 0 = 24.
    EXPECT_EQ(value->GetSample(0), 9.0f);
    EXPECT_TRUE(ISPWOFF(value->GetSample(1)));
    EXPECT_EQ(value->GetSample(2), 13.0f);
    EXPECT_EQ(value->GetChangePos(0), 2u);
    EXPECT_EQ(value->GetChangeValue(0), 24.0f);
    // The earliest value record has no unit fields, so both units are taken from the scales that
    // the value refers to.
    EXPECT_STREQ(value->m_szUnit, "V");
    EXPECT_STREQ(value->m_szAddUnit, "kV");
}

TEST(Signal, WithoutThePanelBitHasNoPanelList) {
    RegisterLegacy();
    ByteBuilder b;
    SignalHead(b, 0, 2);
    // Two null tags, for the value and scale lists. Kind 2 lacks bit 15, so no third tag is read
    // and the record may end here.
    b.U16(0).U16(0);
    CSignal signal;
    LoadAtLevel(signal, 1, b.bytes);
    EXPECT_EQ(signal.m_pPanels, nullptr);
    EXPECT_EQ(signal.m_wKind, 2);
}

TEST(Signal, RefusesDamagedRecords) {
    RegisterLegacy();
    const Bytes good = EarliestSignal();
    ByteBuilder wrong;
    SignalHead(wrong, 0, 2);
    // The 44 zero bytes are a complete panel record, so the bytes suffice and only the class is
    // wrong for a value list.
    wrong.NewClass("CObArray").U16(1).NewClass("CGrPanel").Raw(Bytes(44, 0));
    ByteBuilder shared;
    SignalHead(shared, 0, 2);
    // Map entry 2 is the empty value list itself. Taking it as the scale list too would give one
    // list two owners.
    shared.NewClass("CObArray").U16(0).U16(2);
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"head cut", Bytes(good.begin(), good.begin() + 20)},
        {"panel list missing", Bytes(good.begin(), good.end() - 52)},
        {"wrong element class", wrong.bytes},
        {"shared list", shared.bytes},
    };
    for (const auto& c : cases) {
        CSignal signal;
        EXPECT_THROW(LoadAtLevel(signal, 3, c.bytes), CArchiveException) << c.what;
    }
}

TEST(Signal, InitialSetupShowsTheFirstPart) {
    // The last position is the count divided by the zoom divisor, rounded down: 7 / 2 gives 3. A
    // divisor of zero or less must not be used for dividing and shows all positions.
    const struct {
        DWORD count;
        int16_t divisor;
        DWORD last;
    } cases[] = {{100, 5, 20}, {100, 1, 100}, {7, 2, 3}, {100, 0, 100}, {100, -3, 100}};
    for (const auto& c : cases) {
        CSignal signal;
        signal.m_dwCount = c.count;
        signal.m_dwFirst = 9;
        signal.m_nZoomDivisor = c.divisor;
        signal.InitialSetup();
        EXPECT_EQ(signal.m_dwFirst, 0u) << c.divisor;
        EXPECT_EQ(signal.m_dwLast, c.last) << c.divisor;
    }
}

// An old signal built in memory: values named as given (the name gives the class), 100
// positions, scale 0 "U" and scale 1 "Ur".
struct OldSignal {
    CSignal signal;
    // `last` defaults to the full count of 100, which stands for an uncut display. Lists and
    // elements are made with new because the signal's lists own them.
    OldSignal(WORD kind, std::vector<const char*> names, DWORD first = 0, DWORD last = 100) {
        signal.m_wKind = kind;
        signal.m_dwCount = 100;
        signal.m_dwFirst = first;
        signal.m_dwLast = last;
        signal.m_pValues = new CObArray;
        signal.m_pScales = new CObArray;
        for (const char* name : names) {
            auto* value = new CSigVal;
            std::strncpy(value->m_szName, name, CSigVal::kNameSize - 1);
            // Sends the changes of each value to the scale "Ur". This matters only in tests that
            // give a value a change list.
            value->m_nAddScale = 1;
            value->Set(0, 100, 0);
            signal.m_pValues->Add(value);
        }
        signal.m_pScales->Add(new CGrScale("U", "V", 0));
        signal.m_pScales->Add(new CGrScale("Ur", "V", 0));
    }
};

// Returns the value indices that panel `p` really uses, so one comparison checks both their number
// and their order.
std::vector<int> PanelValues(const CPhPresentation& pres, int p) {
    const CPhPanel* panel = pres.GetPanel(p);
    return {panel->m_nValIdx, panel->m_nValIdx + panel->m_nValues};
}

TEST(SignalUpgrade, TelegramGetsOnePanel) {
    OldSignal old(2, {"U1", "I1"});
    CPhTlgSignal pres;
    pres.Upgrade(&old.signal, 0);
    EXPECT_EQ(pres.m_dwCount, 100u);
    // The old last of 100 lies one past the positions, and the new one is 99, the index of the
    // last position. The range is whole, so there is no zoom.
    EXPECT_EQ(pres.m_dwLast, 99u);
    EXPECT_EQ(pres.m_dwZoomMode, PH_ZOOM_NONE);
    EXPECT_EQ(pres.m_dwDispFlags, 6u);
    ASSERT_EQ(pres.GetPanelCount(), 1);
    // Only the first value is put into the panel, although the signal holds two.
    EXPECT_EQ(PanelValues(pres, 0), (std::vector<int>{0}));
    EXPECT_EQ(pres.GetPanel(0)->m_nNumber, 0);
    EXPECT_EQ(pres.m_nShownPanels, 1);
    EXPECT_FALSE(pres.GetValue(0)->m_dwFlags & PH_VAL_BIPOLAR);
    EXPECT_FALSE(pres.GetScale(0)->m_dwFlags & PH_VAL_BIPOLAR);
}

TEST(SignalUpgrade, WaveformPanelsAreRunsOfOneClass) {
    OldSignal old(1, {"U1", "U2", "U3", "U1", "U2", "I1"}, 10, 50);
    CPhPresentation pres;
    pres.Upgrade(&old.signal, 0);
    EXPECT_EQ(pres.m_dwDispFlags, 5u);
    EXPECT_EQ(pres.m_dwFirst, 10u);
    EXPECT_EQ(pres.m_dwLast, 50u);
    EXPECT_EQ(pres.m_dwZoomMode, PH_ZOOM_INTERVAL);
    ASSERT_EQ(pres.GetPanelCount(), 3);
    // A panel takes up to four neighbouring values of one class. The fifth voltage therefore opens
    // panel 1, and the current opens panel 2 because its class differs.
    EXPECT_EQ(PanelValues(pres, 0), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(PanelValues(pres, 1), (std::vector<int>{4}));
    EXPECT_EQ(PanelValues(pres, 2), (std::vector<int>{5}));
    EXPECT_STREQ(pres.GetPanel(0)->m_szClass, pres.GetValue(0)->m_szClass);
    EXPECT_STRNE(pres.GetPanel(0)->m_szClass, pres.GetPanel(2)->m_szClass);
    EXPECT_EQ(pres.GetPanel(0)->m_nNumber, 0);
    EXPECT_EQ(pres.GetPanel(1)->m_nNumber, 1);
    // Panels are numbered within their class, so the first current panel starts again at 0 after
    // voltage panels 0 and 1.
    EXPECT_EQ(pres.GetPanel(2)->m_nNumber, 0);
    ASSERT_EQ(pres.m_nShownPanels, 3);
    EXPECT_EQ(pres.m_nShownIdx[2], 2);
    EXPECT_TRUE(pres.GetValue(0)->m_dwFlags & PH_VAL_BIPOLAR);
    EXPECT_TRUE(pres.GetScale(1)->m_dwFlags & PH_VAL_BIPOLAR);
}

TEST(SignalUpgrade, NamesAndColoursComeFromTheValueClass) {
    // The class must be set before Upgrade, which takes its names and colours from there. The
    // expected values are read back into `voltage`, so the test compares with what the class table
    // holds and not with what was handed in.
    VALCLASSID record{};
    std::strcpy(record.id, "Voltage");
    std::strcpy(record.localName, "Napeti");
    for (int i = 0; i < PH_VALCLASS_COLORS; ++i) record.colors[i] = 0x100u + i;
    record.scaleColor = 0x777;
    ASSERT_EQ(SetValueClassId(&record), 1);
    VALCLASSID voltage{};
    ASSERT_EQ(GetValueClassId("Voltage", &voltage), 1);

    // Eighteen voltages fill panels of 4, 4, 4, 4 and 2 values. The value without a class adds a
    // sixth panel.
    std::vector<const char*> names(18, "U1");
    names.push_back("Xyz"); // a stem of no class
    OldSignal old(1, names);
    CPhPresentation pres;
    pres.Upgrade(&old.signal, 0);
    ASSERT_STREQ(pres.GetValue(0)->m_szClass, "Voltage");
    ASSERT_EQ(pres.GetPanelCount(), 6);
    EXPECT_EQ(pres.GetPanel(4)->m_nNumber, 4);
    EXPECT_EQ(PanelValues(pres, 4), (std::vector<int>{16, 17}));
    // The colour index is the slot plus four times the panel number, modulo 16. Value 16 is slot 0
    // of panel 4, so it comes round to colour 0.
    EXPECT_EQ(pres.GetValue(16)->m_crColor, voltage.colors[0]);
    EXPECT_EQ(pres.GetValue(17)->m_crColor, voltage.colors[1]); // (1 + 16) mod 16
    EXPECT_EQ(pres.GetValue(5)->m_crColor, voltage.colors[5]);  // panel 1, slot 1
    // Six panels exist, but no more than four are shown at first.
    EXPECT_EQ(pres.m_nShownPanels, 4);
    EXPECT_STREQ(pres.GetPanel(0)->m_szName, voltage.localName);
    // A panel of values without a class gets an empty class, number 0 and a fixed name.
    EXPECT_STREQ(pres.GetPanel(5)->m_szClass, "");
    EXPECT_EQ(pres.GetPanel(5)->m_nNumber, 0);
    EXPECT_STREQ(pres.GetPanel(5)->m_szName, "Digitaly");
    ASSERT_STREQ(pres.GetScale(0)->m_szClass, "Voltage");
    EXPECT_EQ(pres.GetScale(0)->m_crColor, voltage.scaleColor);
}

TEST(SignalUpgrade, ChangeListGetsItsAdditionalName) {
    OldSignal old(1, {"U1", "U2", "U3"});
    // Replaces the block that OldSignal set up, now with room for one change.
    old.signal.GetValue(2)->Set(0, 100, 1);
    CPhPresentation pres;
    pres.Upgrade(&old.signal, 0);
    ASSERT_TRUE(pres.GetValue(2)->m_dwFlags & PH_VAL_CHANGES);
    // Joins the name of the change scale, "Ur", with the number from the value's own name, "U3".
    // Values without changes keep an empty additional name.
    EXPECT_STREQ(pres.GetValue(2)->m_szAddName, "Ur3");
    EXPECT_STREQ(pres.GetValue(1)->m_szAddName, "");
}

TEST(SignalUpgrade, OldPanelsAreCheckedAgainstTheValues) {
    OldSignal old(1, {"U1", "I1"});
    old.signal.m_pPanels = new CObArray;
    // Existing panels are taken over instead of being formed anew. There are two values, so 9 and
    // -1 are out of range and dropped while the rest of the panel stays. The third panel names
    // value 0 twice and keeps both entries.
    const struct {
        int16_t count;
        int16_t idx[4];
    } panels[] = {{2, {1, 9, 0, 0}}, {2, {0, -1, 0, 0}}, {3, {0, 1, 0, 0}}};
    for (const auto& p : panels) {
        auto* panel = new CGrPanel;
        panel->m_nValues = p.count;
        // Copies all four entries, also those beyond the count, which the upgrade has to ignore.
        std::memcpy(panel->m_nValIdx, p.idx, sizeof p.idx);
        old.signal.m_pPanels->Add(panel);
    }
    CPhPresentation pres;
    pres.Upgrade(&old.signal, 0);
    ASSERT_EQ(pres.GetPanelCount(), 3);
    EXPECT_EQ(PanelValues(pres, 0), (std::vector<int>{1}));
    EXPECT_EQ(PanelValues(pres, 1), (std::vector<int>{0}));
    EXPECT_EQ(PanelValues(pres, 2), (std::vector<int>{0, 1, 0}));
    EXPECT_STREQ(pres.GetPanel(2)->m_szClass, ""); // mixed classes
    EXPECT_EQ(pres.GetPanel(2)->m_nNumber, 0);
}

// The class converts its own header area of each value's block.
class HeaderPresentation final : public CPhPresentation {
public:
    // Upgrade calls this once for each value with the new and the old header area. It copies 4
    // bytes, so both areas must have at least that size.
    void UpgradeStruct(void* newHeader, void* oldHeader) override {
        std::memcpy(newHeader, oldHeader, 4);
        ++calls;
    }
    int calls = 0;
};

TEST(SignalUpgrade, ValueHeadersAreConvertedByTheClass) {
    OldSignal old(1, {"U1", "U2"});
    for (int i = 0; i < 2; ++i) {
        CSigVal* value = old.signal.GetValue(i);
        // Set is called again to get a header area of 4 bytes. It must come before Header() is
        // written to.
        value->Set(4, 100, 0);
        // The last byte is the index of the value, so a header given to the wrong value would be
        // noticed: value 1 must end up with 1.
        const BYTE header[4] = {1, 2, 3, static_cast<BYTE>(i)};
        std::memcpy(value->Header(), header, sizeof header);
    }
    HeaderPresentation pres;
    pres.Upgrade(&old.signal, 4);
    EXPECT_EQ(pres.calls, 2);
    ASSERT_EQ(pres.GetValue(1)->GetHeaderSize(), 4u);
    EXPECT_EQ(pres.GetValue(1)->m_pBlock[2], 3);
    EXPECT_EQ(pres.GetValue(1)->m_pBlock[3], 1);
}

TEST(SignalUpgrade, TelegramPeriodIsAtLeastOneMillisecond) {
    // Microseconds are divided by 1000 and rounded down, so 1999 gives 1. For 500 and 0 the result
    // would be 0, and it is raised to 1.
    const struct {
        DWORD micro;
        int64_t milli;
    } cases[] = {{20000, 20}, {1999, 1}, {500, 1}, {0, 1}};
    for (const auto& c : cases) {
        CSignal old;
        old.m_dwPeriod = c.micro;
        CPhTlgSignal pres;
        fw::UpgradeTlgSignalPeriod(pres, &old);
        EXPECT_EQ(pres.m_nSamplePeriod, c.milli) << c.micro;
    }
}

// Upgrade accepts any object pointer, so it has to ignore one of another class as well as null,
// and leave the presentation empty.
TEST(SignalUpgrade, OtherObjectsChangeNothing) {
    CGrScale notAGraph;
    CPhPresentation pres;
    pres.Upgrade(&notAGraph, 0);
    pres.Upgrade(nullptr, 0);
    EXPECT_EQ(pres.GetValueCount(), 0);
    EXPECT_EQ(pres.m_dwCount, 0u);
}

} // namespace
