/*
 * Checks the painting of a value as line, steps, columns or bit lines, first by comparing recorded
 * calls with exact strings, then by looking at single pixels of an image. The value's flags choose
 * the mode; pixel positions follow from the display record, which spreads the position span over
 * the width and the level range over the height. The two Painted helpers run one paint on a fresh
 * context, so no pen or call is carried from one case to the next. The last tests compare whole
 * curves with the steps of ph::ContPath drawn singly, which holds Paint to the result of the plain
 * path.
 */
#include "kernel/model/PhValuePaint.h"

#include "framework/core/RecordingDC.h"
#include "framework/gui/PainterDC.h"
#include "kernel/model/PhValue.h"
#include "kernel/model/PhValuePaintGeometry.h"
#include "kernel/testsupport/PhValuePaintTestSupport.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using ph::test::kNo;
using ph::test::MakeBits;
using ph::test::MakeValue;
using ph::test::Record;
using Calls = std::vector<std::string>;

// A COLORREF has red in its lowest byte, so this is red and the scheme's colour green. They
// differ, so the recorded pen tells which of the two was taken.
constexpr COLORREF kOwn = 0x0000FF;
constexpr COLORREF kScheme = 0x00FF00;
constexpr const char* kStockPen = "SelectObject(pen 0,1,0x000000)";
constexpr const char* kStockBrush = "SelectObject(brush 0,0xFFFFFF,0)";

using Painter = void (CPhValue::*)(CDC*, PHPAINTVAL*, COLORREF);

// The record is taken by value, so a painter's changes to it do not reach the caller; the value is
// taken by reference and keeps what a painter writes into it. The default painter is Paint, which
// chooses the mode itself; naming another one goes round that choice.
Calls Painted(CPhValue& v, PHPAINTVAL paint, Painter painter = &CPhValue::Paint) {
    fw::RecordingDC dc;
    dc.ClearCalls();
    (v.*painter)(&dc, &paint, kScheme);
    return dc.Calls();
}

// The drawing calls alone (no selections or modes).
Calls Drawing(const Calls& calls) {
    Calls out;
    for (const std::string& c : calls)
        if (c.rfind("Select", 0) != 0 && c.rfind("Set", 0) != 0) out.push_back(c);
    return out;
}

} // namespace

TEST(ValuePaint, ContinuousLineWithItsOwnPenPutBackAfter) {
    // The missing first sample only moves to the y of 0, and no line leaves it. With 30 pixels for
    // 3 positions the samples lie 10 apart, and a level of 50 gives 100 + trunc(0.1 - 50) = 51.
    const auto v = MakeValue(0, 0, {kNo, 50, 60, 70});
    v->m_crColor = kOwn;
    v->m_nPenWidth = 2;
    fw::RecordingDC dc;
    CPen* before = dc.GetCurrentPen();
    CBrush* brushBefore = dc.GetCurrentBrush();
    dc.ClearCalls();
    PHPAINTVAL paint = Record({0, 0, 30, 100}, 0, 100, 0, 3);
    v->Paint(&dc, &paint, kScheme);
    EXPECT_EQ(dc.Calls(), (Calls{"SelectObject(pen 0,2,0x0000FF)", "SetBkMode(1)", "MoveTo(0,100)",
                                 "MoveTo(10,51)", "LineTo(20,41)", "LineTo(30,31)", kStockPen}));
    // Pen and brush must be the same objects as before, not just equal ones: a context left with
    // the painter's own pen would refer to an object that is gone. The background mode is not put
    // back.
    EXPECT_EQ(dc.GetCurrentPen(), before);
    EXPECT_EQ(dc.GetCurrentBrush(), brushBefore);
    EXPECT_EQ(dc.GetBkMode(), TRANSPARENT);
}

TEST(ValuePaint, ColourByMonochromeAndScheme) {
    struct Case {
        DWORD valueFlags;
        DWORD displayFlags;
        int mono;
        const char* pen;
    } const cases[] = {
        {0, 0, 0, "SelectObject(pen 0,1,0x0000FF)"},
        {0, PH_DISPLAY_SIGNALSCHEME, 0, "SelectObject(pen 0,1,0x00FF00)"},
        {0, PH_DISPLAY_SIGNALSCHEME, 1, "SelectObject(pen 0,1,0x000000)"},
        {PH_VAL_STEPS, PH_DISPLAY_SIGNALSCHEME, 0, "SelectObject(pen 0,1,0x00FF00)"},
        {PH_VAL_COLUMNS, 0, 1, "SelectObject(pen 0,1,0x000000)"},
        // bit lines always take the scheme's colour
        {PH_VAL_BITS, 0, 0, "SelectObject(pen 0,1,0x00FF00)"},
        {PH_VAL_BITS, 0, 1, "SelectObject(pen 0,1,0x000000)"},
    };
    // Monochrome wins over the scheme, and the scheme over the value's own colour. The pitch is
    // set for the bit lines; the other modes run with the same record.
    for (const Case& c : cases) {
        const auto v = MakeValue(c.valueFlags, 0, {1, 2, 3, 4});
        v->m_crColor = kOwn;
        PHPAINTVAL paint = Record({0, 0, 30, 100}, 0, 10, 0, 3);
        paint.dwFlags = c.displayFlags;
        paint.bMono = c.mono;
        paint.nLinePitch = 8;
        const Calls calls = Painted(*v, paint);
        // The first pen selected is the painter's; a later one is the stock pen being put back.
        const auto pen = std::find_if(calls.begin(), calls.end(), [](const std::string& s) {
            return s.rfind("SelectObject(pen", 0) == 0;
        });
        ASSERT_NE(pen, calls.end()) << c.valueFlags;
        EXPECT_EQ(*pen, c.pen) << c.valueFlags << " " << c.displayFlags << " " << c.mono;
    }
}

TEST(ValuePaint, PaintChoosesThePainterByTheValueFlags) {
    struct Case {
        DWORD flags;
        Painter painter;
    } const cases[] = {
        {0, &CPhValue::PaintAsCont},
        {PH_VAL_STEPS, &CPhValue::PaintAsSteps},
        {PH_VAL_COLUMNS, &CPhValue::PaintAsColumns},
        {PH_VAL_COLUMNS | PH_VAL_STEPS, &CPhValue::PaintAsColumns},
        {PH_VAL_BITS | PH_VAL_COLUMNS, &CPhValue::PaintAsBits},
    };
    for (const Case& c : cases) {
        const auto v = MakeValue(c.flags, 0, {1, 5, 2, 7, 3, 0, 4, 1});
        // For a line this is the pen's width, for bit lines the number of bits drawn, here three.
        v->m_nPenWidth = 3;
        PHPAINTVAL paint = Record({0, 0, 80, 100}, 0, 10, 0, 8);
        paint.nColWidth = 4;
        paint.nLinePitch = 8;
        const Calls direct = Painted(*v, paint, c.painter);
        // Two empty recordings would also be equal, so the comparison below means something only
        // if the direct call drew.
        EXPECT_FALSE(Drawing(direct).empty()) << c.flags;
        EXPECT_EQ(Painted(*v, paint), direct) << c.flags;
    }
    // steps over a span wider than the plot are the continuous line
    const auto v = MakeValue(PH_VAL_STEPS, 0, std::vector<float>(300, 5.0f));
    // 299 positions on 100 pixels: the span has to exceed the width, since one of exactly 100
    // would still be drawn as steps.
    const PHPAINTVAL wide = Record({0, 0, 100, 100}, 0, 10, 0, 299);
    EXPECT_EQ(Painted(*v, wide, &CPhValue::PaintAsSteps),
              Painted(*v, wide, &CPhValue::PaintAsCont));
}

TEST(ValuePaint, PenWidthBelowOneBecomesOne) {
    for (const DWORD flags : {DWORD{0}, PH_VAL_STEPS}) {
        const auto v = MakeValue(flags, 0, {1, 2});
        // The correction is written back into the value and not only used for the pen, so painting
        // can change the object it paints.
        v->m_nPenWidth = 0;
        const Calls calls = Painted(*v, Record({0, 0, 30, 100}, 0, 10, 0, 3));
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.front(), "SelectObject(pen 0,1,0x000000)") << flags;
        EXPECT_EQ(v->m_nPenWidth, 1) << flags;
    }
}

TEST(ValuePaint, ColumnsFilledOrHatchedWithOutlines) {
    // 50 -> a column from 26 up to the zero line at 51; 0 -> an empty one
    const auto v = MakeValue(PH_VAL_BIPOLAR | PH_VAL_COLUMNS, 0, {50, 0, -50});
    v->m_crColor = kOwn;
    PHPAINTVAL colour = Record({0, 0, 40, 100}, -100, 100, 0, 4);
    colour.nColIndex = 3; // not stepwise: no side-by-side place
    // In colour the columns are filled without an outline, and the sample of 0 leaves no call at
    // all. Each column is 40 / 4 = 10 pixels wide, as the value is not stepwise; its -50 hangs
    // from the zero line at 51 down to 76.
    EXPECT_EQ(Painted(*v, colour),
              (Calls{"SelectObject(pen 0,1,0x0000FF)", "SelectObject(brush 0,0x0000FF,0)",
                     "SetBkMode(1)", "FillRect(0,26,10,51 brush 0,0x0000FF,0)",
                     "FillRect(20,51,30,76 brush 0,0x0000FF,0)", kStockPen, kStockBrush}));

    // Now index and width count: the first column starts at 0 + 2 x 5 = 10, the next ones 10
    // pixels further on each. Index 2 also selects the cross hatch, which tells columns apart
    // without colour. The outline's right side runs at 14, the last column inside the fill, and
    // goes to 52 because LineTo leaves out its end point.
    v->m_dwFlags |= PH_VAL_STEPS;
    PHPAINTVAL mono = Record({0, 0, 40, 100}, -100, 100, 0, 4);
    mono.bMono = 1;
    mono.nColIndex = 2;
    mono.nColWidth = 5;
    EXPECT_EQ(Painted(*v, mono),
              (Calls{"SelectObject(pen 0,1,0x000000)", "SelectObject(brush 2,0x000000,4)",
                     "SetBkMode(1)", "FillRect(10,26,15,51 brush 2,0x000000,4)", "MoveTo(10,51)",
                     "LineTo(10,26)", "LineTo(14,26)", "LineTo(14,52)",
                     // the sample of 0: no fill, the outline along the zero line
                     "MoveTo(20,51)", "LineTo(20,51)", "LineTo(24,51)", "LineTo(24,52)",
                     "FillRect(30,51,35,76 brush 2,0x000000,4)", "MoveTo(30,76)", "LineTo(30,51)",
                     "LineTo(34,51)", "LineTo(34,77)", kStockPen, kStockBrush}));
}

TEST(ValuePaint, ColumnIndexIsResetForValuesThatAreNotStepwise) {
    struct Case {
        DWORD flags;
        int index;
    } const cases[] = {{PH_VAL_COLUMNS, 0}, {PH_VAL_COLUMNS | PH_VAL_STEPS, 3}};
    for (const Case& c : cases) {
        const auto v = MakeValue(c.flags, 0, {1});
        fw::RecordingDC dc;
        PHPAINTVAL paint = Record({0, 0, 40, 100}, 0, 10, 0, 4);
        paint.nColIndex = 3;
        // Called directly because the reset is made in the caller's record, which Painted would
        // hide behind its copy. A caller that uses one record for several values has to set the
        // index again.
        v->PaintAsColumns(&dc, &paint, kScheme);
        EXPECT_EQ(paint.nColIndex, c.index) << c.flags;
    }
}

TEST(ValuePaint, BitLinesWithBandsForSetBits) {
    // bits 0 and 1; pitch 8: base lines at 8 and 16, bands of 2 pixels either side
    const auto v = MakeBits(0, {0x1, 0x2, 0x0}, 2);
    PHPAINTVAL paint = Record({0, 0, 30, 100}, 0, 0, 0, 3); // the display range is not used
    paint.nLinePitch = 8;
    // The half band is 8 / 4 = 2, so a set bit gives five rows, 6 to 10 for bit 0, and then the
    // base line once more; a clear bit gives the base line alone. The calls go bit by bit, and
    // within a bit from left to right. A stretch needs a following sample to end it, so the third
    // sample draws nothing and the lines stop at 20.
    const Calls expected = {
        "SelectObject(pen 0,1,0x00FF00)", "SetBkMode(1)",
        // bit 0: set from 0 to 10
        "MoveTo(0,6)", "LineTo(10,6)", "MoveTo(0,7)", "LineTo(10,7)", "MoveTo(0,8)", "LineTo(10,8)",
        "MoveTo(0,9)", "LineTo(10,9)", "MoveTo(0,10)", "LineTo(10,10)", "MoveTo(0,8)",
        "LineTo(10,8)", "MoveTo(10,8)", "LineTo(20,8)",
        // bit 1: set from 10 to 20
        "MoveTo(0,16)", "LineTo(10,16)", "MoveTo(10,14)", "LineTo(20,14)", "MoveTo(10,15)",
        "LineTo(20,15)", "MoveTo(10,16)", "LineTo(20,16)", "MoveTo(10,17)", "LineTo(20,17)",
        "MoveTo(10,18)", "LineTo(20,18)", "MoveTo(10,16)", "LineTo(20,16)", kStockPen};
    EXPECT_EQ(Painted(*v, paint), expected);
}

TEST(ValuePaint, NothingIsDrawnOutsideThePaintableLimits) {
    struct Case {
        const char* what;
        RECT rect;
        float min, max;
        DWORD first, last;
        bool bitsDrawn;
    } const cases[] = {
        {"no width", {5, 0, 5, 100}, 0, 10, 0, 3, false},
        {"no span", {0, 0, 30, 100}, 0, 10, 3, 3, false},
        {"reversed span", {0, 0, 30, 100}, 0, 10, 3, 0, false},
        {"empty range", {0, 0, 30, 100}, 5, 5, 0, 3, true},
        {"endless range", {0, 0, 30, 100}, 0, std::numeric_limits<float>::infinity(), 0, 3, true},
    };
    const DWORD kinds[] = {0, PH_VAL_STEPS, PH_VAL_COLUMNS};
    for (const Case& c : cases) {
        for (const DWORD flags : kinds) {
            const auto v = MakeValue(flags, 0, {1, 2, 3, 4});
            // Not even a pen may be selected here; the limits are checked before the context is
            // touched.
            EXPECT_TRUE(Painted(*v, Record(c.rect, c.min, c.max, c.first, c.last)).empty())
                << c.what << " " << flags;
        }
        // Bit lines take their heights from the pitch and not from the level range, so an empty or
        // endless range does not stop them. A missing width or span does, as no x can be found
        // then.
        const auto bits = MakeBits(0, {1, 1, 1, 1}, 1);
        PHPAINTVAL paint = Record(c.rect, c.min, c.max, c.first, c.last);
        paint.nLinePitch = 8;
        EXPECT_EQ(!Drawing(Painted(*bits, paint)).empty(), c.bitsDrawn) << c.what;
    }
}

// On real pixels: the line's columns, the steps' riser, a column's fill, a bit's band.
TEST(ValuePaint, EachModeOnAnImage) {
    const QRgb white = qRgb(255, 255, 255);
    const QRgb red = qRgb(255, 0, 0); // 0x0000FF
    auto render = [&](CPhValue& v, PHPAINTVAL paint) {
        QImage image(60, 60, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            fw::ImageDC dc(image);
            // The scheme's colour is red as well, because bit lines ignore m_crColor; one colour
            // then serves all four modes.
            v.Paint(&dc, &paint, 0x0000FF);
        }
        return image;
    };
    const RECT plot{0, 0, 40, 50};

    // a level of 50 of 0 .. 100 lies at y 26; the end point of a line is left out
    const auto line = MakeValue(0, 0, {50, 50, 50, 50, 50});
    line->m_crColor = 0x0000FF;
    const QImage cont = render(*line, Record(plot, 0, 100, 0, 4));
    EXPECT_EQ(cont.pixel(0, 26), red);
    // The line ends at x 40, which LineTo leaves out, so 39 is its last pixel. The image is larger
    // than the plot, so the pixel just outside can be read too.
    EXPECT_EQ(cont.pixel(39, 26), red);
    EXPECT_EQ(cont.pixel(40, 26), white);
    EXPECT_EQ(cont.pixel(20, 25), white);

    // steps 20 then 80: tread at 41, riser at x 10 up to 11, tread at 11
    const auto steps = MakeValue(PH_VAL_STEPS, 0, {20, 80, 80, 80});
    steps->m_crColor = 0x0000FF;
    const QImage st = render(*steps, Record(plot, 0, 100, 0, 4));
    EXPECT_EQ(st.pixel(5, 41), red);
    EXPECT_EQ(st.pixel(10, 30), red);
    EXPECT_EQ(st.pixel(15, 11), red);
    EXPECT_EQ(st.pixel(15, 41), white);

    // a column of 50 from 26 down to the zero line at 51 (left out), 10 pixels wide
    const auto columns = MakeValue(PH_VAL_COLUMNS, 0, {50, 0, 0, 0, 0});
    columns->m_crColor = 0x0000FF;
    const QImage col = render(*columns, Record(plot, 0, 100, 0, 4));
    EXPECT_EQ(col.pixel(0, 26), red);
    EXPECT_EQ(col.pixel(9, 49), red);
    EXPECT_EQ(col.pixel(10, 40), white); // the column of 0 paints nothing
    EXPECT_EQ(col.pixel(5, 25), white);

    // bit 0 set: its band of 2 either side of the base line at 8
    const auto bits = MakeBits(0, {1, 0, 0, 0}, 1);
    PHPAINTVAL bitPaint = Record(plot, 0, 0, 0, 4);
    bitPaint.nLinePitch = 8;
    const QImage bit = render(*bits, bitPaint);
    for (int y = 6; y <= 10; ++y) EXPECT_EQ(bit.pixel(5, y), red) << y;
    EXPECT_EQ(bit.pixel(5, 5), white);
    EXPECT_EQ(bit.pixel(15, 8), red); // the base line goes on
    EXPECT_EQ(bit.pixel(15, 7), white);
}

namespace {

// Samples of a shape over `n` positions, in 0 .. 100 unless the shape reaches beyond.
std::vector<float> Shape(const std::string& shape, size_t n) {
    std::vector<float> v(n);
    // Seeded by the length alone, so the same shape and length give the same samples on every run
    // and a failure can be repeated.
    std::mt19937 rng(static_cast<unsigned>(n));
    std::uniform_real_distribution<float> any(0.0f, 100.0f);
    for (size_t i = 0; i < n; ++i) {
        // Nearly two waves over the whole length, between 10 and 90, so it stays clear of both
        // edges of a range of 0 to 100.
        const float smooth = 50.0f + 40.0f * std::sin(static_cast<float>(i) * 12.0f / n);
        if (shape == "smooth") v[i] = smooth;
        if (shape == "noisy") v[i] = any(rng);
        if (shape == "flat") v[i] = 42.0f;
        // Every 97th sample leaves the plot by far, downwards for an even index and upwards for an
        // odd one: 0 down, 97 up, 194 down.
        if (shape == "spikes") v[i] = i % 97 == 0 ? (i % 2 ? 1e6f : -1e6f) : smooth;
        // Long gaps and single ones: samples 150 to 199 are missing, then 500 to 549 and so on
        // every 350, and also each multiple of 211.
        if (shape == "gaps") v[i] = (i / 50) % 7 == 3 || i % 211 == 0 ? kNo : smooth;
        // Stretches 10 .. 90 to -14 .. 114, so the curve crosses both edges at a slant and has to
        // be clipped there.
        if (shape == "beyond the edges") v[i] = smooth * 1.6f - 30.0f;
        if (shape == "not a number")
            v[i] = i % 131 == 0 ? std::numeric_limits<float>::quiet_NaN() : smooth;
        // Between 0.15 and about 0.82, with every seventh sample at 1.2, outside the range of -1
        // to 1 used for this shape.
        if (shape == "power factor") v[i] = i % 7 ? 0.9f - smooth / 120.0f : 1.2f;
    }
    return v;
}

// The line as it is drawn step by step: each move and line a call of its own.
QImage StepByStep(const CPhValue& v, const PHPAINTVAL& paint, QImage::Format format) {
    QImage image(170, 120, format);
    image.fill(Qt::white);
    fw::ImageDC dc(image);
    CPen pen(PS_SOLID, 1, v.m_crColor);
    CPen* old = dc.SelectObject(&pen);
    // Both scales are read without a test, so the record must have a width, a span of positions
    // and a usable level range.
    const auto xs = *ph::MakePositionScale(paint);
    for (const ph::PenStep& s : ph::ContPath(v, paint, xs, *ph::MakeLevelScale(paint),
                                             ph::ThinningStep(xs, paint.bAllDots != 0))) {
        if (s.draw)
            dc.LineTo(s.x, s.y);
        else
            dc.MoveTo(s.x, s.y);
    }
    // The pen is destroyed before the context, as it was declared later, and must no longer be
    // selected by then.
    dc.SelectObject(old);
    return image;
}

// The same size, background and own colour as in StepByStep, so that only the way of drawing
// differs. The scheme's colour of 0 is not used, because these records do not ask for the scheme.
QImage Painted(CPhValue& v, PHPAINTVAL paint, QImage::Format format) {
    QImage image(170, 120, format);
    image.fill(Qt::white);
    fw::ImageDC dc(image);
    v.Paint(&dc, &paint, 0);
    return image;
}

} // namespace

// A curve painted in one call, and with every position in columns of many laid as runs, gives
// the pixels of its steps drawn one by one: on a table of data shapes, with thinning and with all
// positions, more and fewer positions than pixels, the span seen whole or in part.
TEST(ValuePaint, CurvesGiveThePixelsOfTheirStepsOneByOne) {
    const char* const shapes[] = {"smooth",       "noisy",       "flat",
                                  "spikes",       "gaps",        "beyond the edges",
                                  "not a number", "power factor"};
    struct Span {
        const char* what;
        size_t samples;
        DWORD valueFirst, first, last;
    };
    // On a plot 150 pixels wide, 19999 / 150 = 133 gives a thinning step of 266, so most positions
    // are skipped unless all dots are asked for. The second span begins 7000 positions before the
    // value does, and the third begins and ends inside it. With 90 samples the step is 1 either
    // way.
    const Span spans[] = {
        {"many positions", 20000, 0, 0, 19999},
        {"many, the value from midway", 20000, 7000, 0, 26999},
        {"part of the span", 20000, 0, 3001, 12345},
        {"fewer positions than pixels", 90, 0, 0, 89},
    };
    const RECT plot{5, 8, 155, 108};
    for (const char* shape : shapes) {
        for (const Span& span : spans) {
            for (const bool allDots : {false, true}) {
                const bool pf = std::string(shape) == "power factor";
                auto v = MakeValue(pf ? PH_VAL_POWERFACTOR : PH_VAL_BIPOLAR, span.valueFirst,
                                   Shape(shape, span.samples));
                v->m_crColor = 0x3010C0;
                PHPAINTVAL paint = Record(plot, pf ? -1.0f : 0.0f, 100.0f, span.first, span.last);
                if (pf) paint.fDispMax = 1.0f;
                paint.bAllDots = allDots ? 1 : 0;
                for (const QImage::Format format :
                     {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
                    EXPECT_EQ(Painted(*v, paint, format), StepByStep(*v, paint, format))
                        << shape << ", " << span.what << (allDots ? ", all dots" : "");
                }
            }
        }
    }
}

// With every position on a context that draws nowhere the steps are those of the curve, one
// position after the other.
TEST(ValuePaint, AllDotsOnARecordingAreTheCurvesSteps) {
    auto v = MakeValue(PH_VAL_BIPOLAR, 0, Shape("noisy", 5000));
    PHPAINTVAL paint = Record(RECT{0, 0, 100, 60}, 0, 100, 0, 4999);
    // Without this, 4999 / 100 = 49 would thin to every 98th position. A recording has no pixels
    // on which lines could be laid together as runs, so 5000 samples must give 4999 lines. The
    // noisy shape has no gaps and stays within 0 to 100, so no line is lost or cut at an edge.
    paint.bAllDots = 1;
    const Calls calls = Drawing(Painted(*v, paint));
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.rfind("LineTo", 0) == 0; }),
              4999);
}
