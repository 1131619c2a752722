/*
 * Edits the device's ranges, start of day and tariff bands on one property page. The controls work
 * on m_work, filled from the current settings on construction, and OnOK puts the result into the
 * device. Range fields pass through DoDataExchange, while the hour row is drawn by SetDayHours and
 * changed by button clicks at once. Controls of a kind have consecutive ids, so an id minus its
 * base gives the index.
 */
#include "plugins/kvt/SetKvtRngPage.h"

#include "framework/core/Numbers.h"
#include "framework/gui/DataExchange.h"
#include "framework/gui/DialogTemplates.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <string_view>

IMPLEMENT_DYNCREATE(CSetKvtRngPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CSetKvtRngPage, CPropertyPage)
ON_EN_KILLFOCUS(IDC_KVT_BEGIN_OF_DAY, OnChangeBegHour)
ON_COMMAND_RANGE(IDC_KVT_BAND, IDC_KVT_BAND + KVT_HOURS - 1, OnOdberRange)
END_MESSAGE_MAP()

namespace {

// The titles stand in the order of m_work.ranges, because BuildPage and DoDataExchange use the
// same index for title, controls and stored pair.
constexpr const char* kGroups[KVT_STORED_RANGES] = {
    "Napětí",         "Proudy",         "Frekvence",       "Teplota",
    "Pásmo napětí 1", "Pásmo napětí 2", "Pásmo frekvencí", "Pásmo teplot"};

// The minimums of the temperature pairs may lie below 0.
bool IsTemperaturePair(int pair) {
    return pair == KVT_RANGE_TEMPS || pair == KVT_RANGE_TBAND;
}

void BuildPage(fw::DialogBuilder& b) {
    auto* ranges = new QGridLayout;
    for (int i = 0; i < KVT_STORED_RANGES; ++i) {
        auto* pair = new QGridLayout;
        pair->addWidget(b.Label("Min."), 0, 0);
        pair->addWidget(b.Edit(IDC_KVT_RANGE_MIN + i), 0, 1);
        pair->addWidget(b.Label("Max."), 1, 0);
        pair->addWidget(b.Edit(IDC_KVT_RANGE_MAX + i), 1, 1);
        // Four groups to a row: index 5 lands in row 1, column 1.
        ranges->addWidget(b.Group(kGroups[i], pair), i / 4, i % 4);
    }
    auto* hours = new QGridLayout;
    for (int i = 0; i < KVT_HOURS; ++i) {
        hours->addWidget(b.Static(IDC_KVT_HOUR + i, "", SS_CENTER), 0, i);
        hours->addWidget(b.Button(IDC_KVT_BAND + i, "1"), 1, i);
    }
    auto* begin = new QHBoxLayout;
    begin->addWidget(b.Label("Počátek úředního dne:"));
    begin->addWidget(b.Edit(IDC_KVT_BEGIN_OF_DAY));
    begin->addWidget(b.Label("hod."));
    begin->addStretch();
    auto* profile = new QVBoxLayout;
    profile->addLayout(hours);
    profile->addLayout(begin);
    auto* all = new QVBoxLayout;
    all->addLayout(ranges);
    all->addWidget(b.Group("Odběrový profil", profile));
    all->addWidget(b.CheckBox(IDC_KVT_PREDEF_RANGES, "Použít standardní napěťové rozsahy při\n"
                                                     "uložení záznamu i pro měření přes MTN"));
    b.SetLayout(all, /*okCancel=*/false);
}

} // namespace

namespace kvt {

// Columns start at the beginning of the day, not at midnight: with a start of 6, column 20 is 26 -
// 24, so hour 2. One subtraction is enough as long as both arguments are below KVT_HOURS.
int HourOfColumn(int beginOfDay, int column) {
    const int hour = beginOfDay + column;
    return hour >= KVT_HOURS ? hour - KVT_HOURS : hour;
}

// Cycles 0, 1, 2 and back to 0; a stored band outside this range also restarts at 0.
int32_t NextBand(int32_t band) {
    return band >= 0 && band < 2 ? band + 1 : 0;
}

// The upper limit counts three phases, the lower one a single phase: at most 250 V and 5 A give
// 3750.
KvtRangePair PowerRange(const KvtRangeSettings& s) {
    const KvtRangePair& u = s.ranges[KVT_RANGE_VOLTS];
    const KvtRangePair& i = s.ranges[KVT_RANGE_AMPS];
    return {i.min * u.min, i.max * u.max * 3.0f};
}

// Text that is not a number, or an hour outside the day, leaves the current value. A null text is
// parsed as an empty one.
int32_t BeginOfDayTyped(const char* text, int32_t current) {
    const auto typed = fw::ParseLongC(std::string_view(text ? text : ""));
    return typed && *typed >= 0 && *typed < KVT_HOURS ? static_cast<int32_t>(*typed) : current;
}

} // namespace kvt

CSetKvtRngPage::CSetKvtRngPage() : CPropertyPage(IDD_KVT_RANGES), m_work(KvtSettings()) {}

BOOL CSetKvtRngPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    // The hour labels and band buttons are not part of the data exchange, so they are filled here
    // once the controls exist.
    SetDayHours();
    return TRUE;
}

void CSetKvtRngPage::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_KVT_BEGIN_OF_DAY, m_work.beginOfDay);
    // The check follows its own field's exchange directly, since a failed check returns the focus
    // to the field exchanged last. This holds for the pairs below too.
    DDV_MinMaxInt(pDX, m_work.beginOfDay, 0, KVT_HOURS - 1);
    DDX_Check(pDX, IDC_KVT_PREDEF_RANGES, m_work.predefRanges);
    for (int i = 0; i < KVT_STORED_RANGES; ++i) {
        KvtRangePair& pair = m_work.ranges[static_cast<size_t>(i)];
        DDX_Text(pDX, IDC_KVT_RANGE_MIN + i, pair.min);
        if (IsTemperaturePair(i))
            DDV_MinMaxFloat(pDX, pair.min, -70.0f, 100.0f);
        else
            DDV_MinMaxFloat(pDX, pair.min, 0.0f, 1e7f);
        DDX_Text(pDX, IDC_KVT_RANGE_MAX + i, pair.max);
        DDV_MinMaxFloat(pDX, pair.max, 0.0f, 1e7f);
    }
}

void CSetKvtRngPage::SetDayHours() {
    for (int i = 0; i < KVT_HOURS; ++i) {
        // Bands are stored by clock hour, not by column, so moving the start of day only shifts
        // the display. They are stored from 0 and shown from 1.
        const int hour = kvt::HourOfColumn(m_work.beginOfDay, i);
        CString text;
        text.Format("%d", hour);
        SetDlgItemText(IDC_KVT_HOUR + i, text);
        text.Format("%d", m_work.payBands[static_cast<size_t>(hour)] + 1);
        SetDlgItemText(IDC_KVT_BAND + i, text);
    }
}

void CSetKvtRngPage::OnChangeBegHour() {
    CString text;
    GetDlgItemText(IDC_KVT_BEGIN_OF_DAY, text);
    // The accepted value is written back to the field, so a rejected entry such as 30 visibly
    // returns to the previous hour. The row is redrawn because each column now means another hour.
    m_work.beginOfDay = kvt::BeginOfDayTyped(text, m_work.beginOfDay);
    text.Format("%d", m_work.beginOfDay);
    SetDlgItemText(IDC_KVT_BEGIN_OF_DAY, text);
    SetDayHours();
}

void CSetKvtRngPage::OnOdberRange(UINT id) {
    const int column = static_cast<int>(id) - IDC_KVT_BAND;
    if (column < 0 || column >= KVT_HOURS) return;
    // The reference points at the stored band of the column's hour, so the click changes m_work
    // itself and only this button's text needs renewing.
    int32_t& band =
        m_work.payBands[static_cast<size_t>(kvt::HourOfColumn(m_work.beginOfDay, column))];
    band = kvt::NextBand(band);
    CString text;
    text.Format("%d", band + 1);
    SetDlgItemText(static_cast<int>(id), text);
}

void CSetKvtRngPage::OnOK() {
    // The power range is derived from the final voltage and current limits, so it must be computed
    // before the settings are handed over. Without a device nothing is stored.
    m_work.ranges[KVT_RANGE_POWER] = kvt::PowerRange(m_work);
    if (CKvtDevice* device = GetKvtDevice()) device->m_settings = m_work;
}

void AddKvtRangesTemplate(fw::ResourceModule& module) {
    fw::AddDialogTemplate(module, IDD_KVT_RANGES, "KV...", BuildPage);
}
