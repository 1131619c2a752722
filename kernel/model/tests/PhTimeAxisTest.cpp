/*
 * Checks how a time axis picks its label interval and places its labels, with start times given in
 * local calendar time. The visible duration is divided by the number of label slots (width /
 * character height / 2), and the quotient q selects an interval. The labels then run from the
 * first visible time over the calendar boundaries to the last visible time. A boundary label too
 * near either end stays in the list but is not marked as drawn, so the tests choose between the
 * full list and the filtered one.
 */
#include "kernel/model/PhTimeAxis.h"

#include "kernel/base/PhTimeFunc.h"
#include "kernel/testsupport/LocalTime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ph::TimeAxisInput;
using ph::TimeAxisLabels;

namespace {

using phtest::LocalTime;

SYSTEMTIME Fields(int64_t t) {
    SYSTEMTIME f;
    OurLocaltime(f, t);
    return f;
}

// A plot 600 pixels wide from x = 40, a character height of 15.
TimeAxisInput Plot(int64_t start, int64_t step, DWORD first, DWORD last) {
    // 600 / 15 / 2 gives 20 slots, so for every axis built here q is the visible duration divided
    // by 20.
    return TimeAxisInput{start, step, first, last, 40, 640, 15};
}

// Skips the labels that are listed but not painted, so an index in this result need not match one
// in TimeAxisLabels.
std::vector<int64_t> DrawnTimes(const TimeAxisInput& in) {
    std::vector<int64_t> times;
    for (const ph::TimeAxisLabel& l : TimeAxisLabels(in)) {
        if (l.drawn) times.push_back(l.time);
    }
    return times;
}

} // namespace

// Each limit still belongs to the smaller interval: q = 60000 gives a minute, 60001 gives ten
// minutes. Beyond a year there is no larger interval, and the duration passed in comes back.
TEST(PhTimeAxis, IntervalLadder) {
    struct Case {
        int64_t q, interval;
    };
    const int64_t duration = 123456789012;
    const Case cases[] = {
        {0, PH_MINUTE},         {60000, PH_MINUTE},      {60001, PH_10MINUTES},
        {600000, PH_10MINUTES}, {600001, PH_HOUR},       {3600000, PH_HOUR},
        {3600001, PH_6HOURS},   {21600001, PH_DAY},      {86400001, PH_WEEK},
        {604800000, PH_WEEK},   {604800001, PH_MONTH},   {2592000001, PH_YEAR},
        {31536000000, PH_YEAR}, {31536000001, duration},
    };
    for (const Case& c : cases) EXPECT_EQ(ph::TimeLabelInterval(c.q, duration), c.interval) << c.q;
}

TEST(PhTimeAxis, TwoDaysOnSixHundredPixelsGiveSixHourLabels) {
    const int64_t start = LocalTime(2024, 1, 15, 3);
    const TimeAxisInput in = Plot(start, PH_HOUR, 0, 48);
    EXPECT_EQ(ph::TimeAxisInterval(in), PH_6HOURS); // 20 slots, q = 8640000
    std::vector<int64_t> want{start};
    // Fixed 6-hour steps stay on the boundaries only while no clock change falls in these days.
    // The loop gives 8 times, from 06:00 on the 15th to 00:00 on the 17th.
    for (int64_t t = LocalTime(2024, 1, 15, 6); t < start + 2 * PH_DAY; t += PH_6HOURS)
        want.push_back(t);
    want.push_back(start + 2 * PH_DAY);
    EXPECT_EQ(DrawnTimes(in), want);
    const auto labels = TimeAxisLabels(in);
    EXPECT_EQ(labels.front().x, 40);
    EXPECT_EQ(labels[1].x, 40 + 37); // 3 of 48 hours of 600 pixels: 37.5
    EXPECT_EQ(labels.back().x, 640);
}

TEST(PhTimeAxis, CrowdedFirstAndLastNeighboursAreLeftOut) {
    // 05:50 to 00:10 two days on: 06:00 lies 1 pixel from the first label, 00:00 one from the
    // last; both are left out, the first and last labels stay.
    const int64_t start = LocalTime(2024, 1, 15, 5, 50);
    // q = 152400000 / 20 = 7620000, hence 6-hour labels. Ten of 2540 minutes take little more than
    // 2 of the 600 pixels, less than the character height of 15.
    const TimeAxisInput in = Plot(start, PH_MINUTE, 0, 2540); // 42 h 20 min
    const auto labels = TimeAxisLabels(in);
    ASSERT_GE(labels.size(), 4u);
    EXPECT_EQ(labels[1].time, LocalTime(2024, 1, 15, 6));
    EXPECT_FALSE(labels[1].drawn);
    EXPECT_EQ(labels[labels.size() - 2].time, LocalTime(2024, 1, 17, 0));
    EXPECT_FALSE(labels[labels.size() - 2].drawn);
    EXPECT_TRUE(labels.front().drawn);
    EXPECT_TRUE(labels.back().drawn);
    for (size_t i = 2; i + 2 < labels.size(); ++i) EXPECT_TRUE(labels[i].drawn) << i;
}

TEST(PhTimeAxis, FirstBoundaryAfterTheFirstLabel) {
    struct Case {
        const char* what;
        int64_t start;
        int64_t step;
        DWORD last;
        int64_t interval;
        int64_t label1;
    };
    const int64_t sunday = LocalTime(2024, 1, 14, 23);
    // Label 1 lies strictly after the start, so 10:00:00 sharp leads to 11:00 and not to a second
    // label at 10:00. From Sunday 23:00 the week label is not the Monday one hour later but the
    // one after it.
    const Case cases[] = {
        {"hour from 10:00:00", LocalTime(2024, 3, 1, 10), PH_MINUTE, 600, PH_HOUR,
         LocalTime(2024, 3, 1, 11)},
        {"hour from 10:20:00", LocalTime(2024, 3, 1, 10, 20), PH_MINUTE, 600, PH_HOUR,
         LocalTime(2024, 3, 1, 11)},
        {"week from Sunday 23:00", sunday, PH_HOUR, 60 * 24, PH_WEEK, LocalTime(2024, 1, 22)},
        {"month from the 20th", LocalTime(2024, 1, 20), PH_DAY, 365, PH_MONTH,
         LocalTime(2024, 2, 1)},
    };
    // The week case depends on this start being a Sunday, which SYSTEMTIME counts as 0.
    ASSERT_EQ(Fields(sunday).wDayOfWeek, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TimeAxisInput in = Plot(c.start, c.step, 0, c.last);
        EXPECT_EQ(ph::TimeAxisInterval(in), c.interval);
        const auto labels = TimeAxisLabels(in);
        ASSERT_GE(labels.size(), 2u);
        EXPECT_EQ(labels[1].time, c.label1);
    }
}

TEST(PhTimeAxis, MonthLabelsFollowTheCalendar) {
    const TimeAxisInput in = Plot(LocalTime(2024, 1, 20), PH_DAY, 0, 365);
    const auto labels = TimeAxisLabels(in);
    ASSERT_EQ(labels.size(), 14u); // 20 Jan, 1 Feb .. 1 Jan, then 19 Jan 2025
    // The two ends are skipped because they show the visible limits, not month starts. Steps of a
    // fixed 30 days would soon leave day 1.
    for (size_t i = 1; i + 1 < labels.size(); ++i) {
        const SYSTEMTIME f = Fields(labels[i].time);
        EXPECT_EQ(f.wDay, 1) << i;
        // Label 1 is February (1 % 12 + 1 = 2), label 11 December, and label 12 wraps round to
        // January.
        EXPECT_EQ(f.wMonth, (i % 12) + 1) << i;
        EXPECT_GT(labels[i].x, labels[i - 1].x);
    }
    EXPECT_EQ(labels.back().time, LocalTime(2025, 1, 19));
}

TEST(PhTimeAxis, DegenerateAxesGiveNoLabelsAndNoRunaway) {
    const int64_t t = LocalTime(2024, 1, 1);
    const TimeAxisInput nothing[] = {
        Plot(t, 0, 0, 100),                           // step 0
        Plot(t, -60000, 0, 100),                      // negative step
        Plot(t, PH_MINUTE, 50, 50),                   // empty span
        Plot(t, PH_MINUTE, 60, 50),                   // reversed span
        {t, PH_MINUTE, 0, 100, 40, 40, 15},           // no width
        Plot(INT64_MAX - 10, PH_YEAR, 0, 0xFFFFFFFF), // times beyond 64 bits
    };
    for (const TimeAxisInput& in : nothing) {
        EXPECT_EQ(ph::TimeAxisInterval(in), 0);
        EXPECT_TRUE(TimeAxisLabels(in).empty());
    }
    // A two-pixel strip over a long record: a handful of labels, never one per boundary.
    const TimeAxisInput narrow{t, PH_MINUTE, 0, 0xFFFFFFFF, 0, 2, 0};
    const auto labels = TimeAxisLabels(narrow);
    EXPECT_LE(labels.size(), 4u);
    EXPECT_EQ(labels.back().time, t + int64_t{0xFFFFFFFF} * PH_MINUTE);
    // Labels near the end of the time range do not overflow.
    const TimeAxisInput far{INT64_MAX - 3 * PH_DAY, PH_HOUR, 0, 48, 40, 640, 15};
    // The axis ends one day below INT64_MAX, so stepping to the next boundary must not run past
    // the 64-bit range.
    const auto farLabels = TimeAxisLabels(far);
    ASSERT_GE(farLabels.size(), 2u);
    EXPECT_EQ(farLabels.back().time, INT64_MAX - 3 * PH_DAY + 48 * PH_HOUR);
    // Columns of a far time stay within int.
    EXPECT_GT(ph::TimeToX(Plot(t, 1, 0, 1), t + (int64_t{1} << 60)), 0);
}
