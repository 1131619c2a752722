#include "kernel/model/PhSignalAxes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

std::vector<int64_t> Times(const std::vector<ph::SignalAxisLabel>& labels) {
    std::vector<int64_t> out;
    for (const auto& l : labels) out.push_back(l.time);
    return out;
}

std::vector<int64_t> Multiples(int64_t from, int64_t to, int64_t step) {
    std::vector<int64_t> out;
    for (int64_t t = from; t <= to; t += step) out.push_back(t);
    return out;
}

} // namespace

TEST(PhSignalAxes, LabelStepLadder) {
    struct Case {
        int64_t q;
        int64_t visible;
        int64_t step;
    } const cases[] = {
        {0, 2, 1}, // a visible time shorter than the slots: at least 1
        {-5, 0, 1},
        {7, 100, 7},
        {10, 100, 10},
        {11, 100, 20},
        {21, 100, 50},
        {51, 1000, 100},
        {2000, 80000, 2000},
        {2001, 80000, 5000},
        {4000, 80000, 5000},
        {5001, 80000, 10000},
        {10'000'001, 1, 20'000'000},
        {20'000'001, 1, 50'000'000},
        {50'000'001, 900'000'000, 900'000'000}, // the whole visible duration
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ph::SignalLabelStep(c.q, c.visible), c.step) << c.q;
    }
}

TEST(PhSignalAxes, TelegramAxisLabels) {
    // 10 ms over 8000 positions on 400 pixels with E.cy 10: 20 slots, q = 4000 ms, step 5 s.
    const auto plain = ph::TlgAxisLayout(10, 0, 8000, 0, 400, 10);
    EXPECT_EQ(ph::SignalAxisStep(plain), 5000);
    const auto labels = ph::SignalAxisLabels(plain);
    EXPECT_EQ(Times(labels), Multiples(0, 80000, 5000));
    for (const auto& l : labels) {
        EXPECT_EQ(l.x, static_cast<int>(l.time / 200)) << l.time;
        EXPECT_TRUE(l.drawn) << l.time;
    }

    // From 4.8 s: label 1 on the next multiple at 5 s, one pixel from the left: left out.
    const auto late = ph::SignalAxisLabels(ph::TlgAxisLayout(10, 480, 8480, 0, 400, 10));
    ASSERT_GE(late.size(), 3u);
    EXPECT_EQ(late[0].time, 4800);
    EXPECT_EQ(late[1].time, 5000);
    EXPECT_EQ(late[1].x, 1);
    EXPECT_FALSE(late[1].drawn);
    EXPECT_EQ(late.back().time, 84800);
    EXPECT_TRUE(late.back().drawn);

    // Ending at 80.2 s: the label at 80 s lies one pixel from the right edge and is left out.
    const auto early = ph::SignalAxisLabels(ph::TlgAxisLayout(10, 20, 8020, 0, 400, 10));
    ASSERT_GE(early.size(), 3u);
    EXPECT_EQ(early[early.size() - 2].time, 80000);
    EXPECT_EQ(early[early.size() - 2].x, 399);
    EXPECT_FALSE(early[early.size() - 2].drawn);
    EXPECT_TRUE(early[1].drawn);
    EXPECT_EQ(early.back().time, 80200);
    EXPECT_EQ(early.back().x, 400);
}

TEST(PhSignalAxes, EventAxisAlignsLabelsToTheTrigger) {
    // 200 µs, trigger at 10 ms, 500 intervals on 500 pixels with E.cy 10: 25 slots, q = 4000,
    // step 5000 µs; the labels read -10, -5, 0, 5 … ms.
    const auto layout = ph::EventAxisLayout(200, 10000, 0, 501, 0, 500, 10);
    EXPECT_EQ(layout.intervals, 500);
    EXPECT_EQ(ph::SignalAxisStep(layout), 5000);
    const auto labels = ph::SignalAxisLabels(layout);
    EXPECT_EQ(Times(labels), Multiples(0, 100000, 5000));
    std::vector<std::string> texts;
    for (const auto& l : labels) {
        texts.emplace_back(ph::SignalLabelText(l.time - 10000, 200));
    }
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(texts[0], "-10");
    EXPECT_EQ(texts[1], "-5");
    EXPECT_EQ(texts[2], "0");
    EXPECT_EQ(texts[3], "5");
    EXPECT_EQ(texts.back(), "90");
    EXPECT_EQ(labels[2].x, 50); // 10000 µs of 100000 on 500 pixels

    // A trigger at 10.1 ms: label 1 at 100 µs, 10 ms before the trigger (too near the left).
    const auto shifted = ph::SignalAxisLabels(ph::EventAxisLayout(200, 10100, 0, 501, 0, 500, 10));
    ASSERT_GE(shifted.size(), 3u);
    EXPECT_EQ(shifted[1].time, 100);
    EXPECT_EQ(ph::SignalLabelText(shifted[1].time - 10100, 200), "-10");
    EXPECT_FALSE(shifted[1].drawn);
    EXPECT_EQ(shifted[2].time, 5100);
    // a first visible position after the trigger keeps the alignment
    const auto after = ph::SignalAxisLabels(ph::EventAxisLayout(200, 10000, 60, 561, 0, 500, 10));
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after[0].time, 12000);
    EXPECT_EQ(after[1].time, 15000);
}

TEST(PhSignalAxes, LabelTexts) {
    struct Case {
        int64_t v;
        int64_t period;
        const char* text;
    } const cases[] = {
        {0, 10, "0"},
        {5000, 10, "5"},
        {1250, 10, "1.25"}, // period 10: two decimals remain
        {1300, 100, "1.3"},
        {1234, 1, "1.234"},
        {-9900, 200, "-9.9"},
        {-10000, 200, "-10"},
        {-500, 1000, "-0.5"},
        // a label between two samples keeps the digits that are not 0
        {1100, 1000, "1.1"},
        {1205, 10, "1.205"},
        {999999, 100000000, "999.999"},
        {12000000000, 10, "12000000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ph::SignalLabelText(c.v, c.period), c.text) << c.v << " " << c.period;
    }
}

TEST(PhSignalAxes, DegenerateAxesHaveNoLabels) {
    struct Case {
        const char* what;
        ph::SignalAxisLayout layout;
    } const cases[] = {
        {"one position", ph::TlgAxisLayout(10, 5, 5, 0, 400, 10)},
        {"last before first", ph::TlgAxisLayout(10, 6, 5, 0, 400, 10)},
        {"sample period 0", ph::TlgAxisLayout(0, 0, 100, 0, 400, 10)},
        {"negative sample period", ph::TlgAxisLayout(-10, 0, 100, 0, 400, 10)},
        {"no plot width", ph::TlgAxisLayout(10, 0, 100, 50, 50, 10)},
        {"one event interval", ph::EventAxisLayout(200, 0, 7, 8, 0, 400, 10)},
        {"event period 0", ph::EventAxisLayout(0, 100, 0, 500, 0, 400, 10)},
        {"times beyond 64 bits", ph::TlgAxisLayout(INT64_MAX / 2, 4, 8, 0, 400, 10)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ph::SignalAxisStep(c.layout), 0) << c.what;
        EXPECT_TRUE(ph::SignalAxisLabels(c.layout).empty()) << c.what;
    }
    // Times near the end of 64 bits: label 1, then the end, without running past it.
    const int64_t period = (int64_t{1} << 31) - 1;
    const auto edge =
        ph::SignalAxisLabels(ph::TlgAxisLayout(period, (1u << 31) + 7, 0xFFFFFFFF, 0, 400, 10));
    ASSERT_EQ(edge.size(), 3u);
    EXPECT_EQ(edge[1].time, 2 * period * ((int64_t{1} << 31) - 8));
    EXPECT_EQ(edge[2].time, period * 0xFFFFFFFF);
    // A visible time shorter than the slots steps by 1 ms: 0, 1, 2.
    const auto tiny = ph::SignalAxisLabels(ph::TlgAxisLayout(1, 0, 2, 0, 400, 10));
    EXPECT_EQ(Times(tiny), (std::vector<int64_t>{0, 1, 2}));
}

TEST(PhSignalAxes, LabelListsEndAndAscend) {
    // Every shape of axis ends at its last visible time with labels in order and no more than
    // one per column plus two.
    for (const int64_t period : {1, 3, 10, 200, 1000, 123457}) {
        for (const DWORD span : {1u, 2u, 7u, 100u, 8000u, 4000000u}) {
            for (const int width : {1, 9, 400, 3000}) {
                for (const int room : {0, 1, 13, 500}) {
                    const auto layout = ph::TlgAxisLayout(period, 17, 17 + span, 0, width, room);
                    const auto labels = ph::SignalAxisLabels(layout);
                    ASSERT_FALSE(labels.empty());
                    EXPECT_LE(labels.size(), static_cast<size_t>(width) + 2);
                    EXPECT_EQ(labels.back().time, period * (17 + int64_t{span}));
                    for (size_t i = 1; i < labels.size(); ++i) {
                        ASSERT_GT(labels[i].time, labels[i - 1].time);
                        ASSERT_GE(labels[i].x, labels[i - 1].x);
                    }
                    EXPECT_LE(labels.back().x, width);
                }
            }
        }
    }
}

TEST(PhSignalAxes, TriggerMarkColumn) {
    struct Case {
        const char* what;
        DWORD period, pre, first, last;
        std::optional<int> x;
    } const cases[] = {
        {"inside", 1000, 50000, 0, 101, 110},
        {"at the first visible position", 1000, 50000, 50, 151, 10},
        {"at the last visible position", 1000, 50000, 0, 50, 10 + 50 * 200 / 49},
        {"before the first", 1000, 50000, 51, 151, std::nullopt},
        {"after the last", 1000, 50000, 0, 49, std::nullopt},
        {"span of one", 1000, 0, 0, 1, std::nullopt},
        {"sample period 0", 0, 50000, 0, 101, std::nullopt},
        {"pre-trigger between samples", 300, 1000, 0, 11, 10 + 3 * 200 / 10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ph::TriggerMarkX(c.period, c.pre, c.first, c.last, 10, 200), c.x) << c.what;
    }
}

TEST(PhSignalAxes, TelegramSignalNameColumns) {
    struct Timing {
        int system;
        int offset;
        int distance;
    } const timings[] = {
        {1, 5320, 1333}, {2, 5660, 1333}, {3, 2660, 666}, {4, 1580, 640}, {5, 870, 577}};
    for (const Timing& t : timings) {
        const auto timing = ph::TlgSignalTimingOf(t.system);
        ASSERT_TRUE(timing) << t.system;
        EXPECT_EQ(timing->offset, t.offset);
        EXPECT_EQ(timing->distance, t.distance);
    }
    EXPECT_FALSE(ph::TlgSignalTimingOf(0));
    EXPECT_FALSE(ph::TlgSignalTimingOf(6));
    EXPECT_FALSE(ph::TlgSignalTimingOf(-1));

    // System 4 over 20 s with names 30 pixels wide on 360 pixels: 31 is not below 12.
    const ph::TlgSignalTiming ricb = *ph::TlgSignalTimingOf(4);
    EXPECT_TRUE(ph::TlgNameColumns(ricb, 48, 10, 0, 2000, 0, 360, 30).empty());

    // System 1 over 20 s on 1000 pixels: 15 < 33, signals 0 .. 11 lie before 20 s.
    const ph::TlgSignalTiming im = *ph::TlgSignalTimingOf(1);
    const auto all = ph::TlgNameColumns(im, 48, 10, 0, 2000, 40, 1000, 30);
    ASSERT_EQ(all.size(), 12u);
    EXPECT_EQ(all[0].signal, 0);
    EXPECT_EQ(all[0].x, 40 + 266);
    EXPECT_EQ(all[11].x, 40 + (5320 + 11 * 1333) * 1000 / 20000);
    // From 6 s: signal 0 (5.32 s) is before the visible part.
    const auto later = ph::TlgNameColumns(im, 48, 10, 600, 2000, 0, 1000, 30);
    ASSERT_FALSE(later.empty());
    EXPECT_EQ(later[0].signal, 1);
    EXPECT_EQ(later[0].x, (6653 - 6000) * 1000 / 14000);
    // No more names than the system has signals.
    EXPECT_EQ(ph::TlgNameColumns(im, 3, 10, 0, 2000, 0, 1000, 30).size(), 3u);
    // No visible time, no period, no width: nothing.
    EXPECT_TRUE(ph::TlgNameColumns(im, 48, 10, 5, 5, 0, 1000, 30).empty());
    EXPECT_TRUE(ph::TlgNameColumns(im, 48, 0, 0, 2000, 0, 1000, 30).empty());
    EXPECT_TRUE(ph::TlgNameColumns(im, 48, 10, 0, 2000, 0, 0, 30).empty());
    // Names without width are measured as 1 pixel.
    EXPECT_EQ(ph::TlgNameColumns(im, 48, 10, 0, 2000, 0, 1000, 0).size(), 12u);
}

TEST(PhSignalAxes, ValueAxisSpacing) {
    struct Case {
        const char* what;
        ph::ValueAxisInput in;
        double spacing;
        int decimals;
    } const cases[] = {
        // 0 .. 250 on 480 pixels with C.cx 8: 30 slots, d 250, mult 1, q 8.33, n 10
        {"0 to 250", {0.0f, 1.0f, 0, 0, 250, 0, 480, 8}, 10.0, 0},
        // 0 .. 0.5: mult 100, q 1.67, n 2
        {"0 to 0.5", {0.0f, 0.01f, 0, 0, 50, 0, 480, 8}, 0.02, 2},
        // 0 .. 30000 in kilo on 6 slots: d 30, q 5, n 5
        {"0 to 30000 kilo", {0.0f, 100.0f, 1, 0, 300, 0, 96, 8}, 5000.0, 0},
        {"1 <= d < 10", {0.0f, 0.1f, 0, 0, 50, 0, 480, 8}, 0.2, 1},
        {"q above 50000", {0.0f, 1e9f, 0, 0, 1000, 0, 16, 8}, 50000.0, 0},
        {"q at most 1", {0.0f, 1.0f, 0, 0, 100, 0, 4800, 8}, 1.0, 0},
        {"visible part from 100", {-50.0f, 2.0f, 0, 100, 200, 0, 480, 8}, 10.0, 0},
        {"milli", {0.0f, 0.001f, -1, 0, 240, 0, 96, 8}, 0.05, 0},
    };
    for (const Case& c : cases) {
        const auto s = ph::ValueAxisSpacingOf(c.in);
        ASSERT_TRUE(s) << c.what;
        EXPECT_NEAR(s->spacing, c.spacing, c.spacing * 1e-6) << c.what;
        EXPECT_EQ(s->decimals, c.decimals) << c.what;
    }
    const auto visible = ph::ValueAxisSpacingOf({-50.0f, 2.0f, 0, 100, 200, 0, 480, 8});
    EXPECT_EQ(visible->x0, 150.0f);
    EXPECT_EQ(visible->x1, 350.0f);

    const ph::ValueAxisInput invalid[] = {
        {0.0f, 0.0f, 0, 0, 250, 0, 480, 8},                                    // step 0
        {0.0f, std::numeric_limits<float>::quiet_NaN(), 0, 0, 250, 0, 480, 8}, // NaN step
        {0.0f, std::numeric_limits<float>::infinity(), 0, 0, 250, 0, 480, 8},  // infinite step
        {0.0f, 1.0f, 0, 7, 7, 0, 480, 8},                                      // no span
        {0.0f, 1.0f, 0, 0, 250, 30, 30, 8},                                    // no width
        {1e10f, 1e-3f, 0, 0, 2, 0, 480, 8},                                    // range 0
        {3e38f, 3e38f, 0, 0, 250, 0, 480, 8},                                  // overflow
    };
    for (const auto& in : invalid) {
        EXPECT_FALSE(ph::ValueAxisSpacingOf(in)) << in.step << " " << in.last;
        EXPECT_TRUE(ph::ValueAxisLabels(in).empty());
    }
}

TEST(PhSignalAxes, ValueAxisLabels) {
    const auto labels = ph::ValueAxisLabels({0.0f, 1.0f, 0, 0, 250, 0, 480, 8});
    ASSERT_EQ(labels.size(), 26u);
    for (size_t i = 0; i < labels.size(); ++i) {
        EXPECT_DOUBLE_EQ(labels[i].value, 10.0 * static_cast<double>(i));
        EXPECT_EQ(labels[i].x, static_cast<int>(labels[i].value * 480 / 250 + 0.1));
        EXPECT_TRUE(labels[i].drawn);
    }

    // The texts of the kilo axis read 0, 5 … 30.
    const ph::ValueAxisInput kilo{0.0f, 100.0f, 1, 0, 300, 0, 96, 8};
    const auto spacing = *ph::ValueAxisSpacingOf(kilo);
    std::vector<std::string> texts;
    for (const auto& l : ph::ValueAxisLabels(kilo)) {
        texts.emplace_back(ph::ValueLabelText(l.value, spacing, 1, 0));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"0", "5", "10", "15", "20", "25", "30"}));

    // A spacing wider than the visible range: the first and the last label only.
    const auto wide = ph::ValueAxisLabels({0.0f, 1.0f, 0, 0, 7, 0, 16, 8});
    ASSERT_EQ(wide.size(), 2u);
    EXPECT_EQ(wide[0].value, 0.0);
    EXPECT_EQ(wide[1].value, 7.0);

    // From -7 with spacing 5: label 1 at 0 (trunc toward zero), then 5, 10 …
    const auto negative = ph::ValueAxisLabels({-7.0f, 1.0f, 0, 0, 30, 0, 96, 8});
    ASSERT_GE(negative.size(), 3u);
    EXPECT_EQ(negative[0].value, -7.0);
    EXPECT_EQ(negative[1].value, 0.0);
    EXPECT_EQ(negative[2].value, 5.0);
    EXPECT_EQ(negative.back().value, 23.0);

    // A falling axis (negative step) has its two ends only.
    const auto falling = ph::ValueAxisLabels({100.0f, -1.0f, 0, 0, 50, 0, 480, 8});
    ASSERT_EQ(falling.size(), 2u);
    EXPECT_EQ(falling[1].x, 480);

    // Crowded ends are left out: label 1 within C.cx of the left, the one before the last
    // within C.cx of the right.
    const auto crowded = ph::ValueAxisLabels({9.9f, 0.1f, 0, 0, 2402, 0, 480, 8});
    ASSERT_GE(crowded.size(), 4u);
    EXPECT_EQ(crowded[1].value, 10.0);
    EXPECT_FALSE(crowded[1].drawn);
    EXPECT_EQ(crowded[crowded.size() - 2].value, 250.0);
    EXPECT_FALSE(crowded[crowded.size() - 2].drawn);
    EXPECT_TRUE(crowded.back().drawn);
}

TEST(PhSignalAxes, ValueLabelTexts) {
    ph::ValueAxisSpacing one;
    one.decimals = 1;
    ph::ValueAxisSpacing kilo;
    kilo.factor = 1000.0;
    kilo.decimals = 2;
    struct Case {
        double v;
        const ph::ValueAxisSpacing* spacing;
        int weight;
        DWORD flags;
        const char* text;
    } const cases[] = {
        {12.34, &one, 0, 0, "12.3"},
        {12.36, &one, 0, 0, "12.4"}, // rounded half up first
        {-0.1, &one, 0, ph::PH_VGRAPH_POWERFACTOR, "0.9C"},
        {0.1, &one, 0, ph::PH_VGRAPH_POWERFACTOR, "0.9L"},
        {0.0, &one, 0, ph::PH_VGRAPH_POWERFACTOR, "1.0L"},
        {-0.1, &one, 0, ph::PH_VGRAPH_POWERFACTOR | ph::PH_VGRAPH_LC, "0.9C"},
        {-5.0, &one, 0, ph::PH_VGRAPH_LC, "5.0C"},
        {5.0, &one, 0, ph::PH_VGRAPH_LC, "5.0L"},
        {1234.0, &kilo, 1, 0, "1.23"},
        {-2500.0, &kilo, 1, ph::PH_VGRAPH_LC, "2.50C"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ph::ValueLabelText(c.v, *c.spacing, c.weight, c.flags), c.text) << c.v;
    }
}

TEST(PhSignalAxes, ValueLabelListsEnd) {
    // Far from zero with a small spacing, and with many columns: the list still ends at x1.
    const ph::ValueAxisInput inputs[] = {
        {1e7f, 1e-3f, 0, 0, 4000, 0, 3000, 1},   {-1e7f, 0.5f, 0, 0, 9, 0, 3000, 1},
        {0.0f, 1e-30f, -6, 0, 1000, 0, 3000, 1}, {0.0f, 1e30f, 4, 0, 1000, 0, 3000, 1},
        {5.0f, 1.0f, 99, 0, 10, 0, 100, 1},      {5.0f, 1.0f, -99, 0, 10, 0, 100, 1},
    };
    for (const auto& in : inputs) {
        const auto s = ph::ValueAxisSpacingOf(in);
        const auto labels = ph::ValueAxisLabels(in);
        if (!s) {
            EXPECT_TRUE(labels.empty());
            continue;
        }
        ASSERT_FALSE(labels.empty());
        EXPECT_LE(labels.size(), static_cast<size_t>(in.right - in.left) + 2);
        EXPECT_EQ(labels.back().value, static_cast<double>(s->x1));
        for (size_t i = 1; i + 1 < labels.size(); ++i) {
            EXPECT_GT(labels[i].value, labels[i - 1].value);
        }
    }
}
