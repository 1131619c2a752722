// Loading presentations of every kind from damaged or crafted archives: the lists own their
// elements, so anything the read did not make itself is refused, and a position count that the
// values do not back is refused too. Each case must end in a clean CArchiveException with no leak
// and no double delete (the sanitizers watch).
#include "kernel/model/PhEventSignal.h"
#include "kernel/model/PhPresentation.h"
#include "kernel/model/PhTimeGraph.h"
#include "kernel/model/PhTlgSignal.h"
#include "kernel/model/PhValueGraph.h"

#include "framework/core/File.h"
#include "kernel/base/PhTimeFunc.h"
#include "kernel/testsupport/FinishWithin.h"
#include "kernel/testsupport/PhArchiveInput.h"
#include "kernel/testsupport/PhPresentationTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace phtest;

namespace {

class PhPresentationLoad : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterPresentationClasses();
        fw::RegisterClasses({RUNTIME_CLASS(CPhValueGraph), RUNTIME_CLASS(CPhTlgSignal),
                             RUNTIME_CLASS(CPhEventSignal)});
    }
};

const CRuntimeClass* const kKinds[] = {RUNTIME_CLASS(CPhPresentation), RUNTIME_CLASS(CPhTimeGraph),
                                       RUNTIME_CLASS(CPhValueGraph), RUNTIME_CLASS(CPhTlgSignal),
                                       RUNTIME_CLASS(CPhEventSignal)};

Bytes Fixture(const char* name) {
    return fw::ReadWholeFile((std::string(KEX_TEST_DATA_DIR) + "/" + name).c_str());
}

// The presentation record of `count` positions, nothing shown, not zoomed; the lists follow.
Bytes Head(DWORD count = 0) {
    ByteBuilder b;
    b.U32(0).Text("Pos", 16).Text("X", 16).Text("", 16);
    b.U32(count).U32(0).U32(count ? count - 1 : 0);
    for (int i = 0; i < 6; ++i) b.U32(0); // shown panel count and indexes, zoom mode
    return b.bytes;
}

Bytes ValueRecord() {
    CPhValue value;
    value.AllocMem(3, 0, 0, 0, 0);
    return StoreSerialized(value);
}

// Enough zeros for any kind's own fields after the lists (start and step 0 are a valid axis).
const Bytes kTail(32, 0);

// One crafted value list (and what follows it) of a presentation of `kind`. `o` is the number
// of map entries before the value list's class: 2 (the class and the presentation) when read
// by reference, 0 when the kind's Serialize reads it.
struct Crafted {
    const char* what;
    bool byObjectOnly;
    std::function<void(ByteBuilder&, const char* kind, uint16_t o)> lists;
};

std::vector<Crafted> CraftedCases() {
    return {
        {"an element that is the presentation under load", true,
         [](ByteBuilder& b, const char*, uint16_t) {
             b.NewClass("CObArray").U16(1).U16(2).U16(0).U16(0);
         }},
        {"an element that is the list itself", false,
         [](ByteBuilder& b, const char*, uint16_t o) {
             b.NewClass("CObArray").U16(1).U16(o + 2).U16(0).U16(0);
         }},
        {"an inner presentation whose list holds the enclosing list", false,
         [](ByteBuilder& b, const char* kind, uint16_t o) {
             // The list (o + 2) holds a presentation (o + 4) whose value list holds the list.
             b.NewClass("CObArray").U16(1).NewClass(kind).Raw(Head());
             b.U16(0x8000 | (o + 1)).U16(1).U16(o + 2).U16(0).U16(0).Raw(kTail);
             b.U16(0).U16(0);
         }},
        {"an inner presentation whose list holds the enclosing presentation", true,
         [](ByteBuilder& b, const char* kind, uint16_t o) {
             b.NewClass("CObArray").U16(1).NewClass(kind).Raw(Head());
             b.U16(0x8000 | (o + 1)).U16(1).U16(2).U16(0).U16(0).Raw(kTail);
             b.U16(0).U16(0);
         }},
        {"a nested list with elements", false,
         [](ByteBuilder& b, const char*, uint16_t o) {
             b.NewClass("CObArray").U16(1).U16(0x8000 | (o + 1)).U16(2);
             b.NewClass("CPhValue").Raw(ValueRecord()).U16(0x8000 | (o + 4)).Raw(ValueRecord());
             b.U16(0).U16(0);
         }},
        {"an element of an earlier, finished list", false,
         [](ByteBuilder& b, const char*, uint16_t o) {
             // The value (o + 4) again as the scale list's element.
             b.NewClass("CObArray").U16(1).NewClass("CPhValue").Raw(ValueRecord());
             b.U16(0x8000 | (o + 1)).U16(1).U16(o + 4).U16(0);
         }},
        {"one value twice", false,
         [](ByteBuilder& b, const char*, uint16_t o) {
             b.NewClass("CObArray").U16(2).NewClass("CPhValue").Raw(ValueRecord());
             b.U16(o + 4).U16(0).U16(0);
         }},
        {"the value list again as the scale list", false,
         [](ByteBuilder& b, const char*, uint16_t o) {
             b.NewClass("CObArray").U16(0).U16(o + 2).U16(0);
         }},
    };
}

} // namespace

TEST_F(PhPresentationLoad, ListElementsTheReadDidNotMakeAreRefused) {
    for (const CRuntimeClass* kind : kKinds) {
        for (const Crafted& c : CraftedCases()) {
            for (const bool byObject : {true, false}) {
                if (c.byObjectOnly && !byObject) continue;
                SCOPED_TRACE(std::string(kind->m_lpszClassName) + ", " + c.what +
                             (byObject ? ", by reference" : ", by Serialize"));
                ByteBuilder b;
                b.U8(byObject ? kReadByObject : 0);
                if (byObject) b.NewClass(kind->m_lpszClassName);
                b.Raw(Head());
                c.lists(b, kind->m_lpszClassName, byObject ? 2 : 0);
                b.Raw(kTail);
                EXPECT_THROW(ReadArchiveInput(kind, b.bytes), CArchiveException);
            }
        }
    }
}

TEST_F(PhPresentationLoad, AValueListHoldingThePresentationIsRefused) {
    const Bytes input = Fixture("presentation_whose_value_list_holds_the_presentation.bin");
    EXPECT_THROW(ReadArchiveInput(RUNTIME_CLASS(CPhPresentation), input), CArchiveException);
    // The same list in every kind.
    for (const CRuntimeClass* kind : kKinds) {
        ByteBuilder b;
        b.U8(kReadByObject).NewClass(kind->m_lpszClassName).Raw(Head());
        b.NewClass("CObArray").U16(1).U16(2).U16(0).U16(0).Raw(kTail);
        EXPECT_THROW(ReadArchiveInput(kind, b.bytes), CArchiveException) << kind->m_lpszClassName;
    }
}

TEST_F(PhPresentationLoad, PositionCountsMustBeBackedBySamples) {
    // A value of 3 samples from position 2 ends at 5: one position more is the most allowed.
    struct Case {
        DWORD count;
        bool loads;
    };
    const Case cases[] = {{4, true}, {5, true}, {6, true}, {7, false}, {0xFFFFFFFF, false}};
    for (const CRuntimeClass* kind : kKinds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind->m_lpszClassName) + " of " + std::to_string(c.count));
            std::unique_ptr<CObject> made(kind->CreateObject());
            auto* pr = static_cast<CPhPresentation*>(made.get());
            pr->AllocEmpty();
            CPhValue* value = MakeValue({1, 2, 3});
            value->m_dwFirstPos = 2;
            pr->AddValue(value);
            pr->AddValue(MakeValue({})); // no samples: not looked at
            pr->m_dwCount = c.count;
            pr->m_dwLast = 1;
            for (const uint8_t how : {uint8_t{0}, kReadByObject}) {
                const Bytes input = MakeArchiveInput(*pr, how);
                if (c.loads) {
                    auto back = ReadArchiveInput(kind, input);
                    ASSERT_TRUE(back);
                    EXPECT_EQ(static_cast<CPhPresentation*>(back.get())->m_dwCount, c.count);
                } else {
                    EXPECT_THROW(ReadArchiveInput(kind, input), CArchiveException);
                }
            }
        }
    }
}

TEST_F(PhPresentationLoad, WithoutSamplesTheStoredCountStays) {
    // A telegram signal of a record without telegrams: no values, samples-per-telegram positions.
    for (const CRuntimeClass* kind : kKinds) {
        std::unique_ptr<CObject> made(kind->CreateObject());
        auto* pr = static_cast<CPhPresentation*>(made.get());
        pr->AllocEmpty();
        pr->AddValue(MakeValue({}));
        pr->m_dwCount = 1200;
        auto back = ReadArchiveInput(kind, MakeArchiveInput(*pr, kReadByObject));
        ASSERT_TRUE(back) << kind->m_lpszClassName;
        EXPECT_EQ(static_cast<CPhPresentation*>(back.get())->m_dwCount, 1200u);
    }
}

TEST_F(PhPresentationLoad, TimeAxisMustLieWithinTheCalendar) {
    SYSTEMTIME y10000{10000, 1, 0, 1, 0, 0, 0, 0};
    const int64_t end = OurMktime(y10000);
    struct Case {
        const char* what;
        int64_t start;
        int64_t step;
        DWORD count;
        bool loads;
    };
    const Case cases[] = {
        {"from year 0", 0, PH_MINUTE, 10, true},
        {"the last millisecond of 9999", end - 1, PH_MINUTE, 1, true},
        {"ending just before year 10000", end - 10 * PH_MINUTE, PH_MINUTE, 10, true},
        {"ending in year 10000", end - 10 * PH_MINUTE, PH_MINUTE, 11, false},
        {"starting before year 0", -1, PH_MINUTE, 1, false},
        {"stepping back before year 0", 5 * PH_MINUTE, -PH_MINUTE, 7, false},
        {"4294967295 minutes", 0, PH_MINUTE, 0xFFFFFFFF, true},
        {"4294967295 hours", 0, PH_HOUR, 0xFFFFFFFF, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPhTimeGraph g;
        g.m_nStart = c.start;
        g.m_nStep = c.step;
        g.m_dwCount = c.count;
        const Bytes input = MakeArchiveInput(g, kReadByObject);
        if (c.loads) {
            EXPECT_NO_THROW(ReadArchiveInput(RUNTIME_CLASS(CPhTimeGraph), input));
        } else {
            EXPECT_THROW(ReadArchiveInput(RUNTIME_CLASS(CPhTimeGraph), input), CArchiveException);
        }
    }
}

TEST_F(PhPresentationLoad, PagingTheLongestAxisWithoutValuesFinishes) {
    // 4294967295 one-minute positions from year 53, no values: it loads, and each kind of page
    // is found day by day rather than position by position.
    auto loaded =
        ReadArchiveInput(RUNTIME_CLASS(CPhTimeGraph),
                         Fixture("time_graph_of_4294967295_positions_without_values.bin"));
    ASSERT_TRUE(loaded);
    auto* graph = static_cast<CPhTimeGraph*>(loaded.get());
    ASSERT_EQ(graph->m_dwCount, 0xFFFFFFFFu);
    ASSERT_EQ(graph->m_nStep, PH_MINUTE);
    ASSERT_EQ(graph->m_nStart % PH_MINUTE, 20 * PH_SECOND);
    const auto days = static_cast<int64_t>((int64_t{0xFFFFFFFF} * PH_MINUTE) / PH_DAY);
    struct Case {
        int kind;
        int64_t atLeast, atMost; // marks of the same axis on whole minutes
    };
    const Case cases[] = {{ph::kZoomDay, days - 2, days + 2},
                          {ph::kZoomWeek, days / 7 - 2, days / 7 + 2},
                          {ph::kZoomMonth, days * 12 / 366, days * 12 / 365 + 2}};
    for (const int64_t shift : {int64_t{0}, -20 * PH_SECOND}) {
        graph->m_nStart += shift;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.kind) + (shift ? " on whole minutes" : ""));
            FinishWithin(
                std::chrono::seconds(60), [&] { graph->SetTimeZoom(c.kind, 0); }, "paging");
            const std::span<const DWORD> marks = graph->GetZoomMarks();
            if (!shift) {
                // Every position lies 20 s past a minute: no page begins at midnight.
                EXPECT_EQ(marks.size(), 1u);
                continue;
            }
            EXPECT_GE(static_cast<int64_t>(marks.size()), c.atLeast);
            EXPECT_LE(static_cast<int64_t>(marks.size()), c.atMost);
            ASSERT_GE(marks.size(), 2u);
            for (const DWORD m : {marks[1], marks[marks.size() - 1]})
                EXPECT_EQ(graph->GetPosTime(m) % PH_DAY, 0) << m;
        }
    }
}

TEST_F(PhPresentationLoad, PagingStopsAtTheCalendarsEnd) {
    // An axis built beyond year 9999 (a converted old graph without values may give one): the
    // pages are those within the calendar, found in time bounded by its days.
    for (const int64_t step : {2 * PH_DAY, 27 * PH_HOUR, 100000 * PH_SECOND}) {
        CPhTimeGraph graph;
        graph.m_nStart = 0;
        graph.m_nStep = step;
        graph.m_dwCount = 0xFFFFFFFF;
        for (const int kind : {ph::kZoomDay, ph::kZoomWeek, ph::kZoomMonth}) {
            FinishWithin(
                std::chrono::seconds(60), [&] { graph.SetTimeZoom(kind, 0); }, "paging");
            const std::span<const DWORD> marks = graph.GetZoomMarks();
            ASSERT_GE(marks.size(), 2u) << step << " " << kind;
            SYSTEMTIME last{};
            OurLocaltime(last, graph.GetPosTime(marks.back()));
            EXPECT_LE(last.wYear, 9999) << step << " " << kind;
            EXPECT_GT(last.wYear, 9990) << step << " " << kind;
        }
    }
}
