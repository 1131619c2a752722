/*
 * Places the labels of an axis of absolute times, on calendar boundaries where the interval has
 * them. TimeAxisInterval finds how much time one label slot covers and lets TimeLabelInterval
 * choose the interval; TimeAxisLabels then steps through the times with CPhTime and turns each
 * into a column with TimeToX. An interval of 0 means there is no axis and gives an empty list.
 */
#include "kernel/model/PhTimeAxis.h"

#include "kernel/base/PhTime.h"
#include "kernel/base/PhTimeFunc.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace ph {

namespace {

// t0 and tEnd of the visible part; false when the times do not fit 64 bits.
bool VisibleTimes(const TimeAxisInput& in, int64_t* t0, int64_t* tEnd) {
    int64_t a = 0;
    int64_t b = 0;
    return !__builtin_mul_overflow(int64_t{in.first}, in.step, &a) &&
           !__builtin_mul_overflow(int64_t{in.last}, in.step, &b) &&
           !__builtin_add_overflow(in.start, a, t0) && !__builtin_add_overflow(in.start, b, tEnd);
}

// The standard intervals that have calendar boundaries.
bool HasBoundaries(int64_t interval) {
    switch (interval) {
    case PH_MINUTE:
    case PH_10MINUTES:
    case PH_HOUR:
    case PH_6HOURS:
    case PH_DAY:
    case PH_WEEK:
    case PH_MONTH:
    case PH_YEAR:
        return true;
    default:
        return false;
    }
}

} // namespace

int64_t TimeLabelInterval(int64_t q, int64_t duration) {
    struct Rung {
        int64_t above;
        int64_t interval;
    };
    static constexpr Rung kLadder[] = {
        {PH_MONTH, PH_YEAR},       {PH_WEEK, PH_MONTH},  {PH_DAY, PH_WEEK},
        {PH_6HOURS, PH_DAY},       {PH_HOUR, PH_6HOURS}, {PH_10MINUTES, PH_HOUR},
        {PH_MINUTE, PH_10MINUTES},
    };
    // The ladder runs from long to short and the first match wins: a slot of 2 hours fails the
    // 6-hour test, passes the 1-hour one and gets 6 hours. Beyond a year the whole duration is the
    // interval.
    if (q > PH_YEAR) return duration;
    for (const Rung& r : kLadder) {
        if (q > r.above) return r.interval;
    }
    return PH_MINUTE;
}

int64_t TimeAxisInterval(const TimeAxisInput& in) {
    const int width = in.right - in.left;
    if (in.step <= 0 || in.last <= in.first || width < 1) return 0;
    int64_t t0 = 0;
    int64_t tEnd = 0;
    if (!VisibleTimes(in, &t0, &tEnd)) return 0;
    const int64_t duration = tEnd - t0;
    // Width 600 and a height of 15 give 20 slots; one visible day is then 72 minutes a slot, which
    // selects 6 hours.
    const int slots = std::max(1, (width / std::max(1, in.charHeight)) / 2);
    return TimeLabelInterval(duration / slots, duration);
}

int TimeToX(const TimeAxisInput& in, int64_t t) {
    // Unsigned arithmetic wraps where a signed overflow would be undefined; this function does not
    // check the times itself.
    const auto t0 = static_cast<int64_t>(static_cast<uint64_t>(in.start) +
                                         uint64_t{in.first} * static_cast<uint64_t>(in.step));
    const double span = static_cast<double>(in.last) - static_cast<double>(in.first);
    const double width = static_cast<double>(in.right) - in.left;
    // Returns before the divisions below, whose divisors would otherwise be 0 or negative.
    if (span <= 0 || in.step <= 0) return in.left;
    const auto offset = static_cast<int64_t>(static_cast<uint64_t>(t) - static_cast<uint64_t>(t0));
    const double dx = static_cast<double>(offset) * width / span / static_cast<double>(in.step);
    // Far outside the plot only the side matters; keep it within int.
    return in.left + static_cast<int>(std::clamp(std::trunc(dx + 0.01), -1e9, 1e9));
}

std::vector<TimeAxisLabel> TimeAxisLabels(const TimeAxisInput& in) {
    std::vector<TimeAxisLabel> labels;
    const int64_t interval = TimeAxisInterval(in);
    if (interval <= 0) return labels;
    int64_t t0 = 0;
    int64_t tEnd = 0;
    VisibleTimes(in, &t0, &tEnd);

    // Label times: t0, the first boundary after it, then one interval after another.
    std::vector<int64_t> times{t0};
    // A sum past 64 bits lies beyond tEnd.
    const auto after = [](int64_t a, int64_t b) {
        int64_t r = 0;
        return __builtin_add_overflow(a, b, &r) ? INT64_MAX : r;
    };
    // Starting past t0 keeps label 1 from repeating it. If u is itself a boundary it is used as it
    // is, otherwise the walk goes on to the next one.
    const int64_t u = after(t0, interval > PH_DAY ? PH_DAY : 1);
    CPhTime cut(u);
    if (HasBoundaries(interval)) cut.CutTime(interval, 1);
    int64_t t = cut.m_time == u ? u : after(cut.m_time, cut.NextInterval(interval));
    const size_t maxLabels = static_cast<size_t>(in.right - in.left) + 2;
    while (times.size() < maxLabels) {
        // A time that does not advance also ends the list, so the loop can't add the same label
        // again and again.
        if (t >= tEnd || t <= times.back()) {
            times.push_back(tEnd);
            break;
        }
        times.push_back(t);
        // NextInterval is asked anew at every label because months and years differ in length.
        t = after(t, CPhTime(t).NextInterval(interval));
    }
    // If the cap ended the loop, the last time gives way to tEnd, so the axis still ends with its
    // end label.
    if (times.back() != tEnd) times.back() = tEnd;

    const int room = in.charHeight;
    for (size_t i = 0; i < times.size(); ++i) {
        TimeAxisLabel label{times[i], TimeToX(in, times[i]), true};
        const bool last = i + 1 == times.size();
        // Crowding the last label, or the first one, leaves a label out.
        if (!last && i + 2 == times.size() && in.right - label.x <= room) label.drawn = false;
        if (i == 1 && label.x - in.left <= room) label.drawn = false;
        labels.push_back(label);
    }
    return labels;
}

} // namespace ph
