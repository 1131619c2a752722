#pragma once
// The window of a waveform record that the harmonics are computed over: whole 20 ms periods of
// N = 20000 / p samples (p the sample period in microseconds) from a start position, chosen from
// the record view's cursors and moved in the "Harmonic components calculation" dialog.

#include "framework/core/String.h"
#include "framework/core/WinTypes.h"

#include <cstdint>
#include <optional>

namespace kex {

// Fewer samples a period give no fundamental.
inline constexpr int kFourierWindowMinSamples = 4;

struct FourierWindowSource {
    DWORD samplePeriod = 0; // p, microseconds
    DWORD preTrigger = 0;   // microseconds from the first sample to the trigger
    DWORD count = 0;        // c, positions of the signal
    bool cursorShown = false;
    DWORD cursor = 0;
    bool memShown = false;
    DWORD memCursor = 0;
};

struct FourierWindow {
    DWORD start = 0;
    DWORD periods = 1;
    bool operator==(const FourierWindow&) const = default;
};

// N = 20000 / p; 0 for p = 0.
int SamplesPerPeriod(DWORD samplePeriod);

// The window the dialog opens with: from the cursor (and, with the memory cursor, between the
// two in whole periods), narrowed until it fits the signal, else the last N + 1 positions; with
// the cursor hidden the trigger's position and one period. None when N is below
// kFourierWindowMinSamples or the signal has no more than N positions.
std::optional<FourierWindow> OpenFourierWindow(const FourierWindowSource& source);

// The dialog's buttons, each within its bound: the start one position back (while above 0) or
// forward (while periods x N + start < c); one period less (while above 1) or more (while
// N x (periods + 1) + start < c). true when the window changed.
bool StartBack(FourierWindow& window);
bool StartForward(FourierWindow& window, int n, DWORD count);
bool FewerPeriods(FourierWindow& window);
bool MorePeriods(FourierWindow& window, int n, DWORD count);

// The start in milliseconds from the trigger, "%.2f" (negative before it).
CString FourierStartText(DWORD start, DWORD samplePeriod, DWORD preTrigger);

} // namespace kex
