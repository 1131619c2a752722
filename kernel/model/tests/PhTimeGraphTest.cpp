/*
 * Checks the time graph from its stored bytes to its painted axis. A position p stands for the
 * time m_nStart + p * m_nStep, and copying, appending, zoom marks, manual zoom and coordinate
 * texts all rest on that relation, which is why a step of 0 is tried in many places. Small
 * builders make graphs with or without samples. The zoom dialog and the axis fonts come from
 * replaceable global hooks, which a test sets and must clear again. Painting is checked by
 * recorded drawing calls and by the pixels of an image.
 */
#include "kernel/model/PhTimeGraph.h"
#include "kernel/look/PhPrintHeader.h"

#include "framework/core/GdiObjects.h"
#include "framework/core/RecordingDC.h"
#include "framework/gui/PainterDC.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/base/PhTime.h"
#include "kernel/base/PhTimeFunc.h"
#include "kernel/model/PhTimeAxis.h"
#include "kernel/model/PhTimeGraphPaint.h"
#include "kernel/testsupport/LocalTime.h"
#include "kernel/testsupport/PhPresentationTestSupport.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace phtest;

namespace {

// Marks a gap in the expected samples. The lists are compared with ==, which a NaN could never
// satisfy.
constexpr float X = PH_NOVALUE;

using phtest::LocalTime;

// A graph of equally long values with these samples.
std::unique_ptr<CPhTimeGraph> Graph(int64_t start, int64_t step,
                                    std::vector<std::vector<float>> values, DWORD flags = 0) {
    // The value array is allocated before the first AddValue, and each new value is handed to the
    // graph as a raw pointer. The position count is taken from the first value alone, so the lists
    // should be equally long.
    auto g = std::make_unique<CPhTimeGraph>();
    g->AllocEmpty();
    for (const auto& samples : values) {
        auto* v = new CPhValue;
        v->m_dwFlags = flags;
        // EXPECT is used because ASSERT returns without a value and would not compile in a
        // function that returns a pointer.
        EXPECT_EQ(v->AllocMem(static_cast<DWORD>(samples.size()), 0, 0, 0, 0), 1);
        for (DWORD p = 0; p < samples.size(); ++p) v->Set(p, samples[p]);
        g->AddValue(v);
    }
    g->m_dwCount = values.empty() ? 0 : static_cast<DWORD>(values[0].size());
    // m_dwLast is the index of the last position, not an end behind it. Without the check an empty
    // graph would wrap round to 0xFFFFFFFF.
    g->m_dwLast = g->m_dwCount ? g->m_dwCount - 1 : 0;
    g->m_nStart = start;
    g->m_nStep = step;
    return g;
}

std::vector<DWORD> Marks(const CPhPresentation& p) {
    return {p.GetZoomMarks().begin(), p.GetZoomMarks().end()};
}

// A graph of `count` positions, no values.
std::unique_ptr<CPhTimeGraph> Axis(int64_t start, int64_t step, DWORD count) {
    // No value array is allocated: the tests using this need only start, step and position range.
    auto g = std::make_unique<CPhTimeGraph>();
    g->m_nStart = start;
    g->m_nStep = step;
    g->m_dwCount = count;
    g->m_dwLast = count ? count - 1 : 0;
    return g;
}

// Installs a scripted manual zoom dialog for one test.
struct ScriptedZoom {
    // The dialog is global, so the destructor puts an empty one back even when an ASSERT leaves
    // the test early. Copying is forbidden because the first copy destroyed would remove the
    // dialog while the other still needs it.
    explicit ScriptedZoom(ph::TimeZoomDialog d) { ph::SetTimeZoomDialog(std::move(d)); }
    ~ScriptedZoom() { ph::SetTimeZoomDialog({}); }
    ScriptedZoom(const ScriptedZoom&) = delete;
    ScriptedZoom& operator=(const ScriptedZoom&) = delete;
};

} // namespace

TEST(PhTimeGraph, ConstructionAndGoldenBytes) {
    RegisterPresentationClasses();
    CPhTimeGraph g;
    // The literal is split because "a" is a hexadecimal digit: written in one piece, the escape
    // would read on as \xC8a.
    EXPECT_STREQ(g.m_szCoordName, "\xC8"
                                  "as");
    EXPECT_STREQ(g.m_szCoordSymbol, "t");
    EXPECT_EQ(g.m_dwDispFlags, 0u);
    // All eight bytes of the start differ, so a wrong byte order would show, and the negative step
    // shows whether the sign survives.
    g.m_nStart = 0x0001020304050607;
    g.m_nStep = -2;
    // The expected record has the base presentation's fields first and the two 64-bit times last.
    // A change in this order or in a field's width would make files already stored unreadable.
    ByteBuilder b;
    b.NewClass("CPhTimeGraph");
    b.U32(0)
        .Text("\xC8"
              "as",
              16)
        .Text("t", 16)
        .Text("", 16);
    for (int i = 0; i < 8; ++i) b.U32(0); // count, first, last, shown count and indexes
    b.U32(0);                             // zoom mode: no mark list
    b.U16(0).U16(0).U16(0);               // no lists
    b.I64(0x0001020304050607).I64(-2);
    const Bytes stored = StoreObject(&g);
    EXPECT_EQ(stored, b.bytes);
    std::unique_ptr<CObject> ob = LoadObject(stored, RUNTIME_CLASS(CPhTimeGraph));
    ASSERT_TRUE(ob);
    EXPECT_EQ(static_cast<CPhTimeGraph*>(ob.get())->m_nStart, 0x0001020304050607);
    EXPECT_EQ(static_cast<CPhTimeGraph*>(ob.get())->m_nStep, -2);
}

TEST(PhTimeGraph, ReadingIsRestrictedToItsClass) {
    RegisterPresentationClasses();
    CPhPresentation other;
    CMemFile file(StoreObject(&other));
    // The archive holds a valid object, only of the base class, so the failure must come from the
    // class check and not from damaged data.
    CArchive ar(&file, CArchive::load);
    CPhTimeGraph* graph = nullptr;
    try {
        ar >> graph;
        ADD_FAILURE() << "a presentation was read as a time graph";
        // Reached only if the read wrongly succeeds; the object then belongs to the test.
        delete graph;
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badClass);
    }
    // A truncated time field is an error too.
    CPhTimeGraph g;
    Bytes bytes = StoreObject(&g);
    // The step is the last field, so this leaves 5 of its 8 bytes.
    bytes.resize(bytes.size() - 3);
    EXPECT_THROW(LoadObject(bytes, RUNTIME_CLASS(CPhTimeGraph)), CArchiveException);
}

TEST(PhTimeGraph, VisibleCopyKeepsTheTimeOfItsFirstPosition) {
    auto src = Graph(LocalTime(2024, 5, 1), PH_MINUTE, {{0, 1, 2, 3, 4, 5, 6, 7}});
    src->m_dwFirst = 2;
    src->m_dwLast = 6;
    CPhTimeGraph part;
    // Mode 0 copies the visible part and mode 1 the whole graph. With first 2 and last 6 the copy
    // has 6 - 2 = 4 positions, so position 6 is not in it, and its start moves on by 2 steps to
    // 00:02.
    part.Create(src.get(), 0);
    EXPECT_EQ(part.m_nStart, LocalTime(2024, 5, 1, 0, 2));
    EXPECT_EQ(part.m_nStep, PH_MINUTE);
    EXPECT_EQ(part.m_dwCount, 4u);
    EXPECT_EQ(part.GetValue(0)->Get(DWORD{0}), 2.0f);
    CPhTimeGraph whole;
    whole.Create(src.get(), 1);
    EXPECT_EQ(whole.m_nStart, LocalTime(2024, 5, 1));
    EXPECT_STREQ(whole.m_szCoordSymbol, "t");
}

TEST(PhTimeGraph, PrintHeaderGetsTheVisibleTimeRange) {
    auto graph = Graph(LocalTime(2024, 5, 1), PH_MINUTE, {{0, 1, 2, 3, 4, 5, 6, 7}});
    graph->m_dwFirst = 2;
    graph->m_dwLast = 6;
    CPhPrintHeader header;
    // Both ends are computed from visible positions: 2 and 6 steps of a minute after midnight.
    // Unlike in the visible copy, the last position counts here.
    graph->OnAssignHeader(&header, 0);
    EXPECT_EQ(header.m_timeFrom, LocalTime(2024, 5, 1, 0, 2));
    EXPECT_EQ(header.m_timeTo, LocalTime(2024, 5, 1, 0, 6));
    graph->OnAssignHeader(nullptr, 0); // no header: nothing to fill
}

TEST(PhTimeGraph, AddOtherAppendsBehindTheEnd) {
    struct Case {
        const char* what;
        int64_t otherStart; // in steps from this graph's start
        std::vector<float> want;
    };
    // This graph has 3 samples and so ends at step 3. A start at step 6 leaves 6 - 3 = 3 gaps. A
    // start at step 1 would overlap, but the samples are still appended at the end and overwrite
    // nothing.
    const Case cases[] = {
        {"3 steps after the end", 3 + 3, {1, 2, 3, X, X, X, 7, 8}},
        {"right at the end", 3, {1, 2, 3, 7, 8}},
        {"before the end", 1, {1, 2, 3, 7, 8}},
        {"2.5 steps after: whole steps only", 0, {1, 2, 3, X, X, 7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int64_t start = LocalTime(2024, 1, 1);
        auto g = Graph(start, 1000, {{1, 2, 3}, {1, 2, 3}});
        g->m_dwFirst = 1;
        // An otherStart of 0 stands for 5.5 steps, which whole numbers can't express: 2.5 steps
        // behind the end, cut to 2 gaps.
        const int64_t otherStart = c.otherStart ? start + c.otherStart * 1000 : start + 5500;
        auto other = Graph(otherStart, 1000, {{7, 8}, {7, 8}});
        ASSERT_EQ(g->AddOther(other.get()), 1);
        EXPECT_EQ(g->m_dwCount, c.want.size());
        EXPECT_EQ(g->m_dwLast, c.want.size() - 1);
        // The visible part keeps its beginning while its end moves to the new last position.
        EXPECT_EQ(g->m_dwFirst, 1u);
        EXPECT_EQ(Samples(*g->GetValue(0), g->m_dwCount), c.want);
        EXPECT_EQ(Samples(*g->GetValue(1), g->m_dwCount), c.want);
    }
}

TEST(PhTimeGraph, AddOtherRefusesAndChangesNothing) {
    const int64_t start = LocalTime(2024, 1, 1);
    struct Case {
        const char* what;
        std::unique_ptr<CPhTimeGraph> self;
        std::unique_ptr<CPhTimeGraph> other;
    };
    // The cases own their graphs through unique_ptr, so they are moved in one by one; a vector's
    // initializer list would have to copy them.
    std::vector<Case> cases;
    cases.push_back({"another step", Graph(start, 1000, {{1, 2}}), Graph(start, 2000, {{7}})});
    cases.push_back(
        {"another value count", Graph(start, 1000, {{1, 2}}), Graph(start, 1000, {{7}, {8}})});
    cases.push_back({"step 0", Graph(start, 0, {{1, 2}}), Graph(start, 0, {{7}})});
    cases.push_back({"bit sets against floats", Graph(start, 1000, {{1, 2}, {1, 2}}),
                     Graph(start, 1000, {{7}, {8}})});
    cases.back().other->GetValue(1)->m_dwFlags |= PH_VAL_BITS;
    {
        // The layouts agree by their flags but the second value has no room for change entries:
        // it fails after the first value was grown, which is then taken back.
        auto self = Graph(start, 1000, {{1, 2}, {1, 2}});
        auto other = Graph(start, 1000, {{7}, {}});
        auto* v = new CPhValue;
        v->m_dwFlags = PH_VAL_CHANGES;
        v->AllocMem(1, 1, 0, 0, 0);
        v->m_dwAddCount = 1;
        // The old value is deleted while the array still holds its pointer; after SetAt it could
        // no longer be reached there.
        delete other->m_pValues->GetAt(1);
        other->m_pValues->SetAt(1, v);
        // Both second values now carry the same flag, so the comparison of layouts passes and the
        // failure comes only while the samples are being appended.
        self->GetValue(1)->m_dwFlags |= PH_VAL_CHANGES;
        cases.push_back({"the second value fails", std::move(self), std::move(other)});
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::vector<float>> before;
        for (int i = 0; i < c.self->GetValueCount(); ++i) {
            // Four positions are read from values of two samples, so the comparison also covers
            // what is read behind their end.
            before.push_back(Samples(*c.self->GetValue(i), 4));
        }
        EXPECT_EQ(c.self->AddOther(c.other.get()), 0);
        EXPECT_EQ(c.self->m_dwCount, 2u);
        EXPECT_EQ(c.self->m_dwLast, 1u);
        for (int i = 0; i < c.self->GetValueCount(); ++i) {
            EXPECT_EQ(Samples(*c.self->GetValue(i), 4), before[static_cast<size_t>(i)]);
            // Equal samples alone would not show that the first value shrank back to its old
            // length.
            EXPECT_EQ(c.self->GetValue(i)->GetSampleCount(), 2u);
        }
    }
    // Another kind of presentation is not appended.
    auto g = Graph(start, 1000, {{1}});
    CPhPresentation plain;
    // The base class has no start or step from which a distance in time could be worked out.
    EXPECT_EQ(g->AddOther(&plain), 0);
}

TEST(PhTimeGraph, ZoomMarksOfDaysWeeksAndMonths) {
    struct Case {
        const char* what;
        int64_t start;
        int64_t step;
        DWORD count;
        int kind, hour;
        std::vector<int64_t> times; // the marked times after mark 0
    };
    const int64_t jan15 = LocalTime(2024, 1, 15);
    // Kind 0 marks days, 1 weeks and 2 months. An hour above 12 counts as the end of a period, so
    // weeks are then marked on Sunday instead of Monday and months on their last day instead of
    // the first. Mark 0 is there in every case, even for an hour of 24, which no position can
    // match.
    const Case cases[] = {
        {"months on hourly data",
         jan15,
         PH_HOUR,
         24 * 91,
         2,
         0,
         {LocalTime(2024, 2, 1), LocalTime(2024, 3, 1), LocalTime(2024, 4, 1)}},
        {"month ends at 13:00",
         jan15,
         PH_HOUR,
         24 * 91,
         2,
         13,
         {LocalTime(2024, 1, 31, 13), LocalTime(2024, 2, 29, 13), LocalTime(2024, 3, 31, 13)}},
        {"Mondays",
         jan15,
         PH_HOUR,
         24 * 20,
         1,
         0,
         {LocalTime(2024, 1, 22), LocalTime(2024, 1, 29)}},
        {"Sundays at 14:00",
         jan15,
         PH_HOUR,
         24 * 20,
         1,
         14,
         {LocalTime(2024, 1, 21, 14), LocalTime(2024, 1, 28, 14)}},
        {"days from a midnight start",
         jan15,
         PH_DAY,
         5,
         0,
         0,
         {LocalTime(2024, 1, 17), LocalTime(2024, 1, 18), LocalTime(2024, 1, 19)}},
        {"days at 6:00, 30-minute data",
         jan15,
         30 * PH_MINUTE,
         48 * 3,
         0,
         6,
         {LocalTime(2024, 1, 15, 6), LocalTime(2024, 1, 16, 6), LocalTime(2024, 1, 17, 6)}},
        {"milliseconds are not looked at",
         jan15 + 500,
         PH_DAY,
         4,
         0,
         0,
         {LocalTime(2024, 1, 17) + 500, LocalTime(2024, 1, 18) + 500}},
        {"an hour outside the day", jan15, PH_HOUR, 100, 0, 24, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto g = Axis(c.start, c.step, c.count);
        g->SetTimeZoom(c.kind, c.hour);
        std::vector<DWORD> want{0};
        // Turns a time back into its position: 1 February is 17 days after 15 January, so on
        // hourly data it becomes 17 * 24 = 408.
        for (int64_t t : c.times) want.push_back(static_cast<DWORD>((t - c.start) / c.step));
        EXPECT_EQ(Marks(*g), want);
        // Setting the marks does not switch the zoom mode on.
        EXPECT_EQ(g->m_dwZoomMode, PH_ZOOM_NONE);
    }
    // Position 1 is never a mark; a step of 0 gives only mark 0.
    auto g = Axis(jan15 - PH_DAY, PH_DAY, 4);
    // All four positions are midnights, yet the result jumps from 0 to 2.
    g->SetTimeZoom(0, 0);
    EXPECT_EQ(Marks(*g), (std::vector<DWORD>{0, 2, 3}));
    g->m_nStep = 0;
    g->SetTimeZoom(0, 0);
    EXPECT_EQ(Marks(*g), (std::vector<DWORD>{0}));
}

// Day, week and month marks as they were found, taking the calendar fields of every position.
std::vector<DWORD> MarksOfEveryPosition(const CPhTimeGraph& g, int kind, int hour) {
    // A slow but simple reference for SetTimeZoom. It starts at position 2 and ignores
    // milliseconds, so several positions within one second can all be marks.
    std::vector<DWORD> marks{0};
    for (DWORD p = 2; p < g.m_dwCount; ++p) {
        SYSTEMTIME f{};
        OurLocaltime(f, g.m_nStart + int64_t{p} * g.m_nStep);
        if (f.wMinute != 0 || f.wSecond != 0 || f.wHour != hour) continue;
        // wDayOfWeek is 1 for Monday and 0 for Sunday. DaysInMonth is given a month counted from
        // 0, hence the - 1.
        const bool mark =
            kind == 0   ? true
            : kind == 1 ? f.wDayOfWeek == (hour <= 12 ? 1 : 0)
                        : (hour <= 12 ? f.wDay == 1 : f.wDay == DaysInMonth(f.wYear, f.wMonth - 1));
        if (mark) marks.push_back(p);
    }
    return marks;
}

TEST(PhTimeGraph, ZoomMarksComputedFromStartAndStepMatchEveryPosition) {
    const int64_t midnight = LocalTime(2024, 2, 26);
    // The midnight is that of a Monday shortly before a leap day. The other starts lie just beside
    // a full second or minute, or shortly before a new year, where a computed position is most
    // easily off by one.
    const int64_t starts[] = {midnight,
                              midnight + 500,
                              midnight + 20 * PH_SECOND,
                              midnight - 500,
                              LocalTime(2023, 12, 31, 13),
                              LocalTime(1999, 12, 31, 23, 59, 59)};
    struct Step {
        int64_t step;
        DWORD count;
    };
    // Steps of 7 days or more can jump over whole weeks or months. A day plus or minus 1 ms drifts
    // by about half a second over 500 positions, so marks may begin or end on the way.
    const Step steps[] = {{100, 3000},           {250, 1000},       {PH_SECOND, 200},
                          {7 * PH_MINUTE, 3000}, {PH_HOUR, 2000},   {PH_DAY, 400},
                          {36 * PH_HOUR, 300},   {7 * PH_DAY, 100}, {31 * PH_DAY, 60},
                          {PH_DAY + 1, 500},     {PH_DAY - 1, 500}, {PH_HOUR - 1, 3000}};
    for (const int64_t start : starts) {
        for (const Step& st : steps) {
            // Short steps reach midnight only from just before it.
            const int64_t from = st.step < PH_SECOND ? midnight - 100 : start;
            auto g = Axis(from, st.step, st.count);
            for (int kind : {0, 1, 2}) {
                for (int hour : {0, 6, 12, 13, 23}) {
                    SCOPED_TRACE("step " + std::to_string(st.step) + " from " +
                                 std::to_string(from) + ", kind " + std::to_string(kind) + " at " +
                                 std::to_string(hour));
                    g->SetTimeZoom(kind, hour);
                    EXPECT_EQ(Marks(*g), MarksOfEveryPosition(*g, kind, hour));
                }
            }
        }
    }
}

TEST(PhTimeGraph, CanTimeZoomWhenLongerThanOnePage) {
    struct Case {
        int kind;
        DWORD count;
        int64_t step;
        int can;
    };
    // The count times the step must exceed the page: 24 hours are not longer than a day, 25 are. A
    // month counts as 30 days, and kind 5 is treated like a day here. The product of 0xFFFFFFFF
    // and a year does not fit in 64 bits and must still count as longer.
    const Case cases[] = {
        {0, 24, PH_HOUR, 0}, {0, 25, PH_HOUR, 1},         {5, 25, PH_HOUR, 1},
        {1, 7, PH_DAY, 0},   {1, 8, PH_DAY, 1},           {2, 30, PH_DAY, 0},
        {2, 31, PH_DAY, 1},  {0, 0xFFFFFFFF, PH_YEAR, 1}, {0, 10, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Axis(0, c.step, c.count)->CanTimeZoom(c.kind), c.can) << c.kind << " " << c.count;
    }
}

TEST(PhTimeGraph, CoordinateTexts) {
    auto g = Axis(LocalTime(2000, 12, 22, 22, 22, 22), 1000, 10);
    CString text;
    // Position 2 with a fraction of 0.5 is 2.5 steps of 1000 ms after the start, which gives
    // 22:22:24 and 500 ms.
    g->GetCoordStr(text, PHCURPOS{2, 0.5f});
    const CPhTime t(LocalTime(2000, 12, 22, 22, 22, 24) + 500);
    EXPECT_EQ(std::string(text), std::string(t.ToStr(3)) + " 22.12.2000, 22:22:24");
    // The day name is not worked out from the date: "Pondeli" is Monday, but 22 December 2000 was
    // a Friday.
    g->GetMaxCoordStr(text);
    EXPECT_STREQ(text, "Pondeli 22.12.2000 , 22:22:22");

    fw::RecordingDC dc;
    CFont font;
    font.CreateFont(-12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    // A font 12 high has characters 6 wide in the recording context, so the size is 5 characters
    // plus 7 pixels, 37.
    EXPECT_EQ(ph::TimeCoordSize(dc, &font), 5 * 6 + 7);
}

TEST(PhTimeGraph, ManualZoomTurnsTimesIntoPositions) {
    const int64_t start = LocalTime(2024, 3, 1);
    auto g = Axis(start, PH_HOUR, 48);
    DWORD first = 5;
    DWORD last = 6;

    ph::TimeZoomTimes seen;
    int64_t from = 0;
    int64_t to = 0;
    bool execute = true;
    // Keeps what the graph offered before overwriting it with the case's answer. The variables are
    // captured by reference, so one installed dialog serves all cases.
    ScriptedZoom zoom([&](ph::TimeZoomTimes& t) {
        seen = t;
        t.from = from;
        t.to = to;
        return execute;
    });
    struct Case {
        const char* what;
        int64_t from, to;
        bool execute;
        int result;
        DWORD first, last;
    };
    // Times are cut down to whole positions, so 2 hours and 1 ms give 2. Choosing the whole record
    // returns 0 although both positions are set. A reversed choice is passed on unsorted, 9 and 3,
    // so the caller has to order it. After a cancel the caller's 5 and 6 stay as they were.
    const Case cases[] = {
        {"a narrower span", start + 2 * PH_HOUR + 1, start + 10 * PH_HOUR, true, 1, 2, 10},
        {"the whole record", start, start + 47 * PH_HOUR, true, 0, 0, 47},
        {"not ordered", start + 9 * PH_HOUR, start + 3 * PH_HOUR, true, 1, 9, 3},
        {"outside the record: held within", start - PH_DAY, start - PH_HOUR, true, 1, 0, 0},
        {"cancelled", start + PH_HOUR, start + PH_HOUR, false, 0, 5, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        from = c.from;
        to = c.to;
        execute = c.execute;
        first = 5;
        last = 6;
        EXPECT_EQ(g->GetZoomInterval(&first, &last), c.result);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
        // The dialog is offered the graph's own range and not the 5 and 6 passed in.
        EXPECT_EQ(seen.from, start);
        EXPECT_EQ(seen.earliest, start);
        EXPECT_EQ(seen.to, start + 47 * PH_HOUR);
        EXPECT_EQ(seen.latest, start + 47 * PH_HOUR);
    }
    // Step 0 never divides.
    g->m_nStep = 0;
    EXPECT_EQ(g->GetZoomInterval(&first, &last), 0);
}

TEST(PhTimeGraph, ManualZoomFields) {
    // The order is from, to, earliest, latest; the chosen times must stay within the last two.
    ph::TimeZoomTimes held{LocalTime(2024, 3, 1, 8), LocalTime(2024, 3, 2, 20),
                           LocalTime(2024, 3, 1, 6), LocalTime(2024, 3, 3, 6)};
    const ph::TimeZoomFieldTexts shown = ph::TimeZoomShowFields(held);
    EXPECT_EQ(shown, (ph::TimeZoomFieldTexts{"1.3.2024", "08:00:00", "2.3.2024", "20:00:00"}));
    struct Case {
        const char* what;
        ph::TimeZoomFieldTexts fields;
        bool ok;
        ph::TimeZoomFieldTexts after;
        int64_t from, to;
    };
    // The start is read before the end. A bad start stops the reading, so both times stay; a bad
    // end leaves the new start in force. Only the faulty text is put back from the held time.
    // Valid times outside the bounds are moved to them, but the typed texts remain.
    const Case cases[] = {
        {"all valid",
         {"1.3.2024", "9:30", "2.3.2024", "12:00"},
         true,
         {"1.3.2024", "9:30", "2.3.2024", "12:00"},
         LocalTime(2024, 3, 1, 9, 30),
         LocalTime(2024, 3, 2, 12)},
        {"held within the bounds",
         {"29.2.2024", "10:00", "5.3.2024", "0:00"},
         true,
         {"29.2.2024", "10:00", "5.3.2024", "0:00"},
         LocalTime(2024, 3, 1, 6),
         LocalTime(2024, 3, 3, 6)},
        {"hour 25 in the end time",
         {"1.3.2024", "9:30", "2.3.2024", "25:00"},
         false,
         {"1.3.2024", "9:30", "2.3.2024", "20:00:00"},
         LocalTime(2024, 3, 1, 9, 30),
         held.to},
        {"a bad start date",
         {"31.2.2024", "9:30", "2.3.2024", "12:00"},
         false,
         {"1.3.2024", "9:30", "2.3.2024", "12:00"},
         held.from,
         held.to},
        {"a bad end date",
         {"1.3.2024", "9:30", "x", "12:00"},
         false,
         {"1.3.2024", "9:30", "2.3.2024", "12:00"},
         LocalTime(2024, 3, 1, 9, 30),
         held.to},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reading changes both texts and times in place, so each case works on fresh copies.
        ph::TimeZoomFieldTexts fields = c.fields;
        ph::TimeZoomTimes times = held;
        EXPECT_EQ(ph::TimeZoomReadFields(fields, times), c.ok);
        EXPECT_EQ(fields, c.after);
        EXPECT_EQ(times.from, c.from);
        EXPECT_EQ(times.to, c.to);
    }
}

TEST(PhTimeGraph, AxisAndGridCallsMeetAtTheLabels) {
    auto g = Axis(LocalTime(2024, 1, 15, 3), PH_HOUR, 49);
    CFont turned;
    // The angle is in tenths of a degree: 900 turns the text by 90 degrees, so that it runs
    // upwards.
    turned.CreateFont(-12, 0, 900, 900, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    const PhTimeAxisGdi gdi{nullptr, &turned, RGB(1, 2, 3)};
    ph::SetTimeAxisGdiSource([&](CDC&) { return gdi; });
    fw::RecordingDC dc;
    const RECT strip{40, 300, 640, 360};
    const RECT plot{40, 20, 640, 300};
    g->PaintCoord(&dc, &strip);
    const std::vector<std::string> axis = dc.Calls();
    dc.ClearCalls();
    g->PaintCoordRaster(&dc, &plot);
    const std::vector<std::string> grid = dc.Calls();
    // The source refers to objects of this test and must not outlive them. The painting calls
    // further down already run without it.
    ph::SetTimeAxisGdiSource({});

    // "C" is 6 x 12 in the recording context: 600 / 12 / 2 = 25 slots, q = 6912000 ms, so
    // 6-hour labels.
    const ph::TimeAxisInput in{g->m_nStart, g->m_nStep, 0, 48, 40, 640, 12};
    ASSERT_EQ(ph::TimeAxisInterval(in), PH_6HOURS);
    const auto labels = ph::TimeAxisLabels(in);
    // The axis lies 5 pixels below the strip's top. LineTo leaves out its end point, so 641 is
    // needed to reach column 640.
    std::vector<std::string> wantAxis{"MoveTo(40,305)", "LineTo(641,305)"};
    std::vector<std::string> wantGrid{"MoveTo(40,20)", "LineTo(639,20)", "LineTo(639,299)",
                                      "LineTo(40,299)", "LineTo(40,20)"};
    for (const auto& l : labels) {
        if (!l.drawn) continue;
        const std::string x = std::to_string(l.x);
        const std::string text(CPhTime(l.time).ToMinStr());
        const int w = 6 * static_cast<int>(text.size());
        wantAxis.push_back("MoveTo(" + x + ",305)");
        wantAxis.push_back("LineTo(" + x + ",309)");
        // Turned text starts at its lower end, so y is the axis plus the text width plus a gap of
        // 6. Half the character height, 6, is taken from x to centre it on the tick.
        wantAxis.push_back("TextOut(" + std::to_string(l.x - 6) + "," +
                           std::to_string(305 + w + 6) + ",\"" + text + "\")");
        // The last label is at x = 640, one column beyond the plot's last column, so its grid line
        // is pulled back to 639.
        const std::string gx = std::to_string(std::min(l.x, 639));
        wantGrid.push_back("MoveTo(" + gx + ",20)");
        wantGrid.push_back("LineTo(" + gx + ",300)");
    }
    auto drawing = [](const std::vector<std::string>& calls) {
        std::vector<std::string> out;
        for (const auto& c : calls) {
            if (c.rfind("MoveTo", 0) == 0 || c.rfind("LineTo", 0) == 0 ||
                c.rfind("TextOut", 0) == 0)
                out.push_back(c);
        }
        return out;
    };
    EXPECT_EQ(drawing(axis), wantAxis);
    EXPECT_EQ(drawing(grid), wantGrid);
    // A COLORREF holds red in its lowest byte, so RGB(1, 2, 3) appears as 0x030201.
    EXPECT_NE(std::find(grid.begin(), grid.end(), "SelectObject(pen 0,1,0x030201)"), grid.end());
    // Step 0: the frame only, no labels.
    g->m_nStep = 0;
    dc.ClearCalls();
    g->PaintCoord(&dc, &strip);
    EXPECT_EQ(drawing(dc.Calls()), (std::vector<std::string>{"MoveTo(40,305)", "LineTo(641,305)"}));
}

TEST(PhTimeGraph, TimeAxisPaintedToAnImage) {
    struct Case {
        const char* what;
        int64_t step;
        DWORD count;
    };
    // The extra position makes the span exact: 1441 minute positions cover 1440 minutes, from
    // midnight to midnight.
    const Case cases[] = {
        {"a day", PH_MINUTE, 24 * 60 + 1},
        {"a week", 15 * PH_MINUTE, 7 * 96 + 1},
        {"a month", PH_HOUR, 31 * 24 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto g = Axis(LocalTime(2024, 1, 1), c.step, c.count);
        QImage image(700, 120, QImage::Format_RGB32);
        image.fill(Qt::white);
        const RECT strip{40, 10, 640, 110};
        int charHeight = 0;
        {
            // The context lives in its own block so that painting has ended before the pixels are
            // read.
            fw::PainterDC dc(&image);
            const PhTimeAxisGdi gdi = ph::GetTimeAxisGdi(dc);
            CFont* old = dc.SelectObject(gdi.font1);
            // The real font's height decides the number of slots. It has to be measured here, or
            // the labels computed below could differ from those painted.
            charHeight = dc.GetTextExtent("C", 1).cy;
            if (old) dc.SelectObject(old);
            g->PaintCoord(&dc, &strip);
        }
        const ph::TimeAxisInput in{g->m_nStart, g->m_nStep, 0, c.count - 1, 40, 640, charHeight};
        // More than 3 labels means that at least two boundaries lie between the ends.
        ASSERT_GT(ph::TimeAxisLabels(in).size(), 3u);
        auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
        // The axis line across the strip, a tick below it at every drawn label, and some text.
        for (int x = 40; x <= 640; x += 50) EXPECT_TRUE(dark(x, 15)) << x;
        int texts = 0;
        for (const auto& l : ph::TimeAxisLabels(in)) {
            if (!l.drawn) continue;
            // Row 15 is the axis line itself, so a tick can first be told from it in row 16.
            EXPECT_TRUE(dark(l.x, 16)) << l.x;
        }
        for (int y = 20; y < 110; ++y) {
            for (int x = 0; x < 700; ++x) texts += dark(x, y) ? 1 : 0;
        }
        // The rows from 20 down lie below the ticks, so dark pixels there come from text. Fonts
        // differ between systems, so the limit asks only that some text is there.
        EXPECT_GT(texts, 100);
    }
}
