#pragma once
// Day and month names for time texts, from the kernel's string resources 21876 (short day names),
// 21877 (day names) and 21895 (month names), each a "|"-separated list, split once at load.

#include "framework/core/Resources.h"
#include "framework/core/String.h"

#include <span>

inline constexpr unsigned IDS_PH_DAYNAMES_SHORT = 21876;
inline constexpr unsigned IDS_PH_DAYNAMES = 21877;
inline constexpr unsigned IDS_PH_MONTHNAMES = 21895;

// The three lists as the kernel's string table carries them, for its registration.
std::span<const fw::StringResource> PhDayNameStrings();

// Loads and splits the lists; a list the resource chain lacks keeps the built-in English one.
void InitDayNames();

// A name by number (weekday 0 = Sunday, month 0 = January); empty outside the list.
CString GetDayName(int weekday);
CString GetDayNameShort(int weekday);
CString GetMonName(int month);
