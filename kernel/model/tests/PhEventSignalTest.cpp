/*
 * Checks a sampled signal whose time axis counts from a trigger: its stored bytes, copying,
 * allocation, coordinate texts and painting. Positions are sample indexes; the sample period and
 * the pre-trigger, both in microseconds, turn them into milliseconds before or after the trigger.
 * Signal() sets these fields directly, and the tests pass them through the class or straight to
 * the ph:: layout and paint functions. Painting is judged mainly from the calls a RecordingDC
 * collects, which Texts() and Drawing() narrow down, and at the end from the pixels of an image.
 */
#include "kernel/model/PhEventSignal.h"

#include "framework/core/Archive.h"
#include "framework/core/File.h"
#include "framework/core/RecordingDC.h"
#include "framework/gui/PainterDC.h"
#include "kernel/look/PhFonts.h"
#include "kernel/model/PhSignalPaint.h"
#include "kernel/model/tests/PhSignalTestSupport.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace phtest;
using namespace sigtest;

namespace {

// The count is raised to last + 1 when needed, so the last position lies inside the axis.
// Signal(200, 0, 4, 5) gets 6 positions, while an explicit count of 100 with last 20 stays 100.
std::unique_ptr<CPhEventSignal> Signal(DWORD period, DWORD pretrigger, DWORD first, DWORD last,
                                       DWORD count = 0) {
    auto s = std::make_unique<CPhEventSignal>();
    s->m_dwSamplePeriod = period;
    s->m_dwPreTrigger = pretrigger;
    s->m_dwCount = std::max(count, last + 1);
    s->m_dwFirst = first;
    s->m_dwLast = last;
    return s;
}

std::vector<std::string> Texts(const std::vector<std::string>& calls) {
    std::vector<std::string> texts;
    for (const auto& c : calls) {
        if (c.rfind("TextOut", 0) != 0) continue;
        const size_t quote = c.find('"');
        // Three characters besides the text follow from the opening quote on: both quotes and the
        // closing bracket. In TextOut(-5,330,"-10") the quote is at index 15 of 21 characters, so
        // 21 - 15 - 3 = 3 characters are taken.
        texts.push_back(c.substr(quote + 1, c.size() - quote - 3));
    }
    return texts;
}

} // namespace

TEST(PhEventSignal, ConstructionAndGoldenBytes) {
    RegisterSignalClasses();
    CPhEventSignal s;
    EXPECT_EQ(s.m_dwDispFlags, 5u);
    // The literal is split because a hex escape takes as many hex digits as follow: joined up, the
    // "a" would become part of the escape.
    EXPECT_STREQ(s.m_szCoordName, "\xC8"
                                  "as");
    EXPECT_STREQ(s.m_szCoordSymbol, "t");
    EXPECT_EQ(s.m_dwSamplePeriod, 1000u);
    EXPECT_EQ(s.m_dwPreTrigger, 0u);
    EXPECT_EQ(s.m_nEventTime, 0);
    EXPECT_EQ(s.m_dwEventWord, 0u);

    s.m_nEventTime = 0x0102030405060708;
    s.m_dwEventWord = 0xDEADBEEF;
    s.m_dwSamplePeriod = 200;
    s.m_dwPreTrigger = 10000;
    ByteBuilder b;
    b.NewClass("CPhEventSignal");
    EmptyPresentationRecord(b,
                            "\xC8"
                            "as",
                            "t");
    // The signal's own fields follow the presentation record as 8 + 4 + 4 + 4 bytes, the
    // pre-trigger last. The truncation test below relies on that order when it drops four bytes.
    b.I64(0x0102030405060708).U32(0xDEADBEEF).U32(200).U32(10000);
    const Bytes stored = StoreObject(&s);
    EXPECT_EQ(stored, b.bytes);
    auto back = LoadObject<CPhEventSignal>(RUNTIME_CLASS(CPhEventSignal), stored);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->m_nEventTime, 0x0102030405060708);
    EXPECT_EQ(back->m_dwEventWord, 0xDEADBEEFu);
    EXPECT_EQ(back->m_dwSamplePeriod, 200u);
    EXPECT_EQ(back->m_dwPreTrigger, 10000u);
}

TEST(PhEventSignal, ReadingIsRestrictedToItsClass) {
    RegisterSignalClasses();
    CPhTlgSignal other;
    CMemFile file(StoreObject(&other));
    CArchive ar(&file, CArchive::load);
    CPhEventSignal* signal = nullptr;
    try {
        ar >> signal;
        ADD_FAILURE() << "a telegram signal was read as an event signal";
        // Reached only if the read wrongly succeeds; the object then belongs to this test and has
        // to be freed.
        delete signal;
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badClass);
    }
    CPhEventSignal s;
    Bytes bytes = StoreObject(&s);
    bytes.resize(bytes.size() - 4); // the pre-trigger missing
    EXPECT_THROW(LoadObject<CPhEventSignal>(RUNTIME_CLASS(CPhEventSignal), bytes),
                 CArchiveException);
}

TEST(PhEventSignal, CreateKeepsTheTimeAxisOfTheSource) {
    auto source = Signal(200, 10000, 10, 20, 100);
    source->m_nEventTime = 123456789;
    source->m_dwEventWord = 77;
    source->AllocEmpty();
    source->AddValue(MakeValue({1, 2, 3}));

    CPhEventSignal copy;
    copy.Create(source.get(), 0); // the flag is ignored: always whole
    EXPECT_EQ(copy.m_dwCount, 100u);
    EXPECT_EQ(copy.m_dwFirst, 10u);
    EXPECT_EQ(copy.m_dwLast, 20u);
    EXPECT_EQ(copy.GetValueCount(), 1);
    EXPECT_EQ(copy.m_dwSamplePeriod, 200u);
    EXPECT_EQ(copy.m_dwPreTrigger, 10000u);
    EXPECT_EQ(copy.m_nEventTime, 123456789);
    EXPECT_EQ(copy.m_dwEventWord, 77u);

    // From a presentation of another kind the copy keeps its own axis.
    CPhPresentation plain;
    CPhEventSignal fromPlain;
    fromPlain.Create(&plain, 1);
    EXPECT_EQ(fromPlain.m_dwSamplePeriod, 1000u);
    EXPECT_EQ(fromPlain.m_dwPreTrigger, 0u);
}

TEST(PhEventSignal, CreateMemGivesEachValueAHeader) {
    CPhEventSignal s;
    // The first argument becomes the number of values; the second sets both the length of the axis
    // and the sample capacity of each value.
    ASSERT_EQ(s.CreateMem(3, 50, 2), 1);
    EXPECT_EQ(s.GetValueCount(), 3);
    EXPECT_EQ(s.m_dwCount, 50u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.GetValue(i)->GetHeaderSize(), 4u);
        EXPECT_EQ(s.GetValue(i)->GetSampleCapacity(), 50u);
        EXPECT_EQ(s.GetValue(i)->m_dwReserve1, 128u);
        EXPECT_EQ(s.GetValue(i)->m_dwReserve2, 16u);
    }
}

TEST(PhEventSignal, CoordinateTexts) {
    // The expected text is (position + fraction) * period - pre-trigger, in microseconds, divided
    // by 1000 and shown with two decimals. For {200, 10000, {49, 0.5f}} that is 49.5 * 200 - 10000
    // = -100, so "-0.10 ms". With a period of 0 the position drops out and just the negative
    // pre-trigger remains.
    struct Case {
        DWORD period;
        DWORD pre;
        PHCURPOS pos;
        const char* text;
    } const cases[] = {
        {1000, 50000, {50, 0.0f}, "0.00 ms"}, {1000, 50000, {0, 0.0f}, "-50.00 ms"},
        {200, 0, {10, 0.5f}, "2.10 ms"},      {200, 10000, {49, 0.5f}, "-0.10 ms"},
        {0, 500, {7, 0.0f}, "-0.50 ms"},
    };
    for (const Case& c : cases) {
        auto s = Signal(c.period, c.pre, 0, 0);
        CString text;
        s->GetCoordStr(text, c.pos);
        EXPECT_EQ(text, c.text) << c.period << " " << c.pre << " " << c.pos.dwPos;
    }
    CString text;
    CPhEventSignal().GetMaxCoordStr(text);
    EXPECT_EQ(text, "-99999.99 ms");
    fw::RecordingDC dc;
    EXPECT_EQ(CPhEventSignal().GetCoordSize(&dc), 6 * 8 + 7); // "-33.33" in its font
}

TEST(PhEventSignal, MillisecondAxisCountsFromTheTrigger) {
    // 200 µs, trigger at 10 ms, 500 intervals on 500 pixels; "8" 5 x 10: 25 slots, 5 ms steps.
    const auto turned = GraphFont(10, 900);
    const PhSignalGdi gdi{nullptr, turned.get(), 0x0000FF, 0x00FF00, 0xFF0000};
    fw::RecordingDC dc;
    const RECT strip{0, 300, 500, 360};
    ph::PaintSignalAxis(dc, strip, ph::EventAxisLayout(200, 10000, 0, 501, 0, 0, 1), 10000, gdi);
    std::vector<std::string> want;
    // Position 0 lies at -10 ms and 500 intervals of 0.2 ms end at 90 ms, so both ends carry a
    // label and there are 21 in all.
    for (int ms = -10; ms <= 90; ms += 5) want.push_back(std::to_string(ms));
    EXPECT_EQ(Texts(dc.Calls()), want);
    const auto drawing = Drawing(dc.Calls());
    // label "-10" at x 0: three characters, 15 x 10, read upward from 305 + 5 + 5 + 15
    EXPECT_EQ(drawing[4], "TextOut(-5,330,\"-10\")");
    // A step of 5 ms is 25 samples and so 25 pixels; half the text height of 10 is taken off,
    // which gives x = 20. Two characters are 10 long, so y is 305 + 5 + 5 + 10 = 325. Neighbouring
    // labels are three entries apart in the list.
    EXPECT_EQ(drawing[7], "TextOut(20,325,\"-5\")");

    // A trigger between the steps: label 1 at 100 µs is too near the left edge.
    dc.ClearCalls();
    // The left edge is now 0 * 200 - 10100 microseconds, or -10.1 ms, and takes a label of its
    // own. The step at -10 ms would stand half a pixel beside it, so it is left out and -5 comes
    // next.
    ph::PaintSignalAxis(dc, strip, ph::EventAxisLayout(200, 10100, 0, 501, 0, 0, 1), 10100, gdi);
    const auto shifted = Texts(dc.Calls());
    ASSERT_GE(shifted.size(), 3u);
    EXPECT_EQ(shifted[0], "-10.1");
    EXPECT_EQ(shifted[1], "-5");

    // One interval or a sample period of 0: the axis line alone, in the axis and the grid.
    for (const auto& layout : {ph::EventAxisLayout(200, 0, 7, 8, 0, 0, 1),
                               ph::EventAxisLayout(0, 100, 0, 500, 0, 0, 1)}) {
        dc.ClearCalls();
        ph::PaintSignalAxis(dc, strip, layout, 0, gdi);
        // The line runs 5 pixels below the top of the strip, 300 + 5, over its full width. No tick
        // or text may follow.
        EXPECT_EQ(Drawing(dc.Calls()),
                  (std::vector<std::string>{"MoveTo(0,305)", "LineTo(500,305)"}));
        dc.ClearCalls();
        ph::PaintSignalGrid(dc, RECT{0, 20, 500, 300}, layout, gdi);
        EXPECT_EQ(Drawing(dc.Calls()).size(), 5u);
    }
}

TEST(PhEventSignal, TriggerMark) {
    const auto font0 = GraphFont(12, 0); // "3" is 6 wide
    const PhSignalGdi gdi{font0.get(), nullptr, 0x0000FF, 0x00FF00, 0xFF0000};
    const RECT plot{10, 20, 210, 120};
    fw::RecordingDC dc;
    // The trigger is at position 50000 / 1000 = 50. The span 0 to 101 counts as 100 intervals on a
    // plot 200 wide, 2 pixels each, so the mark belongs at x = 10 + 50 * 2 = 110.
    ph::PaintTriggerMark(dc, plot, 1000, 50000, 0, 101, gdi);
    EXPECT_TRUE(Has(dc.Calls(), "SelectObject(pen 0,1,0xFF0000)"));
    EXPECT_TRUE(Has(dc.Calls(), "SetBkMode(1)"));
    // The order of the calls is part of the expectation. Both triangles reach 6 pixels to each
    // side and 6 into the plot, and each ends at its starting point so that the outline is closed.
    const std::vector<std::string> mark = {
        "MoveTo(110,20)",  "LineTo(110,120)", // the line
        "MoveTo(110,120)", "LineTo(104,120)", "LineTo(110,114)", "LineTo(116,120)",
        "LineTo(110,120)", // standing on the bottom edge
        "MoveTo(110,26)",  "LineTo(104,20)",  "LineTo(116,20)",  "LineTo(110,26)",
    };
    EXPECT_EQ(Drawing(dc.Calls()), mark);

    // At the first visible position the mark stands on the left edge.
    dc.ClearCalls();
    // The first position moves to 50 while the span stays 100 intervals, so the offset is 0 and x
    // equals the plot's left side, 10.
    ph::PaintTriggerMark(dc, plot, 1000, 50000, 50, 151, gdi);
    ASSERT_FALSE(Drawing(dc.Calls()).empty());
    EXPECT_EQ(Drawing(dc.Calls())[0], "MoveTo(10,20)");

    // Outside the visible span, a span of one, a sample period of 0: nothing.
    struct Case {
        // The trigger is position 50 in the first two cases: one before the first position 51,
        // then one past the last position 49. A span of one leaves no interval to scale by, and a
        // period of 0 cannot be divided by.
        DWORD period, pre, first, last;
    } const none[] = {
        {1000, 50000, 51, 151}, {1000, 50000, 0, 49}, {1000, 0, 0, 1}, {0, 50000, 0, 101}};
    for (const Case& c : none) {
        fw::RecordingDC quiet;
        ph::PaintTriggerMark(quiet, plot, c.period, c.pre, c.first, c.last, gdi);
        EXPECT_TRUE(quiet.Calls().empty()) << c.first << " " << c.last;
    }

    // Through the presentation: the scheme's "Additional", black when printing.
    SchemeColours colours;
    auto s = Signal(1000, 50000, 0, 101);
    fw::RecordingDC screen;
    s->PaintAddit(&screen, &plot, &plot);
    EXPECT_TRUE(Has(screen.Calls(), "SelectObject(pen 0,1,0x778899)"));
    // The signal and the plot are the same as for the screen, so the black pen comes from the
    // device alone. The mark keeps its eleven drawing calls.
    fw::RecordingDC printer(fw::RecordingDC::Device{96, CSize(800, 600), TRUE, -1});
    s->PaintAddit(&printer, &plot, &plot);
    EXPECT_TRUE(Has(printer.Calls(), "SelectObject(pen 0,1,0x000000)"));
    EXPECT_EQ(Drawing(printer.Calls()).size(), mark.size());
}

TEST(PhEventSignal, AxesPaintedToAnImage) {
    SchemeColours colours;
    struct Case {
        const char* what;
        DWORD period, pre, first, last;
        bool labels;
    } const cases[] = {
        {"100 ms", 200, 10000, 0, 501, true},         {"two intervals", 1, 0, 0, 2, true},
        {"one interval", 200, 0, 4, 5, false},        {"one position", 200, 0, 4, 4, false},
        {"sample period 0", 0, 10000, 0, 501, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = Signal(c.period, c.pre, c.first, c.last);
        QImage image(500, 400, QImage::Format_RGB32);
        image.fill(Qt::white);
        const RECT plot{40, 40, 460, 300};
        const RECT strip{40, 300, 460, 400};
        {
            // The inner block ends the painting before the image is read. The fonts are declared
            // after the device context they were given, so they are released before it.
            fw::ImageDC dc(image);
            CPhFontsScope fonts(dc);
            s->PaintCoordRaster(&dc, &plot);
            s->PaintCoord(&dc, &strip);
            s->PaintAddit(&dc, &plot, &plot);
        }
        // Height 305 is the strip's top plus 5, where the axis line runs. It must be there even in
        // the cases that have no labels.
        EXPECT_NE(image.pixel(200, 305), qRgb(255, 255, 255));
        int below = 0;
        // Counting starts at 307 to pass over the axis line, so a count above 0 means that
        // something was painted below it.
        for (int y = 307; y < 400; ++y) {
            for (int x = 0; x < 500; ++x) below += image.pixel(x, y) != qRgb(255, 255, 255);
        }
        EXPECT_EQ(below > 0, c.labels) << below;
    }
}
