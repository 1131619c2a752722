#include "kernel/base/PhModlMsg.h"

#include "framework/core/WindowHooks.h"

#include <algorithm>
#include <cstdint>

IMPLEMENT_DYNAMIC(CPhModlMsg, CObject)

namespace {

CPhModlMsg* g_modlMsg = nullptr;

// Number texts of SetInt hold at most this many characters.
constexpr int kMaxIntWidth = 15;

} // namespace

CPhModlMsg* PhGetModlMsg() {
    return g_modlMsg;
}

CPhModlMsg* PhSetModlMsg(CPhModlMsg* pModlMsg) {
    CPhModlMsg* previous = g_modlMsg;
    g_modlMsg = pModlMsg;
    return previous;
}

void CPhModlMsg::DispatchPending() {
    fw::RunPendingEvents(false);
}

CString CPhModlMsg::FormatInt(UINT value, int width) {
    CString text;
    // Shown as a signed number, as the sinks always have.
    const int shown = static_cast<int>(value);
    if (width >= 1)
        text.Format("%*d", std::min(width, kMaxIntWidth), shown);
    else
        text.Format("%d", shown);
    return text;
}

int CPhModlMsg::UserTrack() {
    fw::RunPendingEvents(true); // no window takes user input meanwhile
    return 0;
}

void CPhModlMsg::Snif(const char*) {}

void CPhModlMsg::SetText(const char*, int) {}

void CPhModlMsg::SetInt(UINT, int, int) {}

void CPhModlMsg::SetProgresMax(int maximum) {
    m_nProgresMax = maximum;
}

void CPhModlMsg::SetPercentInt(int, int) {}

void CPhModlMsg::SetPercent(CString& text, int position) const {
    if (m_nProgresMax == 0) {
        text = " 0 %";
        return;
    }
    // 64 bits: position * 100 stays exact for every position (32 bits overflow past 21474836).
    const std::int64_t percent = std::int64_t{position} * 100 / m_nProgresMax;
    text.Format("%2lld %%", static_cast<long long>(percent));
}
