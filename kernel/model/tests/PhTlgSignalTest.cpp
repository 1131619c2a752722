/*
 * Tests of the signal that shows telegrams as curves: each of its values carries in a 4-byte
 * header the index of an event in a list that the signal is given. Selecting a value follows that
 * index to the event, marks it, and names the panel after it. The list normally belongs to the
 * test, as it would to a document, and the signal must not free it; a signal made by Create has
 * its own copy instead. The time axis, the grid and the names over the curve are checked as
 * recorded calls, and then as pixels on an image. Sample periods are in milliseconds.
 */
#include "kernel/model/PhTlgSignal.h"

#include "framework/core/Archive.h"
#include "framework/core/File.h"
#include "framework/core/ObArray.h"
#include "framework/core/RecordingDC.h"
#include "framework/gui/PainterDC.h"
#include "kernel/base/PhTime.h"
#include "kernel/base/PhTimeFunc.h"
#include "kernel/look/PhFonts.h"
#include "kernel/model/PhSignalPaint.h"
#include "kernel/model/tests/PhSignalTestSupport.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace phtest;
using namespace sigtest;

namespace {

// 15 March 2024 10:30:05, a Friday
int64_t MarchTime() {
    return OurMktime(SYSTEMTIME{2024, 3, 0, 15, 10, 30, 5, 0});
}

// Returns a plain pointer because the event goes into an EventList, which deletes it.
CPhTlgEvent* Telegram(int type, int64_t time) {
    auto* e = new CPhTlgEvent;
    e->m_nType = type;
    e->m_time = time;
    return e;
}

// The record document's event list: owned by the test, as the document owns its own.
struct EventList {
    EventList() = default;
    // A copy would hold the same event pointers, and both destructors would delete them.
    EventList(const EventList&) = delete;
    EventList& operator=(const EventList&) = delete;
    ~EventList() { fw::DeleteElements(list); }
    CObArray list;
};

// A telegram signal of one value per telegram index, 100 samples each, with scale 0 and panel 0
// (value 0) unless left out.
std::unique_ptr<CPhTlgSignal> Signal(const std::vector<int32_t>& indexes, bool panel = true,
                                     bool scale = true) {
    // The order matters: the values and their headers exist only after CreateMem, so the telegram
    // indexes are written after it. An empty index list is allowed and gives a signal without
    // values.
    auto s = std::make_unique<CPhTlgSignal>();
    s->AllocEmpty();
    EXPECT_EQ(s->CreateMem(static_cast<int>(indexes.size()), 100, 0), 1);
    for (size_t i = 0; i < indexes.size(); ++i) {
        CPhTlgSignal::SetTlgIndex(s->GetValue(static_cast<int>(i)), indexes[i]);
    }
    if (scale) s->AddScale(MakeScale("U", 0));
    if (panel) s->AddPanel(MakePanel(0, {0}));
    s->m_nSamplePeriod = 10;
    return s;
}

// Returns the numbers of the shown values in ascending order, so a test can compare both which are
// shown and that no others are.
std::vector<int> ShownValues(const CPhPresentation& p) {
    std::vector<int> shown;
    for (int i = 0; i < p.GetValueCount(); ++i) {
        if (p.GetValue(i)->m_dwFlags & PH_VAL_SHOWN) shown.push_back(i);
    }
    return shown;
}

std::vector<bool> Selected(const CObArray& list) {
    std::vector<bool> out;
    for (const CObject* item : list) {
        // The cast is unchecked, so the list may hold nothing but events. Both telegram and
        // power-off style events in these tests derive from CPhEvent.
        out.push_back((static_cast<const CPhEvent*>(item)->m_dwFlags & PH_EVENT_SELECTED) != 0);
    }
    return out;
}

} // namespace

TEST(PhTlgSignal, ConstructionAndGoldenBytes) {
    RegisterSignalClasses();
    CPhTlgSignal s;
    EXPECT_EQ(s.m_dwDispFlags, 6u);
    // The literal is split after \xC8 because a hex escape takes as many hex digits as follow, and
    // the "a" would be read as one of them.
    EXPECT_STREQ(s.m_szCoordName, "\xC8"
                                  "as");
    EXPECT_STREQ(s.m_szCoordSymbol, "t");
    EXPECT_EQ(s.m_nSamplePeriod, 1);
    EXPECT_EQ(s.GetTlgList(), nullptr);

    // Only the low half of the sample period is stored.
    s.m_nSamplePeriod = 0x100000014;
    ByteBuilder b;
    b.NewClass("CPhTlgSignal");
    EmptyPresentationRecord(b,
                            "\xC8"
                            "as",
                            "t");
    b.U32(0x14);
    const Bytes stored = StoreObject(&s);
    EXPECT_EQ(stored, b.bytes);
    std::unique_ptr<CObject> ob = LoadObject(stored, RUNTIME_CLASS(CPhTlgSignal));
    ASSERT_TRUE(ob);
    EXPECT_EQ(static_cast<CPhTlgSignal*>(ob.get())->m_nSamplePeriod, 0x14);

    // Loading fills only the low half.
    CPhTlgSignal into;
    // The upper half differs from the one in the stored signal. The result 0x200000014 therefore
    // joins the upper half already in the object with the lower half from the archive.
    into.m_nSamplePeriod = 0x200000001;
    LoadSerialized(into, StoreSerialized(s));
    EXPECT_EQ(into.m_nSamplePeriod, 0x200000014);
}

TEST(PhTlgSignal, ReadingIsRestrictedToItsClass) {
    RegisterSignalClasses();
    CPhEventSignal other;
    CMemFile file(StoreObject(&other));
    CArchive ar(&file, CArchive::load);
    CPhTlgSignal* signal = nullptr;
    try {
        // The typed operator has to refuse the object by its class. Should it return instead, the
        // object is deleted here so that the failing test does not leak it.
        ar >> signal;
        ADD_FAILURE() << "an event signal was read as a telegram signal";
        delete signal;
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badClass);
    }
    CPhTlgSignal s;
    Bytes bytes = StoreObject(&s);
    // The record ends with the 4-byte sample period, so cutting 2 bytes leaves that last field
    // half present.
    bytes.resize(bytes.size() - 2);
    EXPECT_THROW(LoadObject(bytes, RUNTIME_CLASS(CPhTlgSignal)), CArchiveException);
}

// The telegram index takes the 4 header bytes at the start of the value's block, and -1 means no
// telegram. A missing header or a null value also reads as -1, so callers need no check of their
// own.
TEST(PhTlgSignal, CreateMemGivesEachValueATelegramHeader) {
    auto s = Signal({3, -1});
    EXPECT_EQ(s->m_dwCount, 100u);
    EXPECT_EQ(s->m_dwLast, 99u);
    for (int i = 0; i < 2; ++i) {
        const CPhValue* v = s->GetValue(i);
        EXPECT_EQ(v->GetHeaderSize(), 4u);
        EXPECT_EQ(v->m_dwReserve1, 128u);
        EXPECT_EQ(v->m_dwReserve2, 16u);
    }
    EXPECT_EQ(CPhTlgSignal::GetTlgIndex(s->GetValue(0)), 3);
    EXPECT_EQ(CPhTlgSignal::GetTlgIndex(s->GetValue(1)), -1);
    // bytes 0-3 of the block, little-endian
    CPhTlgSignal::SetTlgIndex(s->GetValue(0), 0x01020304);
    EXPECT_EQ(s->GetValue(0)->m_pBlock[0], 0x04);
    EXPECT_EQ(s->GetValue(0)->m_pBlock[3], 0x01);
    // a value without a header has no telegram
    CPhValue bare;
    bare.AllocMem(3, 0, 0, 0, 0);
    EXPECT_EQ(CPhTlgSignal::GetTlgIndex(&bare), -1);
    EXPECT_EQ(CPhTlgSignal::GetTlgIndex(nullptr), -1);
}

// The index in a value's header, not the value's number, picks the event: value 0 holds index 1
// and so selects the second event. The panel name, in contrast, begins with the value's number
// plus 1.
TEST(PhTlgSignal, SelectTlgShowsOneTelegramAndNamesIt) {
    EventList events;
    events.list.Add(Telegram(1, MarchTime()));
    events.list.Add(Telegram(4, MarchTime() + PH_DAY));
    auto* pwoff = new CPhPwoffEvent;
    events.list.Add(pwoff);
    // values: Ric-b, none, beyond the list, I-M
    auto s = Signal({1, -1, 7, 0});
    s->SetTlgList(&events.list);
    // Cleared so that the shown flag checked in the loop can come only from SelectTlg.
    s->GetScale(0)->m_dwFlags = 0;

    struct Case {
        int n;
        std::string name;
        std::vector<bool> selected; // after the step
    } const cases[] = {
        {0, "1 : Ric-b , Saturday 16.3.2024, 10:30:05", {false, true, false}},
        {1, "2", {false, true, false}}, // no telegram: the selection stays
        {2, "3", {false, true, false}}, // an index beyond the list is no telegram
        {3, "4 : I-M , Friday 15.3.2024, 10:30:05", {true, false, false}},
    };
    // The steps run on one signal, and their order counts: the second and third steps expect the
    // selection left by the first, and the fourth has to move it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        s->SelectTlg(c.n);
        EXPECT_EQ(ShownValues(*s), std::vector<int>{c.n});
        EXPECT_EQ(s->GetPanel(0)->m_nValIdx[0], c.n);
        EXPECT_TRUE(s->GetScale(0)->m_dwFlags & PH_SCALE_SHOWN);
        // the panel's name field holds 31 characters
        EXPECT_EQ(std::string(s->GetPanel(0)->m_szName), c.name.substr(0, 31));
        EXPECT_EQ(Selected(events.list), c.selected);
    }
}

// SelectTlg needs both value n and panel 0 before it touches the flags of the other values, the
// scale or the panel name. A missing scale 0 is different: the value is still shown and the panel
// still named.
TEST(PhTlgSignal, SelectTlgWithoutTheValueOrPanelChangesNothing) {
    {
        // No values at all, but with a panel and a scale, so the missing value alone has to stop
        // SelectTlg and the stepping methods.
        auto s = Signal({}, true, true);
        std::strcpy(s->GetPanel(0)->m_szName, "kept");
        s->GetScale(0)->m_dwFlags = 0;
        s->SelectTlg(0);
        EXPECT_STREQ(s->GetPanel(0)->m_szName, "kept");
        EXPECT_EQ(s->GetScale(0)->m_dwFlags, 0u);
        s->SelectNextTlg(0);
        s->SelectNextTlg(1);
        EXPECT_EQ(s->CanNextTlg(0), 0);
    }
    {
        auto s = Signal({-1, -1}, false, true);
        // Both values start as shown, so a SelectTlg that hid the others before finding the panel
        // missing would be noticed.
        s->GetValue(0)->m_dwFlags = PH_VAL_SHOWN;
        s->GetValue(1)->m_dwFlags = PH_VAL_SHOWN;
        s->GetScale(0)->m_dwFlags = 0;
        s->SelectTlg(1);
        EXPECT_EQ(ShownValues(*s), (std::vector<int>{0, 1}));
        EXPECT_EQ(s->GetScale(0)->m_dwFlags, 0u);
        s->SelectTlg(-1);
        s->SelectTlg(2);
    }
    {
        // value n outside the list
        auto s = Signal({-1});
        s->SelectTlg(1);
        EXPECT_EQ(ShownValues(*s), std::vector<int>{});
        EXPECT_STREQ(s->GetPanel(0)->m_szName, "");
    }
    {
        // without scale 0 that step is skipped
        auto s = Signal({-1, -1}, true, false);
        s->SelectTlg(1);
        EXPECT_EQ(ShownValues(*s), std::vector<int>{1});
        EXPECT_STREQ(s->GetPanel(0)->m_szName, "2");
    }
}

// CanNextTlg is asked before the step, and SelectNextTlg is then called whatever it answered. At
// either end the shown value stays. With none shown the answer is 0, yet a step forward still goes
// to value 1, as if value 0 had been shown. From {1, 3} it goes to 2 and hides 3.
TEST(PhTlgSignal, SteppingThroughTelegrams) {
    struct Case {
        std::vector<int> shown; // before
        int back;
        int canBefore;
        int shownAfter;
    } const cases[] = {
        {{0}, 1, 0, 0}, // the first stays
        {{3}, 0, 0, 3}, // the last stays
        {{1}, 0, 1, 2}, {{2}, 1, 1, 1},
        {{1}, 1, 1, 0}, {{}, 0, 0, 1},     // none shown counts as the first
        {{}, 1, 0, 0},  {{1, 3}, 0, 1, 2}, // the first shown one counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shown.size() << " back " << c.back);
        auto s = Signal({-1, -1, -1, -1});
        for (int i : c.shown) s->GetValue(i)->m_dwFlags |= PH_VAL_SHOWN;
        EXPECT_EQ(s->CanNextTlg(c.back), c.canBefore);
        s->SelectNextTlg(c.back);
        EXPECT_EQ(ShownValues(*s), std::vector<int>{c.shownAfter});
    }
    auto s = Signal({-1, -1, -1});
    // The middle one of three values can be left in both directions.
    s->SelectTlg(1);
    EXPECT_EQ(s->CanNextTlg(0), 1);
    EXPECT_EQ(s->CanNextTlg(1), 1);
}

// The copied list must be a new list holding new events of the same classes, so selecting in the
// copy cannot change the source's events. The inner block ends the copy's life before the source's
// list is checked again.
TEST(PhTlgSignal, CreateCopiesTheWholeSignalAndItsEvents) {
    RegisterSignalClasses();
    EventList events;
    events.list.Add(Telegram(5, MarchTime()));
    auto* pwoff = new CPhPwoffEvent;
    pwoff->m_time = MarchTime();
    pwoff->m_end = MarchTime() + 5000;
    events.list.Add(pwoff);
    auto source = Signal({0, 1});
    source->SetTlgList(&events.list);
    source->m_nSamplePeriod = 20;
    // A range narrower than the 100 samples shows that Create keeps the whole count and the range
    // as well.
    source->m_dwFirst = 10;
    source->m_dwLast = 20;

    {
        CPhTlgSignal copy;
        copy.Create(source.get(), 0); // the flag is ignored: always whole
        EXPECT_EQ(copy.m_dwCount, 100u);
        EXPECT_EQ(copy.m_dwFirst, 10u);
        EXPECT_EQ(copy.m_dwLast, 20u);
        EXPECT_EQ(copy.m_nSamplePeriod, 20);
        ASSERT_NE(copy.GetTlgList(), nullptr);
        ASSERT_NE(copy.GetTlgList(), &events.list);
        ASSERT_EQ(copy.GetTlgList()->GetSize(), 2);
        for (int i = 0; i < 2; ++i) {
            const CObject* made = copy.GetTlgList()->GetAt(i);
            EXPECT_NE(made, events.list.GetAt(i));
            EXPECT_EQ(made->GetRuntimeClass(), events.list.GetAt(i)->GetRuntimeClass());
        }
        EXPECT_EQ(static_cast<CPhTlgEvent*>(copy.GetTlgList()->GetAt(0))->m_nType, 5);
        EXPECT_EQ(static_cast<CPhPwoffEvent*>(copy.GetTlgList()->GetAt(1))->m_end,
                  MarchTime() + 5000);
        // the copy's events are its own
        copy.SelectTlg(0);
        EXPECT_EQ(Selected(*copy.GetTlgList()), (std::vector<bool>{true, false}));
        EXPECT_EQ(Selected(events.list), (std::vector<bool>{false, false}));
        // a list set later replaces (and frees) the copy's own
        CObArray other;
        copy.SetTlgList(&other);
        EXPECT_EQ(copy.GetTlgList(), &other);
        // The local list is destroyed before the copy, being declared later, so the copy gives up
        // its pointer first.
        copy.SetTlgList(nullptr);
    }
    // The source's list is the document's: still whole after the copy went.
    EXPECT_EQ(events.list.GetSize(), 2);
    EXPECT_EQ(static_cast<CPhTlgEvent*>(events.list.GetAt(0))->m_nType, 5);

    // Without a list the copy has none; from another presentation the period stays.
    source->SetTlgList(nullptr);
    CPhTlgSignal bare;
    bare.Create(source.get(), 1);
    EXPECT_EQ(bare.GetTlgList(), nullptr);
    CPhPresentation plain;
    CPhTlgSignal fromPlain;
    fromPlain.Create(&plain, 1);
    EXPECT_EQ(fromPlain.m_nSamplePeriod, 1);
}

// The signal goes before the list does, so the event read afterwards would already be gone if the
// signal had deleted it. EventList then frees it once.
TEST(PhTlgSignal, DeletingTheSignalLeavesTheDocumentsList) {
    EventList events;
    events.list.Add(Telegram(1, MarchTime()));
    auto s = Signal({0});
    s->SetTlgList(&events.list);
    s->SelectTlg(0);
    s.reset();
    ASSERT_EQ(events.list.GetSize(), 1);
    EXPECT_EQ(static_cast<CPhTlgEvent*>(events.list.GetAt(0))->m_nType, 1);
}

// The seconds are (position + fraction) * period / 1000: position 10 with 0.5 at 100 ms is 10.5 *
// 100 = 1050 ms, shown as "1.05 s". A period of 0 gives 0.00 for any position.
TEST(PhTlgSignal, CoordinateTexts) {
    CPhTlgSignal s;
    s.m_nSamplePeriod = 10;
    CString text;
    s.GetCoordStr(text, PHCURPOS{1234, 0.0f});
    EXPECT_EQ(text, "12.34 s");
    s.m_nSamplePeriod = 100;
    s.GetCoordStr(text, PHCURPOS{10, 0.5f});
    EXPECT_EQ(text, "1.05 s");
    s.m_nSamplePeriod = 0;
    s.GetCoordStr(text, PHCURPOS{10, 0.5f});
    EXPECT_EQ(text, "0.00 s");
    s.GetMaxCoordStr(text);
    EXPECT_EQ(text, "999.9");
    // "33.33" in the context's font (no shared fonts made): 5 x 8 + 7
    fw::RecordingDC dc;
    EXPECT_EQ(s.GetCoordSize(&dc), 47);
    EXPECT_EQ(s.GetCoordSize(nullptr), 0);
}

// 8000 positions of 10 ms are 80 s, so 5 s take 400 / 16 = 25 pixels and 17 labels run from 0 to
// 80. The axis has 2 calls for its line and 3 for each label; the grid has 5 for its frame and 2
// for each line.
TEST(PhTlgSignal, SecondsAxisAndGrid) {
    // 10 ms over 8000 positions on 400 pixels; "8" is 5 x 10 in the turned font: 20 slots and
    // labels every 5 s.
    const auto turned = GraphFont(10, 900);
    const PhSignalGdi gdi{nullptr, turned.get(), 0x0000FF, 0x00FF00, 0xFF0000};
    const auto layout = ph::TlgAxisLayout(10, 0, 8000, 0, 400, 1);
    fw::RecordingDC dc;
    ph::PaintSignalAxis(dc, RECT{0, 300, 400, 360}, layout, 0, gdi);
    const auto axis = Drawing(dc.Calls());
    EXPECT_TRUE(Has(dc.Calls(), "SelectObject(pen 0,1,0x0000FF)"));
    EXPECT_TRUE(Has(dc.Calls(), "SetTextColor(0x0000FF)"));
    EXPECT_TRUE(Has(dc.Calls(), "SetBkMode(1)"));
    const std::vector<std::string> head = {
        "MoveTo(0,305)",  "LineTo(400,305)",        "MoveTo(0,305)",
        "LineTo(0,310)",  "TextOut(-5,320,\"0\")",  "MoveTo(25,305)",
        "LineTo(25,310)", "TextOut(20,320,\"5\")",  "MoveTo(50,305)",
        "LineTo(50,310)", "TextOut(45,325,\"10\")",
    };
    ASSERT_EQ(axis.size(), 2u + 17u * 3u);
    EXPECT_EQ(std::vector<std::string>(axis.begin(), axis.begin() + 11), head);
    EXPECT_EQ(axis.back(), "TextOut(395,325,\"80\")");

    // Without this the axis calls would be counted among the grid's, and the fixed indexes below
    // would be off.
    dc.ClearCalls();
    ph::PaintSignalGrid(dc, RECT{0, 20, 400, 300}, layout, gdi);
    const auto grid = Drawing(dc.Calls());
    EXPECT_TRUE(Has(dc.Calls(), "SelectObject(pen 0,1,0x00FF00)"));
    ASSERT_EQ(grid.size(), 5u + 17u * 2u);
    EXPECT_EQ(grid[0], "MoveTo(0,20)");
    EXPECT_EQ(grid[4], "LineTo(0,20)");
    EXPECT_EQ(grid[7], "MoveTo(25,20)");
    EXPECT_EQ(grid[8], "LineTo(25,300)");
    // the last line is not moved inside the frame
    EXPECT_EQ(grid[grid.size() - 2], "MoveTo(400,20)");

    // Printing draws in black.
    fw::RecordingDC printer(fw::RecordingDC::Device{96, CSize(800, 600), TRUE, -1});
    ph::PaintSignalAxis(printer, RECT{0, 300, 400, 360}, layout, 0, gdi);
    ph::PaintSignalGrid(printer, RECT{0, 20, 400, 300}, layout, gdi);
    EXPECT_TRUE(Has(printer.Calls(), "SelectObject(pen 0,1,0x000000)"));
    EXPECT_TRUE(Has(printer.Calls(), "SetTextColor(0x000000)"));
    // Finding black is not enough, since a coloured pen could have been selected as well; these
    // two checks rule out the axis and grid colours passed in.
    EXPECT_FALSE(Has(printer.Calls(), "SelectObject(pen 0,1,0x0000FF)"));
    EXPECT_FALSE(Has(printer.Calls(), "SelectObject(pen 0,1,0x00FF00)"));
}

TEST(PhTlgSignal, PaintingUsesTheSchemeColours) {
    // Has to live through the painting, which takes its pens from the scheme and is not handed
    // colours by the caller.
    SchemeColours colours;
    auto s = Signal({-1});
    fw::RecordingDC dc;
    const RECT strip{0, 300, 400, 360};
    const RECT plot{0, 20, 400, 300};
    s->PaintCoord(&dc, &strip);
    EXPECT_TRUE(Has(dc.Calls(), "SelectObject(pen 0,1,0x112233)"));
    EXPECT_GT(Drawing(dc.Calls()).size(), 2u);
    dc.ClearCalls();
    s->PaintCoordRaster(&dc, &plot);
    EXPECT_TRUE(Has(dc.Calls(), "SelectObject(pen 0,1,0x445566)"));
}

TEST(PhTlgSignal, SignalNamesOverTheCurve) {
    SchemeColours colours;
    EventList events;
    events.list.Add(Telegram(1, MarchTime())); // I-M: A1, B1, C1, D1, E2 …
    auto s = Signal({0});
    s->SetTlgList(&events.list);
    // Count and last position are set by hand, without more sample memory, to stretch the range to
    // 2000 * 10 ms = 20 s.
    s->m_dwCount = 2001;
    s->m_dwLast = 2000; // 20 s
    const RECT graph{0, 0, 1100, 340};
    const RECT plot{40, 50, 1040, 300};
    fw::RecordingDC dc; // names measured in its font: 8 pixels a character, 16 high
    s->PaintAddit(&dc, &graph, &plot);
    const auto texts = Drawing(dc.Calls());
    ASSERT_EQ(texts.size(), 12u);
    EXPECT_EQ(texts[0], "TextOut(306,26,\"A1\")");
    // Over 1000 pixels, 20 s make 20 ms a pixel. Name j stands at 5320 + j * 1333 ms from the left
    // edge of the plot, at 40: j = 0 gives 40 + 266 = 306, and j = 4 gives 40 + 10652 / 20 = 572,
    // rounded down.
    const auto at = [](int j) { return std::to_string(40 + (5320 + j * 1333) / 20); };
    EXPECT_EQ(texts[4], "TextOut(" + at(4) + ",26,\"E2\")");
    EXPECT_EQ(texts[11], "TextOut(" + at(11) + ",26,\"M3\")");
    EXPECT_TRUE(Has(dc.Calls(), "SetTextColor(0x778899)"));

    // Nothing without a telegram of a known system, or when the names would not fit.
    struct Case {
        const char* what;
        int type;
        int32_t index;
        int64_t period;
        DWORD last;
        int plotWidth;
    } const cases[] = {
        {"system 0", 0, 0, 10, 2000, 1000},       {"unknown system", 9, 0, 10, 2000, 1000},
        {"no telegram", 1, -1, 10, 2000, 1000},   {"beyond the list", 1, 1, 10, 2000, 1000},
        {"sample period 0", 1, 0, 0, 2000, 1000}, {"one position", 1, 0, 10, 0, 1000},
        {"too narrow", 1, 0, 10, 2000, 300},
    };
    for (const Case& c : cases) {
        // The event and the signal are reused, so type, index, period and last position are set
        // again for each case; otherwise a case could stay quiet because of what the one before it
        // left.
        static_cast<CPhTlgEvent*>(events.list.GetAt(0))->m_nType = c.type;
        CPhTlgSignal::SetTlgIndex(s->GetValue(0), c.index);
        s->m_nSamplePeriod = c.period;
        s->m_dwLast = c.last;
        const RECT narrow{40, 50, 40 + c.plotWidth, 300};
        fw::RecordingDC quiet;
        s->PaintAddit(&quiet, &graph, &narrow);
        EXPECT_TRUE(Drawing(quiet.Calls()).empty()) << c.what;
    }
    // and nothing without panel 0
    auto noPanel = Signal({0}, false);
    noPanel->SetTlgList(&events.list);
    fw::RecordingDC none;
    noPanel->PaintAddit(&none, &graph, &plot);
    // Stricter than the cases above: without panel 0 not even a pen or text colour may be set.
    EXPECT_TRUE(none.Calls().empty());
}

TEST(PhTlgSignal, AxesPaintedToAnImage) {
    SchemeColours colours;
    EventList events;
    events.list.Add(Telegram(4, MarchTime()));
    struct Case {
        const char* what;
        int64_t period;
        DWORD first;
        DWORD last;
        bool labels;
    } const cases[] = {
        {"80 s", 10, 0, 8000, true},
        {"two positions of 1 ms", 1, 0, 2, true},
        {"one position", 10, 3, 3, false},
        {"sample period 0", 0, 0, 8000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = Signal({0});
        s->SetTlgList(&events.list);
        s->m_nSamplePeriod = c.period;
        // Keeps the last position below the count. The type is spelled out because std::max needs
        // both arguments to have the same one, and 100 is an int.
        s->m_dwCount = std::max<DWORD>(c.last + 1, 100);
        s->m_dwFirst = c.first;
        s->m_dwLast = c.last;
        QImage image(500, 400, QImage::Format_RGB32);
        image.fill(Qt::white);
        const RECT graph{0, 0, 500, 400};
        const RECT plot{40, 40, 460, 300};
        const RECT strip{40, 300, 460, 400};
        {
            fw::ImageDC dc(image);
            // The fonts are made for this context and, being declared after it, go before it does.
            // The pixels are read when both are gone.
            CPhFontsScope fonts(dc);
            EXPECT_GT(s->GetCoordSize(&dc), 7);
            s->PaintCoordRaster(&dc, &plot);
            s->PaintCoord(&dc, &strip);
            s->PaintAddit(&dc, &graph, &plot);
        }
        // the axis line always; ticks and texts below it only with labels
        EXPECT_NE(image.pixel(200, 305), qRgb(255, 255, 255));
        int below = 0;
        for (int y = 307; y < 400; ++y) {
            for (int x = 0; x < 500; ++x) below += image.pixel(x, y) != qRgb(255, 255, 255);
        }
        EXPECT_EQ(below > 0, c.labels) << below;
    }
}
