#pragma once
// The texts of the record windows: title additions, the energy report, the report frame.

#include "framework/core/Resources.h"
#include "framework/core/String.h"

#include <span>

// Title additions of the record views.
inline constexpr unsigned IDS_TRADA_DATA_RECORDED = 22136;
inline constexpr unsigned IDS_TRADA_EVENT_LIST = 22137;
inline constexpr unsigned IDS_TRADA_SELECTED_PROFILE = 22140;
inline constexpr unsigned IDS_TRADA_MAXIMUM_PROFILE = 22141;
// The title addition of a record's report window.
inline constexpr unsigned IDS_TRADA_RECORD_REPORT = 23008;
// The plug-ins' receptions: "Device|Different object number. Continue ?", "Device|Memory error
// %02X, retry device setup.", "Device|No record in device".
inline constexpr unsigned IDS_TRADA_OTHER_OBJECT = 22229;
inline constexpr unsigned IDS_TRADA_MEMORY_ERROR = 22250;
inline constexpr unsigned IDS_TRADA_NO_RECORD = 22251;
// Print-header and report lines of the plug-ins' records (after 23001, 23002, 23004).
inline constexpr unsigned IDS_TRADA_SERIAL_NO = 23005;
inline constexpr unsigned IDS_TRADA_RECORD_START = 23006;
inline constexpr unsigned IDS_TRADA_CUTOUT_START = 23007;
inline constexpr unsigned IDS_TRADA_RECORD_END = 23012;
inline constexpr unsigned IDS_TRADA_CUTOUT_END = 23013;

// The string table of the record documents, views and frames, for the kernel's module.
std::span<const fw::StringResource> TradaRecordStrings();

namespace kex {

// The string as a view's title addition; 1.
int PutAdditionalTitle(CString& text, unsigned stringId);
// The title addition of a time record of that profile kind: 1 selected, 2 maximum profile,
// otherwise data recorded.
unsigned ProfileTitleId(int profileKind);

} // namespace kex
