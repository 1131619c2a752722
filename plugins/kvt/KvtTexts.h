#pragma once
// The KVT library's texts (caption "|" text where a message; "|"-separated label lists).

#include "framework/core/Resources.h"

#include <span>

inline constexpr unsigned IDS_KVT_BAD_COEFFICIENT = 10800; // receive dialog: CT or VT primary
inline constexpr unsigned IDS_KVT_BAD_POWER = 10801;       // receive dialog: nominal power
inline constexpr unsigned IDS_KVT_SAMPLE_MODES = 10834;    // labels of sampling modes 0-5
inline constexpr unsigned IDS_KVT_KIND_LABELS = 10852;     // "stř|min|max|(o)"
inline constexpr unsigned IDS_KVT_KIND_LABELS_BRACKETED = 10854;
inline constexpr unsigned IDS_KVT_NO_PROFILES = 10899;
inline constexpr unsigned IDS_KVT_PROFILE_INCOMPLETE = 10900;
inline constexpr unsigned IDS_KVT_NONSENSE_RECORD = 10902;
inline constexpr unsigned IDS_KVT_CONFIGURATION = 11003;
inline constexpr unsigned IDS_KVT_CONTACTS = 11004;
inline constexpr unsigned IDS_KVT_SAMPLING = 11073;

std::span<const fw::StringResource> KvtStrings();
