// The KVT device type: its type names, its registry section (read, defaults, written in the C
// locale), its value classes, and the standard-ranges page.

#include "framework/gui/Controls.h"
#include "framework/gui/PropertySheet.h"
#include "framework/tests/DialogTestKit.h"
#include "kernel/base/PhProfile.h"
#include "kernel/look/PhValClass.h"
#include "plugins/kvt/SetKvtRngPage.h"
#include "plugins/kvt/tests/KvtTestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <deque>
#include <functional>
#include <string>

namespace {

using kvttest::KvtLibrary;

constexpr const char* kSection = "Settings\\KV...";

class KvtDevice : public KvtLibrary {};

// Type names are built from the type word, so three sample words are checked exactly. The whole
// variant table is then walked for names that are empty or too long.
TEST_F(KvtDevice, TypeNamesOfTheMenuAndTheSubTypeList) {
    CKvtDevice* device = GetKvtDevice();
    EXPECT_EQ(device->GetDeviceTypeLen(), 24);
    CString name;
    device->GetDeviceTypeName(name, 0x1707);
    EXPECT_EQ(name.str(), "QDC 33ERT/232");
    device->GetDeviceTypeName(name, 0x2100 | 0x600);
    EXPECT_EQ(name.str(), "KVT 000/P/232");
    device->GetDeviceTypeName(name, 0x0047);
    EXPECT_EQ(name.str(), "KVT 130/N");
    for (int i = 0; i < device->GetDeviceTypeLen(); ++i) {
        device->GetDeviceTypeName(name, device->m_pVariants[i]);
        EXPECT_LE(name.GetLength(), 15) << name.str();
        EXPECT_FALSE(name.IsEmpty());
    }
    // A fixed index pins the order of the table, so inserting or moving a variant before position
    // 19 shows up here.
    EXPECT_EQ(device->m_pVariants[19], 0x1703);
    EXPECT_EQ(CKvtDevice::IsLongU(0x0903, 0), 1);
    EXPECT_EQ(CKvtDevice::IsLongU(0x006F, 200), 0);
}

// The section is written before InitDevice runs, because that call is what carries the registry
// into m_settings. Good, malformed and absent entries are mixed to show that each one falls back
// on its own.
TEST_F(KvtDevice, RegistryValuesReadWithTheirDefaults) {
    const struct {
        const char* name;
        const char* text;
    } stored[] = {
        {"Volts", "abc"},       {"Amps", "10.5 600"},  {"Freqs", "45"},
        {"Temps", "-30 80.25"}, {"Pay bands", "1234"},
    };
    for (const auto& s : stored) PhWriteProfileString(kSection, s.name, s.text);
    PhWriteProfileInt(kSection, "Begin of day", 30);
    PhWriteProfileInt(kSection, "Predef Ranges", 1);
    CKvtDevice* device = GetKvtDevice();
    device->InitDevice();
    const KvtRangeSettings& s = device->m_settings;
    // "abc" holds no number, so the pair stays at its default 180 to 260.
    EXPECT_EQ(s.ranges[KVT_RANGE_VOLTS], (KvtRangePair{180.0f, 260.0f}));
    EXPECT_EQ(s.ranges[KVT_RANGE_AMPS], (KvtRangePair{10.5f, 600.0f}));
    EXPECT_EQ(s.ranges[KVT_RANGE_FREQS], (KvtRangePair{40.0f, 60.0f})); // one number: default
    EXPECT_EQ(s.ranges[KVT_RANGE_TEMPS], (KvtRangePair{-30.0f, 80.25f}));
    EXPECT_EQ(s.ranges[KVT_RANGE_VBAND1], (KvtRangePair{207.0f, 253.0f}));
    EXPECT_EQ(s.ranges[KVT_RANGE_TBAND], (KvtRangePair{0.0f, 50.0f}));
    EXPECT_EQ(s.ranges[KVT_RANGE_POWER], (KvtRangePair{0.0f, 0.0f}));
    // The stored 30 is no hour of the day, so the begin falls back to 0.
    EXPECT_EQ(s.beginOfDay, 0);
    // Each digit is stored one higher than its band: '1', '2', '3' become 0, 1, 2. Hours past the
    // end of the four-character text get band 0.
    EXPECT_EQ(s.payBands[0], 0);
    EXPECT_EQ(s.payBands[1], 1);
    EXPECT_EQ(s.payBands[2], 2);
    EXPECT_EQ(s.payBands[3], 0); // '4' is no band
    for (int h = 4; h < 24; ++h) EXPECT_EQ(s.payBands[static_cast<size_t>(h)], 0);
    EXPECT_EQ(s.predefRanges, 1);
    // Nothing is written for this switch above, so 1 is its default.
    EXPECT_EQ(device->m_bSwitchCurrent, 1);

    // Characters below '1' are no band either (never a negative index).
    EXPECT_EQ(kvt::ParsePayBands("0/3")[0], 0);
    EXPECT_EQ(kvt::ParsePayBands("0/3")[1], 0);
    // Position in the text is the hour: '0' and '/' leave hours 0 and 1 at band 0, while '3' gives
    // hour 2 band 2.
    EXPECT_EQ(kvt::ParsePayBands("0/3")[2], 2);

    // The value classes, registered once.
    VALCLASSID cls{};
    ASSERT_EQ(GetValueClassId("Power.Jal", &cls), 1);
    EXPECT_STREQ(cls.unit, "var");
    ASSERT_EQ(GetValueClassId("Spectrum", &cls), 1);
    EXPECT_STREQ(cls.scaleName, "N(H)");
    // The lookup key and the name in the class differ: "PwFactor" finds the class called "PF".
    ASSERT_EQ(GetValueClassId("PwFactor", &cls), 1);
    EXPECT_STREQ(cls.name, "PF");
}

TEST_F(KvtDevice, SavedUnderACzechLocaleWithDecimalPoints) {
    const char* before = std::setlocale(LC_NUMERIC, nullptr);
    // The string returned by setlocale may be overwritten by the next call, so it is copied before
    // the locale changes.
    const std::string keep = before ? before : "C";
    // Czech numbers use a decimal comma; text formatted by this locale would read "49,5" and not
    // match below.
    std::setlocale(LC_NUMERIC, "cs_CZ.UTF-8");
    CKvtDevice* device = GetKvtDevice();
    device->m_settings.ranges[KVT_RANGE_FBAND] = {49.5f, 50.5f};
    device->m_settings.beginOfDay = 6;
    device->m_settings.payBands[23] = 2;
    device->m_bSwitchCurrent = 0;
    device->SaveDevice();
    // Untouched ranges are written too, with one decimal each, not just the edited ones.
    EXPECT_EQ(PhGetProfileString(kSection, "Volts", "").str(), "180.0 260.0");
    EXPECT_EQ(PhGetProfileString(kSection, "FBand", "").str(), "49.5 50.5");
    EXPECT_EQ(PhGetProfileString(kSection, "Temps", "").str(), "-20.0 70.0");
    // One digit per hour, band plus one: 23 hours of band 0 give '1' and hour 23 with band 2 gives
    // '3'.
    EXPECT_EQ(PhGetProfileString(kSection, "Pay bands", "").str(), "111111111111111111111113");
    // The fallback 99 differs from the expected values, so a missing entry cannot pass for a
    // written one.
    EXPECT_EQ(PhGetProfileInt(kSection, "Begin of day", 99), 6u);
    EXPECT_EQ(PhGetProfileInt(kSection, "Switch Current", 99), 0u);
    // And read back.
    const KvtRangeSettings saved = device->m_settings;
    // Clearing the settings first means the values compared below can come only from the registry.
    device->m_settings = KvtRangeSettings{};
    device->InitDevice();
    EXPECT_EQ(device->m_settings.ranges[KVT_RANGE_FBAND], saved.ranges[KVT_RANGE_FBAND]);
    EXPECT_EQ(device->m_settings.payBands, saved.payBands);
    EXPECT_EQ(device->m_settings.beginOfDay, 6);
    // The locale belongs to the whole process, so it is put back for later tests. The EXPECT
    // checks above do not leave the test on failure, so this line is still reached.
    std::setlocale(LC_NUMERIC, keep.c_str());
}

TEST(KvtRangesPage, HourRowBandsAndPowerRange) {
    EXPECT_EQ(kvt::HourOfColumn(22, 0), 22);
    // Columns count on from the begin of day and wrap at 24: 22 + 2 gives hour 0.
    EXPECT_EQ(kvt::HourOfColumn(22, 2), 0);
    EXPECT_EQ(kvt::HourOfColumn(0, 23), 23);
    int32_t band = 1;
    // Bands cycle 0, 1, 2, 0, so three steps from 1 pass 2 and 0 and return to 1.
    for (int i = 0; i < 3; ++i) band = kvt::NextBand(band);
    EXPECT_EQ(band, 1);
    EXPECT_EQ(kvt::NextBand(2), 0);
    KvtRangeSettings s;
    s.ranges[KVT_RANGE_VOLTS] = {180, 260};
    s.ranges[KVT_RANGE_AMPS] = {2, 500};
    // The minimum is one voltage times one current, 180 x 2 = 360; the maximum counts three
    // phases, 260 x 500 x 3 = 390000.
    EXPECT_EQ(kvt::PowerRange(s), (KvtRangePair{360.0f, 390000.0f}));
    EXPECT_EQ(kvt::BeginOfDayTyped("7", 3), 7);
    // Text that is not an hour from 0 to 23 yields the second argument, the value in force before.
    EXPECT_EQ(kvt::BeginOfDayTyped("24", 3), 3);
    EXPECT_EQ(kvt::BeginOfDayTyped("x", 3), 3);
    EXPECT_EQ(kvt::BeginOfDayTyped("-1", 3), 3);
}

class KvtRangesSheet : public KvtLibrary {
protected:
    static CString Text(const CWnd& w, int id) {
        CString t;
        w.GetDlgItemText(id, t);
        return t;
    }
    // Imitates the focus leaving the edit field: control id in the low word of wParam,
    // notification code in the high word. The tests call it after setting the text, to make the
    // page take the typed hour.
    void LeaveBeginOfDay(CWnd& page) {
        page.SendMessage(WM_COMMAND, IDC_KVT_BEGIN_OF_DAY | (WPARAM{EN_KILLFOCUS} << 16), 0);
    }
    fw::test::ScriptedMessages messages_;
};

TEST_F(KvtRangesSheet, BeginOfDayMovesTheRowAndButtonsStepTheHoursBand) {
    CKvtDevice* device = GetKvtDevice();
    // Set before the page is constructed, since the page takes its working copy of the settings
    // then.
    device->m_settings.beginOfDay = 22;
    device->m_settings.payBands[22] = 2;
    device->m_settings.payBands[0] = 1;
    CSetKvtRngPage page;
    CPropertySheet sheet("Standardní rozsahy");
    sheet.AddPage(&page);
    // The steps run while DoModal is active, so they may capture the page and sheet by reference;
    // both outlive the RunModal call.
    std::deque<std::function<void()>> steps = {[&] {
        EXPECT_EQ(Text(page, IDC_KVT_HOUR).str(), "22");
        // Buttons show the band plus one, so band 2 of hour 22 reads "3".
        EXPECT_EQ(Text(page, IDC_KVT_BAND).str(), "3");
        EXPECT_EQ(Text(page, IDC_KVT_HOUR + 2).str(), "0");
        EXPECT_EQ(Text(page, IDC_KVT_BAND + 2).str(), "2");
        EXPECT_EQ(Text(page, IDC_KVT_RANGE_MIN).str(), "180");
        // Three presses bring hour 0's band back; one more steps it.
        for (int i = 0; i < 4; ++i) fw::test::Click(page, IDC_KVT_BAND + 2);
        EXPECT_EQ(Text(page, IDC_KVT_BAND + 2).str(), "3");
        // A new begin of day moves the row, the bands stay with their hours.
        page.SetDlgItemText(IDC_KVT_BEGIN_OF_DAY, "0");
        LeaveBeginOfDay(page);
        EXPECT_EQ(Text(page, IDC_KVT_HOUR).str(), "0");
        EXPECT_EQ(Text(page, IDC_KVT_BAND).str(), "3");
        // With the day beginning at 0, column 22 is hour 22, which still has its band 2.
        EXPECT_EQ(Text(page, IDC_KVT_BAND + 22).str(), "3");
        page.SetDlgItemText(IDC_KVT_BEGIN_OF_DAY, "25");
        LeaveBeginOfDay(page);
        // 25 is refused and the field returns to the last accepted hour.
        EXPECT_EQ(Text(page, IDC_KVT_BEGIN_OF_DAY).str(), "0");
        page.SetDlgItemText(IDC_KVT_RANGE_MIN + KVT_RANGE_AMPS, "2");
        fw::test::Click(sheet, IDOK);
    }};
    EXPECT_EQ(fw::test::RunModal([&] { return sheet.DoModal(); }, std::move(steps)), IDOK);
    const KvtRangeSettings& s = device->m_settings;
    EXPECT_EQ(s.beginOfDay, 0);
    EXPECT_EQ(s.payBands[0], 2);
    EXPECT_EQ(s.payBands[22], 2);
    // The power range is not typed but worked out from the other ranges on OK: 180 x 2 for the
    // minimum.
    EXPECT_EQ(s.ranges[KVT_RANGE_POWER], (KvtRangePair{360.0f, 500.0f * 260.0f * 3.0f}));
}

TEST_F(KvtRangesSheet, ARangeOutOfBoundsKeepsThePageAndCancelChangesNothing) {
    CKvtDevice* device = GetKvtDevice();
    const KvtRangeSettings before = device->m_settings;
    CSetKvtRngPage page;
    CPropertySheet sheet("Standardní rozsahy");
    sheet.AddPage(&page);
    // The answer is queued before the dialog runs, so the message raised by the refused OK gets
    // its reply.
    messages_.Answer(IDOK);
    std::deque<std::function<void()>> steps = {
        [&] {
            // A temperature minimum may lie below 0, a voltage minimum may not.
            page.SetDlgItemText(IDC_KVT_RANGE_MIN + KVT_RANGE_TEMPS, "-50");
            page.SetDlgItemText(IDC_KVT_RANGE_MIN + KVT_RANGE_VOLTS, "-5");
            fw::test::Click(sheet, IDOK);
        },
        [&] {
            // One message for two negative minimums: only the voltage is refused. The sheet is
            // still open, so Cancel can follow.
            EXPECT_EQ(messages_.Count(), 1u);
            fw::test::Click(sheet, IDCANCEL);
        }};
    EXPECT_EQ(fw::test::RunModal([&] { return sheet.DoModal(); }, std::move(steps)), IDCANCEL);
    // Comparing the whole structure also shows that the acceptable -50 for the temperature did not
    // reach the device.
    EXPECT_EQ(device->m_settings, before);
}

TEST_F(KvtRangesSheet, APageNeverShownLeavesTheTypeAsItWas) {
    CKvtDevice* device = GetKvtDevice();
    device->m_settings.beginOfDay = 5;
    const CSetKvtRngPage page;
    // The working copy is filled by the constructor, so it holds the device's values even without
    // a window.
    EXPECT_EQ(page.m_work.beginOfDay, 5);
    EXPECT_EQ(page.m_work.ranges[KVT_RANGE_VOLTS], (KvtRangePair{180.0f, 260.0f}));
}

} // namespace
