#pragma once
// CSetKvtRngPage: the KVT type's page of the standard-ranges sheet (dialog 10019, "KV..."): the
// eight stored ranges, the begin of the official day and the pay band of every clock hour, and
// whether the standard voltage range also serves records measured through a voltage
// transformer. The page works on a copy of the type's settings taken when it is built, so that
// a sheet whose OK reaches a page never shown leaves the type as it is; OnOK puts the copy back
// (the sheet then lets the type write its registry).

#include "framework/gui/PropertyPage.h"
#include "plugins/kvt/KvtDevice.h"

namespace fw {
class ResourceModule;
}

inline constexpr unsigned IDD_KVT_RANGES = 10019;
inline constexpr int IDC_KVT_PREDEF_RANGES = 10103;
inline constexpr int IDC_KVT_BEGIN_OF_DAY = 10169;
inline constexpr int IDC_KVT_RANGE_MIN = 10204; // + pair 0-7
inline constexpr int IDC_KVT_RANGE_MAX = 10220; // + pair 0-7
inline constexpr int IDC_KVT_HOUR = 10256;      // + column 0-23
inline constexpr int IDC_KVT_BAND = 10280;      // + column 0-23

namespace kvt {

// The clock hour that column 0-23 of the hour row shows: the begin of day first.
int HourOfColumn(int beginOfDay, int column);
// A band button's press: 0 -> 1 -> 2 -> 0.
int32_t NextBand(int32_t band);
// The power range the page derives: (Amps min x Volts min, Amps max x Volts max x 3).
KvtRangePair PowerRange(const KvtRangeSettings& settings);
// The begin of day typed: a number below 24, else the current one.
int32_t BeginOfDayTyped(const char* text, int32_t current);

} // namespace kvt

class CSetKvtRngPage : public CPropertyPage {
    DECLARE_DYNCREATE(CSetKvtRngPage)
public:
    CSetKvtRngPage();

    // The working copy.
    KvtRangeSettings m_work;

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // The hour row: hours from the begin of day, each hour's band + 1 on its button.
    void SetDayHours();
    void OnChangeBegHour();
    void OnOdberRange(UINT id);

    DECLARE_MESSAGE_MAP()
};

void AddKvtRangesTemplate(fw::ResourceModule& module);
