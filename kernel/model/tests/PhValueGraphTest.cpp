/*
 * Checks a graph whose positions stand for values, m_fOrigin + m_fStep x position, when it is
 * stored and reloaded, copied, asked for coordinate texts and painted as axis and grid. Painting
 * is tested at two levels. Recorded calls are compared as strings with exact pixels, through the
 * free paint functions and through PaintCoord of the graph. A real image then shows only whether
 * there is ink where it is expected, which also covers steps and spans that cannot be labelled.
 */
#include "kernel/model/PhValueGraph.h"

#include "framework/core/Archive.h"
#include "framework/core/File.h"
#include "framework/core/RecordingDC.h"
#include "framework/gui/PainterDC.h"
#include "kernel/look/PhFonts.h"
#include "kernel/model/PhSignalAxes.h"
#include "kernel/model/PhSignalPaint.h"
#include "kernel/model/tests/PhSignalTestSupport.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace phtest;
using namespace sigtest;

TEST(PhValueGraph, ConstructionAndGoldenBytes) {
    RegisterSignalClasses();
    CPhValueGraph g;
    EXPECT_STREQ(g.m_szCoordName, "Pos");
    EXPECT_STREQ(g.m_szCoordSymbol, "X");
    EXPECT_EQ(g.m_dwDispFlags, 0u);
    EXPECT_EQ(g.m_fOrigin, 0.0f);
    EXPECT_EQ(g.m_fStep, 1.0f);
    EXPECT_EQ(g.m_nWeight, 0);

    g.m_fOrigin = 1.5f;
    g.m_fStep = 0.25f;
    g.m_nWeight = -2; // milli-milli: prefix indexes below 0 are kept
    // The layout is the class header, the base presentation record, then origin, step and weight
    // in this order, four bytes each. A round trip alone would not notice a changed order, but
    // records stored before it would no longer load correctly.
    ByteBuilder b;
    b.NewClass("CPhValueGraph");
    EmptyPresentationRecord(b, "Pos", "X");
    b.F32(1.5f).F32(0.25f).I32(-2);
    const Bytes stored = StoreObject(&g);
    EXPECT_EQ(stored, b.bytes);
    auto back = LoadObject<CPhValueGraph>(RUNTIME_CLASS(CPhValueGraph), stored);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->m_fOrigin, 1.5f);
    EXPECT_EQ(back->m_fStep, 0.25f);
    EXPECT_EQ(back->m_nWeight, -2);

    // One byte less cuts into the last field, the weight; the load has to throw and not return a
    // half-read graph.
    Bytes truncated = stored;
    truncated.resize(truncated.size() - 1);
    EXPECT_THROW(LoadObject<CPhValueGraph>(RUNTIME_CLASS(CPhValueGraph), truncated),
                 CArchiveException);
    CPhTimeGraph other;
    EXPECT_THROW(LoadObject<CPhValueGraph>(RUNTIME_CLASS(CPhValueGraph), StoreObject(&other)),
                 CArchiveException);
}

TEST(PhValueGraph, CopyKeepsTheValueOfItsFirstPosition) {
    auto source = ValueGraph(-50.0f, 2.0f, 300, 1);
    source->AllocEmpty();
    source->AddValue(MakeValue(std::initializer_list<float>{1, 2, 3}));
    source->m_dwFirst = 100;
    source->m_dwLast = 200;

    CPhValueGraph part;
    // With 0 only the visible span is copied, 200 - 100 = 100 positions. The copy counts from 0
    // again, so its origin has to move to -50 + 100 x 2 = 150; otherwise each position would show
    // a value 200 too low.
    part.Create(source.get(), 0);
    EXPECT_EQ(part.m_dwCount, 100u);
    EXPECT_EQ(part.m_fOrigin, 150.0f);
    EXPECT_EQ(part.m_fStep, 2.0f);
    EXPECT_EQ(part.m_nWeight, 1);
    EXPECT_EQ(part.GetPosValue(0), source->GetPosValue(100));

    CPhValueGraph whole;
    // With 1 the whole source is copied whatever its visible span, and the origin stays.
    whole.Create(source.get(), 1);
    EXPECT_EQ(whole.m_dwCount, 300u);
    EXPECT_EQ(whole.m_fOrigin, -50.0f);

    // From another kind of presentation the copy keeps its own coordinate.
    CPhPresentation plain;
    CPhValueGraph fromPlain;
    fromPlain.Create(&plain, 1);
    EXPECT_EQ(fromPlain.m_fStep, 1.0f);
}

TEST(PhValueGraph, CoordinateTexts) {
    struct Case {
        float origin;
        float step;
        int weight;
        DWORD flags;
        const char* unit;
        PHCURPOS pos;
        const char* text;
    } const cases[] = {
        {10.0f, 0.5f, 0, 0, "Hz", {5, 0.0f}, "12.5 Hz"},
        {0.0f, 2.0f, 0, 0, "", {2, 0.5f}, "5.00 "},
        {10.0f, 0.5f, 0, ph::PH_VGRAPH_PRECISE, "", {5, 0.0f}, "12.50 "},
        {0.0f, 1000.0f, 1, 0, "V", {12, 0.0f}, "12.0 kV"},
        // a power factor coded as its deviation from 1
        {-0.2f, 0.1f, 0, ph::PH_VGRAPH_POWERFACTOR, "", {1, 0.0f}, "0.90 "},
        {-0.2f, 0.1f, 0, ph::PH_VGRAPH_POWERFACTOR, "", {3, 0.0f}, "0.90 "},
        {-0.2f, 0.1f, 0, ph::PH_VGRAPH_POWERFACTOR | ph::PH_VGRAPH_LC, "", {1, 0.0f}, "0.90C "},
        {-0.2f, 0.1f, 0, ph::PH_VGRAPH_POWERFACTOR | ph::PH_VGRAPH_LC, "", {3, 0.0f}, "0.90L "},
        // the sign as inductive or capacitive, the prefix after the mark
        {-3000.0f, 1000.0f, 1, ph::PH_VGRAPH_LC, "var", {0, 0.0f}, "3.00C kvar"},
        {-3000.0f, 1000.0f, 1, ph::PH_VGRAPH_LC, "var", {5, 0.0f}, "2.00L kvar"},
    };
    for (const Case& c : cases) {
        // The weight scales the number as well as choosing the prefix: 12 x 1000 with weight 1
        // reads 12.0 kV. A power factor is shown as 1 - |d|: position 1 gives d = -0.2 + 0.1 =
        // -0.1, position 3 gives +0.1, and both read 0.90. Only the C or L mark tells them apart.
        auto g = ValueGraph(c.origin, c.step, 10, c.weight);
        g->m_dwFlags = c.flags;
        std::strcpy(g->m_szCoordUnit, c.unit);
        CString text;
        g->GetCoordStr(text, c.pos);
        EXPECT_EQ(text, c.text) << c.origin << " " << c.pos.dwPos << " " << c.flags;
    }
    CString text;
    CPhValueGraph().GetMaxCoordStr(text);
    EXPECT_EQ(text, "999.9");
    fw::RecordingDC dc;
    EXPECT_EQ(CPhValueGraph().GetCoordSize(&dc), 5 * 8 + 7); // "33.33" in its font
}

TEST(PhValueGraph, ValueAxisAndGrid) {
    // 0 .. 250 on 480 pixels; "C" is 8 x 16 in the turned font: labels every 10.
    const auto turned = GraphFont(16, 900);
    const PhSignalGdi gdi{nullptr, turned.get(), 0x0000FF, 0x00FF00, 0xFF0000};
    const ph::ValueAxisInput in{0.0f, 1.0f, 0, 0, 250, 0, 0, 1};
    fw::RecordingDC dc;
    ph::PaintValueAxis(dc, RECT{0, 300, 480, 360}, in, 0, gdi);
    EXPECT_TRUE(Has(dc.Calls(), "SelectObject(pen 0,1,0x000000)"));
    EXPECT_TRUE(Has(dc.Calls(), "SetTextColor(0x000000)"));
    const auto axis = Drawing(dc.Calls());
    // Two calls draw the axis line; the 26 labels 0, 10, .. 250 take three each, two for the tick
    // and one for the text. 480 pixels over 250 positions put label 10 at 19.2, cut to 19.
    ASSERT_EQ(axis.size(), 2u + 26u * 3u);
    const std::vector<std::string> head = {
        "MoveTo(0,305)",         "LineTo(481,305)", // the axis line
        "MoveTo(0,305)",         "LineTo(0,313)",   // the tick of label 0
        "TextOut(-4,338,\"0\")",                    // at y0 + 1 + C.cy + h
        "MoveTo(19,305)",        "LineTo(19,313)",  "TextOut(15,338,\"10\")",
    };
    EXPECT_EQ(std::vector<std::string>(axis.begin(), axis.begin() + 8), head);
    EXPECT_EQ(axis.back(), "TextOut(476,338,\"250\")");

    // The recording accumulates; without this the axis calls would stand before those of the grid.
    dc.ClearCalls();
    ph::PaintValueGrid(dc, RECT{0, 20, 480, 300}, in, gdi);
    EXPECT_TRUE(Has(dc.Calls(), "SelectObject(pen 0,1,0x00FF00)"));
    const auto grid = Drawing(dc.Calls());
    ASSERT_EQ(grid.size(), 5u + 26u * 2u);
    EXPECT_EQ(grid[5], "MoveTo(0,20)");
    EXPECT_EQ(grid[6], "LineTo(0,300)");
    // the line at the right end is moved inside the frame
    EXPECT_EQ(grid[grid.size() - 2], "MoveTo(479,20)");

    // Power-factor labels through the presentation.
    auto g = ValueGraph(-0.5f, 0.01f, 101); // -0.5 .. 0.5
    // Position 0 is a deviation of -0.5 and position 100 one of +0.5, so both ends read 0.5. The
    // axis adds C and L with this flag alone, while GetCoordStr needs PH_VGRAPH_LC as well.
    g->m_dwFlags = ph::PH_VGRAPH_POWERFACTOR;
    fw::RecordingDC pf;
    const RECT strip{0, 300, 480, 360};
    g->PaintCoord(&pf, &strip);
    std::vector<std::string> texts;
    for (const auto& c : Drawing(pf.Calls())) {
        // Cuts off the coordinates; the rest runs from the opening quote to the closing bracket of
        // the call.
        if (c.rfind("TextOut", 0) == 0) texts.push_back(c.substr(c.find('"')));
    }
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts.front(), "\"0.5C\")");
    EXPECT_EQ(texts.back(), "\"0.5L\")");
}

TEST(PhValueGraph, AxesPaintedToAnImage) {
    SchemeColours colours;
    struct Case {
        const char* what;
        float origin;
        float step;
        DWORD first;
        DWORD last;
        bool labels;
    } const cases[] = {
        {"0 to 250", 0.0f, 1.0f, 0, 250, true},
        {"two positions", 0.0f, 1e-3f, 0, 1, true},
        {"one position", 0.0f, 1.0f, 5, 5, false},
        {"step 0", 5.0f, 0.0f, 0, 250, false},
        {"step not a number", 5.0f, std::numeric_limits<float>::quiet_NaN(), 0, 250, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto g = ValueGraph(c.origin, c.step, 300);
        g->m_dwFirst = c.first;
        g->m_dwLast = c.last;
        QImage image(560, 400, QImage::Format_RGB32);
        image.fill(Qt::white);
        const RECT plot{40, 40, 520, 300};
        const RECT strip{40, 300, 520, 400};
        {
            // The inner block ends the painting before the pixels are read. The fonts are declared
            // after the context they are given, so they are destroyed before it.
            fw::ImageDC dc(image);
            CPhFontsScope fonts(dc);
            g->PaintCoordRaster(&dc, &plot);
            g->PaintCoord(&dc, &strip);
        }
        // The axis line lies 5 below the top of the strip and is expected in every case, also
        // where nothing can be labelled.
        EXPECT_NE(image.pixel(200, 305), qRgb(255, 255, 255));
        int below = 0;
        // Starts below the axis line at 305, so only ticks and labels are counted.
        for (int y = 307; y < 400; ++y) {
            for (int x = 0; x < 560; ++x) below += image.pixel(x, y) != qRgb(255, 255, 255);
        }
        EXPECT_EQ(below > 0, c.labels) << below;
    }
}
