#pragma once
// The ripple-control telegram systems: each system's name, its signal count, its signals' names
// in bit order and the form in which a telegram's full one-line text lists them. A telegram type
// comes from recorder data; a type outside 0..5 reads as system 0 ("?").

#include <span>

inline constexpr int PH_TLG_SYSTEM_COUNT = 6;
inline constexpr int PH_TLG_MAX_SIGNALS = 48;

// How the full text of a telegram lists its signals (see CPhTlgEvent::GetString).
enum class PhTlgTextForm {
    Unknown, // "@???"
    Letters, // "@1A___@2E___…": per group of four the group number, then letter or "_"
    Pairs,   // "@A1___@B_2______@1Z2V@____…": A and B commands, then Z/V pairs
    Numbers, // "@1___@5___…@45___": per group of four, each signal's number or "_"
};

struct PhTlgSystem {
    const char* name;                   // GetTypeName
    std::span<const char* const> names; // the signal names in bit order
    PhTlgTextForm form;

    int SigCount() const { return static_cast<int>(names.size()); }
};

// The system number 0..5 of a telegram type; 0 for a type outside that range.
int GetPhTlgSystemNo(int type);
// The system of a telegram type (system 0 for a type outside 0..5).
const PhTlgSystem& GetPhTlgSystem(int type);
