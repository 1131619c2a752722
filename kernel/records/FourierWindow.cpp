/*
 * Chooses the window for the harmonic sums and moves it one step at a time, as plain arithmetic on
 * sample positions. Every forward or widening step first tests that the new window still ends
 * below the count. Products are formed in 64 bits, so they cannot wrap as DWORD values would.
 */
#include "kernel/records/FourierWindow.h"

#include <algorithm>

namespace {

constexpr int kPeriodMicroseconds = 20000;

} // namespace

namespace kex {

int SamplesPerPeriod(DWORD samplePeriod) {
    // The division rounds down: a period of 300 gives 66 samples, and one above 20000 gives 0.
    return samplePeriod ? static_cast<int>(kPeriodMicroseconds / samplePeriod) : 0;
}

std::optional<FourierWindow> OpenFourierWindow(const FourierWindowSource& source) {
    const int n = SamplesPerPeriod(source.samplePeriod);
    const int64_t c = source.count;
    // This also turns away a sample period of 0 before the division below.
    if (n < kFourierWindowMinSamples || c <= n) return std::nullopt;
    FourierWindow window;
    if (!source.cursorShown) {
        // The trigger's position, as it is: samples past the end count as 0 in the sums.
        window.start = source.preTrigger / source.samplePeriod;
        return window;
    }
    int64_t start = source.cursor;
    int64_t periods = 1;
    if (source.memShown) {
        const int64_t lo = std::min(source.cursor, source.memCursor);
        const int64_t hi = std::max(source.cursor, source.memCursor);
        start = lo;
        // With n = 200, cursors at 100 and 750 give 650 / 200 = 3 periods; closer than 200 they
        // still give one.
        periods = std::max<int64_t>((hi - lo) / n, 1);
    }
    while (periods >= 1 && periods * n + start >= c) --periods;
    if (periods < 1) {
        // Not even one period fits after the start. For c = 1000 and n = 200 the start becomes
        // 799, and 799 + 200 is just below c; c > n keeps it from going negative.
        start = c - n - 1;
        periods = 1;
    }
    window.start = static_cast<DWORD>(start);
    window.periods = static_cast<DWORD>(periods);
    return window;
}

bool StartBack(FourierWindow& window) {
    if (window.start == 0) return false;
    --window.start;
    return true;
}

bool StartForward(FourierWindow& window, int n, DWORD count) {
    if (int64_t{window.periods} * n + window.start >= count) return false;
    ++window.start;
    return true;
}

bool FewerPeriods(FourierWindow& window) {
    if (window.periods <= 1) return false;
    --window.periods;
    return true;
}

bool MorePeriods(FourierWindow& window, int n, DWORD count) {
    if (int64_t{n} * (int64_t{window.periods} + 1) + window.start >= count) return false;
    ++window.periods;
    return true;
}

CString FourierStartText(DWORD start, DWORD samplePeriod, DWORD preTrigger) {
    // Signed, so 10 samples of 100 with a pre-trigger of 5000 give -4000, shown as "-4.00".
    const int64_t micro = int64_t{start} * samplePeriod - preTrigger;
    CString text;
    text.Format("%.2f", static_cast<double>(micro) * 0.001);
    return text;
}

} // namespace kex
