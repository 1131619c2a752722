/*
 * Checks a measuring scale as a value, as an archive record and as something painted. FillVoltage
 * and VoltageBytes describe the same scale once as an object and once as bytes, so a change to one
 * needs the same change in the other. The painting tests run against a recording context and
 * compare the calls as text, which makes the order of pen changes, lines and labels part of what
 * is checked. SetSize derives the grid step and label width from height and font, and GetSize and
 * the paint methods then work from those fields.
 */
#include "kernel/model/PhScale.h"

#include "framework/core/Archive.h"
#include "framework/core/File.h"
#include "framework/core/GdiObjects.h"
#include "framework/core/RecordingDC.h"
#include "kernel/model/PhScalePaint.h"
#include "kernel/testsupport/PhArchiveBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using phtest::ByteBuilder;

// A voltage scale whose every stored field differs from the others.
void FillVoltage(CPhScale& s) {
    s.InitNames("Voltage.L1", "U1", "V");
    // The three bits add up to 0x84100, the first value in VoltageBytes.
    s.m_dwFlags = 0x80000 | 0x4000 | 0x0100;
    s.m_nOrder = 1;
    s.m_fRangeMin = -0.5f;
    s.m_fRangeMax = 0.5f;
    s.m_fZoneMin = 0.207f;
    s.m_fZoneMax = 0.253f;
    s.m_dwSetting1 = 0x11111111;
    s.m_dwSetting2 = 0x22222222;
    s.m_dwSetting3 = 0x33333333;
    s.m_crColor = 0x00FF8040;
}

// The record is not in the order FillVoltage assigns: name and unit come before the class, and the
// third setting comes before the second. Its size is 4 + 16 + 16 + 32 + 4 + 4 x 4 + 4 x 4 = 104
// bytes.
std::vector<uint8_t> VoltageBytes() {
    ByteBuilder r;
    r.U32(0x84100).Text("U1", 16).Text("V", 16).Text("Voltage.L1", 32).U32(1);
    r.F32(-0.5f).F32(0.5f).F32(0.207f).F32(0.253f);
    r.U32(0x11111111).U32(0x33333333).U32(0x22222222).U32(0x00FF8040);
    return r.bytes;
}

// Searching backwards from position 0 can match at the very start only, so the rfind test means
// "begins with" and does not scan the rest of the call.
std::vector<std::string> CallsStarting(const fw::RecordingDC& dc, const char* prefix) {
    std::vector<std::string> out;
    for (const std::string& c : dc.Calls())
        if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
}

// A font 13 units high: the recording context measures "3" as 6 x 13.
std::unique_ptr<CFont> Font13() {
    auto font = std::make_unique<CFont>();
    LOGFONT lf{};
    // In a LOGFONT a negative height asks for the character height, without the internal leading a
    // positive cell height would include.
    lf.lfHeight = -13;
    font->CreateFontIndirect(&lf);
    return font;
}

} // namespace

TEST(PhScale, ConstructionValues) {
    const CPhScale s;
    EXPECT_EQ(s.m_dwFlags, 0u);
    EXPECT_STREQ(s.m_szName, "");
    EXPECT_EQ(s.m_nOrder, 0);
    EXPECT_EQ(s.m_fRangeMin, 0.0f);
    EXPECT_EQ(s.m_fRangeMax, 1.0f);
    EXPECT_EQ(s.m_fZoneMax, 1.0f);
    EXPECT_EQ(s.m_fDispMax, 1.0f);
    EXPECT_EQ(s.m_fGridStep, 1.0f);
    EXPECT_EQ(s.m_bWideLabels, 0);
    // This schema number is also the two zero bytes after the 0xFFFF tag in the by-reference test,
    // so raising it changes the expected header there.
    EXPECT_EQ(s.GetRuntimeClass()->m_wSchema, 0u);
}

TEST(PhScale, NamesCopiesAndComparisons) {
    CPhScale a;
    a.InitNames("Current.Phase.Long.Class.Name.XYZ", "Current of feeder", "A");
    EXPECT_STREQ(a.m_szClass, "Current.Phase.Long.Class.Name.X"); // 31 characters kept
    // The field holds 16 bytes including the terminator, so the 17 characters of "Current of
    // feeder" lose their last two.
    EXPECT_STREQ(a.m_szName, "Current of feed");
    EXPECT_STREQ(a.m_szUnit, "A");

    CPhScale v;
    FillVoltage(v);
    v.m_fDispMin = -3;
    v.m_fDispMax = 7;
    v.m_fGridStep = 0.25f;
    v.m_bWideLabels = 1;
    CPhScale copy;
    copy.Create(&v);
    // Comparing the stored bytes covers the stored fields at once. The display range, grid step
    // and label width are not in the record and need their own checks below.
    EXPECT_EQ(phtest::StoreSerialized(copy), phtest::StoreSerialized(v));
    EXPECT_EQ(copy.m_fDispMin, -3.0f);
    EXPECT_EQ(copy.m_fDispMax, 7.0f);
    EXPECT_EQ(copy.m_fGridStep, 0.25f);
    EXPECT_EQ(copy.m_bWideLabels, 1);
    EXPECT_EQ(copy.IsEqualWith(&v), 1);

    // equal means class, order, name and unit, exactly
    struct Change {
        const char* what;
        void (*apply)(CPhScale&);
        int equal;
    } const changes[] = {
        {"range", [](CPhScale& s) { s.m_fRangeMax = 99; }, 1},
        {"colour", [](CPhScale& s) { s.m_crColor = 1; }, 1},
        {"order", [](CPhScale& s) { s.m_nOrder = 0; }, 0},
        {"class case", [](CPhScale& s) { s.InitNames("voltage.L1", "U1", "V"); }, 0},
        {"name", [](CPhScale& s) { s.InitNames("Voltage.L1", "U2", "V"); }, 0},
        {"unit", [](CPhScale& s) { s.InitNames("Voltage.L1", "U1", "kV"); }, 0},
    };
    for (const Change& c : changes) {
        CPhScale other;
        // A fresh copy for each case keeps one change from hiding or causing the result of the
        // next.
        other.Create(&v);
        c.apply(other);
        EXPECT_EQ(other.IsEqualWith(&v), c.equal) << c.what;
    }
    // Unlike IsEqualWith, this test ignores case and accepts the leading part of the class:
    // "voltage" matches "Voltage.L1", while "Voltage.L2" does not.
    EXPECT_EQ(v.IsFromClass("voltage"), 1);
    EXPECT_EQ(v.IsFromClass("Voltage.L2"), 0);
}

TEST(PhScale, TextsInTheDecimalOrder) {
    CPhScale s;
    s.InitNames("Voltage", "U", "V");
    s.m_fRangeMax = 23000;
    // The order counts powers of 1000. A maximum of 23000 gives order 1, so 1234 is written as
    // 1.23 kV and a grid step of 500 as 0.5kV.
    s.SetWeightViaMax();
    EXPECT_EQ(s.m_nOrder, 1);
    EXPECT_EQ(s.GetStringVal(1234), "1.23 kV");
    EXPECT_EQ(s.GetTitle(), "U[kV]");
    s.m_fGridStep = 500;
    EXPECT_EQ(s.GetRasterStr(), "0.5kV/d");
    s.m_nOrder = 0;
    s.InitNames("Current", "I", "A");
    s.m_fGridStep = 0.25f;
    EXPECT_EQ(s.GetRasterStr(), "0.25A/d");
    s.m_fGridStep = 2;
    EXPECT_EQ(s.GetRasterStr(), "2A/d");
    // an order from a damaged file selects the nearest prefix and power
    s.m_nOrder = 9;
    // Orders are limited at both ends before they select a prefix: 9 becomes 4, "T", and -100 ends
    // at "a".
    EXPECT_EQ(s.GetOrder(), 4);
    EXPECT_EQ(s.GetTitle(), "I[TA]");
    s.m_nOrder = -100;
    EXPECT_EQ(s.GetPrefixUnit(), "aA");
}

TEST(PhScale, RangeFittedToDataSetsTheDisplayRange) {
    CPhScale s;
    s.m_nOrder = 2;
    s.m_fDispMin = -7;
    s.m_fDispMax = 7;
    // no value had data: 0 .. 10, display range and order as they were
    s.SetRangeViaMinMax(1e16f, -1e16f);
    // A minimum of 1e16 with a maximum of -1e16 is what a search for extremes holds when it met no
    // value. The odd display range and order set above show that this case touches the range
    // alone.
    EXPECT_EQ(s.m_fRangeMin, 0.0f);
    EXPECT_EQ(s.m_fRangeMax, 10.0f);
    EXPECT_EQ(s.m_fDispMin, -7.0f);
    EXPECT_EQ(s.m_fDispMax, 7.0f);
    EXPECT_EQ(s.m_nOrder, 2);

    // The range end goes up to the next 1-2-5 value in the chosen order: 23 kilo becomes 50 kilo,
    // or 50000.
    s.SetRangeViaMinMax(0, 23000);
    EXPECT_EQ(s.m_nOrder, 1);
    EXPECT_EQ(s.m_fRangeMax, 50000.0f);
    EXPECT_EQ(s.m_fDispMin, 0.0f);
    EXPECT_EQ(s.m_fDispMax, 50000.0f);
    // Data below zero is fitted as its mirror image: 230 goes up to 500, which gives -500 .. 0.
    s.SetRangeViaMinMax(-230, -10);
    EXPECT_EQ(s.m_nOrder, 0);
    EXPECT_EQ(s.m_fDispMin, -500.0f);
    EXPECT_EQ(s.m_fDispMax, 0.0f);
}

TEST(PhScaleArchive, RecordBytesAndRoundTrip) {
    CPhScale s;
    FillVoltage(s);
    s.m_fDispMin = 3; // not stored
    s.m_fGridStep = 0.1f;
    const std::vector<uint8_t> bytes = phtest::StoreSerialized(s);
    ASSERT_EQ(bytes.size(), CPhScale::kRecordSize);
    EXPECT_EQ(bytes, VoltageBytes());

    CPhScale loaded;
    // A value found nowhere in the record shows that loading really overwrites the display range
    // and does not just leave a fitting default.
    loaded.m_fDispMin = 42;
    phtest::LoadSerialized(loaded, bytes);
    EXPECT_EQ(phtest::StoreSerialized(loaded), bytes);
    EXPECT_EQ(loaded.IsEqualWith(&s), 1);
    EXPECT_EQ(loaded.m_dwSetting2, 0x22222222u);
    EXPECT_EQ(loaded.m_dwSetting3, 0x33333333u);
    // a loaded scale shows its stored range
    EXPECT_EQ(loaded.m_fDispMin, -0.5f);
    EXPECT_EQ(loaded.m_fDispMax, 0.5f);
}

TEST(PhScaleArchive, ByReferenceUnderItsClassName) {
    fw::RegisterClasses({RUNTIME_CLASS(CPhScale)});
    CPhScale s;
    FillVoltage(s);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.WriteObject(&s);
        // The archive is closed before the file's bytes are looked at, so that nothing is still
        // held in its buffer.
        ar.Close();
    }
    ByteBuilder head;
    // The header is the new-class tag 0xFFFF, schema 0 and the name length 8, each 16 bits with
    // the low byte first. The name follows without a terminator.
    head.bytes = {0xFF, 0xFF, 0x00, 0x00, 0x08, 0x00};
    head.Text("CPhScale", 8);
    std::vector<uint8_t> expected = head.bytes;
    const std::vector<uint8_t> record = VoltageBytes();
    expected.insert(expected.end(), record.begin(), record.end());
    EXPECT_EQ(file.Data(), expected);

    CMemFile in(file.Detach());
    CArchive ar(&in, CArchive::load);
    bool created = false;
    // ReadObject hands back a new object that the caller must delete, so it goes straight into a
    // unique_ptr.
    std::unique_ptr<CObject> ob(ar.ReadObject(RUNTIME_CLASS(CPhScale), &created));
    ASSERT_TRUE(created);
    EXPECT_EQ(static_cast<CPhScale*>(ob.get())->IsEqualWith(&s), 1);
}

TEST(PhScaleArchive, DamagedRecordsAreRefusedOrContained) {
    // a short record is an archive error and leaves the scale as it was
    std::vector<uint8_t> bytes = VoltageBytes();
    // With just the last byte missing, the fields before the colour can still be read. The scale
    // must keep its constructed values all the same, so loading may not assign fields until the
    // whole record has arrived.
    bytes.resize(CPhScale::kRecordSize - 1);
    CPhScale s;
    // The exception is caught by hand because its cause is checked too, which EXPECT_THROW cannot
    // do.
    try {
        phtest::LoadSerialized(s, bytes);
        ADD_FAILURE() << "short record loaded";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    }
    EXPECT_STREQ(s.m_szName, "");
    EXPECT_EQ(s.m_fRangeMax, 1.0f);

    // texts filled to their ends are cut, never read past
    bytes = VoltageBytes();
    // Bytes 4 to 67 are the name, unit and class, 16 + 16 + 32 bytes. Filling them removes each
    // terminator, so loading has to set its own in the last place of each text.
    std::fill(bytes.begin() + 4, bytes.begin() + 68, 'x');
    phtest::LoadSerialized(s, bytes);
    EXPECT_EQ(std::strlen(s.m_szName), 15u);
    EXPECT_EQ(std::strlen(s.m_szUnit), 15u);
    EXPECT_EQ(std::strlen(s.m_szClass), 31u);
}

TEST(PhScalePaint, SizesItsStripFromTheFont) {
    const std::unique_ptr<CFont> font = Font13();
    fw::RecordingDC dc;
    CPhScale s;
    s.InitNames("Voltage", "U", "V");
    s.m_fDispMax = 500;
    // A height of 312 with text 13 high leaves room for 312 / 26 = 12 steps. 500 / 12 is about
    // 41.7, and the next value of the 1-2-5 series is 50.
    s.SetSize(&dc, 312, font.get());
    EXPECT_EQ(s.m_fGridStep, 50.0f);
    EXPECT_EQ(s.m_bWideLabels, 1);
    EXPECT_NE(dc.GetCurrentFont(), font.get()); // selected only while measuring
    // "33333." is 6 x 6 wide, the title "U[V]" 4 x 6
    EXPECT_EQ(s.GetSize(&dc, font.get()), 38);
    // This flag adds a letter to the sample label and the negative minimum adds a sign, so the
    // width grows from 6 to 8 characters: 8 x 6 + 2 = 50.
    s.m_dwFlags = 0x20;
    s.m_fDispMin = -500;
    EXPECT_EQ(s.GetSize(&dc, font.get()), 50); // "33333.C-"
    s.InitNames("Voltage", "Voltage L1-L2", "V");
    // The title now has 16 characters against 8 in the sample label, and the wider of the two sets
    // the strip's width.
    EXPECT_EQ(s.GetSize(&dc, font.get()), 6 * 16 + 2); // "Voltage L1-L2[V]"
    s.m_fDispMin = 0;
    s.m_fDispMax = 1;
    // 200 / 26 gives 7 steps, and 1 / 7 is about 0.143, which goes up to 0.2.
    s.SetSize(&dc, 200, font.get());
    EXPECT_FLOAT_EQ(s.m_fGridStep, 0.2f);
}

TEST(PhScalePaint, AxisTicksLabelsAndTitleOnBothSides) {
    const std::unique_ptr<CFont> font = Font13();
    CPhScale s;
    s.InitNames("Voltage", "U", "V");
    s.m_crColor = 0x123456;
    s.m_fGridStep = 0.2f;
    s.m_bWideLabels = 1;
    PHPAINTSCL rec;
    // The strip is 200 rows high with its bottom at 240. The value 0.2 lies 40 rows up, and
    // truncating -40 + 0.1 gives -39, hence row 201. Labels start 6 rows above their tick, half
    // the text height of 13, hence 195.
    rec.rect = RECT{10, 40, 60, 240};
    const PhScaleGdi gdi{font.get(), 0x00AA00};

    struct Case {
        int side;
        std::vector<std::string> first;
        std::string title;
        int result;
    } const cases[] = {
        // left: axis at the right edge, ticks and labels end left of it
        {0,
         {"MoveTo(60,40)", "LineTo(60,240)", "MoveTo(60,240)", "LineTo(57,240)",
          "TextOut(38,234,\"0.0\")", "MoveTo(60,201)", "LineTo(57,201)", "TextOut(38,195,\"0.2\")"},
         "TextOut(37,16,\"U[V]\")",
         36},
        // right: axis at the left edge
        {1,
         {"MoveTo(10,40)", "LineTo(10,240)", "MoveTo(10,240)", "LineTo(13,240)",
          "TextOut(17,234,\"0.0\")", "MoveTo(10,201)", "LineTo(13,201)", "TextOut(17,195,\"0.2\")"},
         "TextOut(10,16,\"U[V]\")",
         36},
    };
    for (const Case& c : cases) {
        fw::RecordingDC dc;
        rec.nSide = c.side;
        EXPECT_EQ(s.Paint(&dc, &rec, gdi), c.result) << c.side;
        std::vector<std::string> drawn;
        for (const std::string& call : dc.Calls())
            if (call.rfind("MoveTo", 0) == 0 || call.rfind("LineTo", 0) == 0 ||
                call.rfind("TextOut", 0) == 0)
                drawn.push_back(call);
        // The size is asserted first because the next lines take the first eight calls and the
        // last one. Eight calls are the axis line and two ticks of three calls each.
        ASSERT_GE(drawn.size(), c.first.size() + 1);
        EXPECT_EQ(std::vector<std::string>(drawn.begin(), drawn.begin() + 8), c.first);
        EXPECT_EQ(drawn.back(), c.title);
        const std::vector<std::string> labels = CallsStarting(dc, "TextOut");
        EXPECT_EQ(labels.size(), 7u) << "six labels and the title";
        EXPECT_NE(labels[5].find("\"1.0\""), std::string::npos) << labels[5];
        // pen and font restored: nothing of ours stays selected
        EXPECT_NE(dc.GetCurrentPen(), nullptr);
        // Colour 0 is that of the context's initial pen, so the scale's own pen 0x123456 must have
        // been deselected by now.
        EXPECT_EQ(dc.GetCurrentPen()->LogPen().lopnColor, 0u);
        EXPECT_NE(dc.GetCurrentFont(), font.get());
        EXPECT_EQ(dc.GetBkMode(), TRANSPARENT);
    }
}

TEST(PhScalePaint, ColourOfTheAxis) {
    CPhScale s;
    s.m_crColor = 0x123456;
    struct Case {
        uint32_t flags;
        int mono;
        const char* pen;
    } const cases[] = {{0, 0, "SelectObject(pen 0,1,0x123456)"},
                       {0x4, 0, "SelectObject(pen 0,1,0x00AA00)"},
                       {0x4, 1, "SelectObject(pen 0,1,0x000000)"}};
    for (const Case& c : cases) {
        fw::RecordingDC dc;
        PHPAINTSCL rec;
        rec.dwFlags = c.flags;
        rec.bMono = c.mono;
        rec.rect = RECT{0, 20, 40, 120};
        s.Paint(&dc, &rec, PhScaleGdi{nullptr, 0x00AA00});
        // Calling front() on an empty vector is undefined, so the test has to stop here if nothing
        // was recorded.
        ASSERT_FALSE(dc.Calls().empty());
        EXPECT_EQ(dc.Calls().front(), c.pen);
    }
}

TEST(PhScalePaint, GridHasAZeroLineAndNoLineAtTheMaximum) {
    const std::unique_ptr<CFont> font = Font13();
    CPhScale s;
    s.m_fDispMin = -1;
    s.m_fDispMax = 1;
    s.m_fGridStep = 0.5f;
    fw::RecordingDC dc;
    const RECT plot{100, 0, 300, 100};
    s.PaintRaster(&dc, &plot, 0x808080, 0x0000FF, font.get());
    // The rows for -1, -0.5, 0 and 0.5 are 100, 76, 51 and 26; the maximum 1 gets no line. The
    // zero line has its own pen, and the grid pen is selected again before the arrow at the left
    // edge, which reaches 6 rows above and below row 51.
    const std::vector<std::string> expected = {
        "SelectObject(pen 0,1,0x808080)",
        "SetBkMode(1)",
        "MoveTo(100,100)",
        "LineTo(300,100)",
        "MoveTo(100,76)",
        "LineTo(300,76)",
        "SelectObject(pen 0,1,0x0000FF)",
        "MoveTo(100,51)",
        "LineTo(300,51)",
        "SelectObject(pen 0,1,0x808080)",
        "MoveTo(100,45)",
        "LineTo(113,51)",
        "LineTo(100,57)",
        "MoveTo(100,26)",
        "LineTo(300,26)",
    };
    std::vector<std::string> drawn;
    // Font selections are dropped so that the comparison does not depend on when the label font is
    // selected.
    for (const std::string& call : dc.Calls())
        if (call.rfind("SelectObject(font", 0) != 0) drawn.push_back(call);
    ASSERT_GE(drawn.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(drawn.begin(), drawn.begin() + expected.size()), expected);
    // Grid lines end at the right edge, 300, while the arrow's strokes end at 113 and 100 and are
    // not counted.
    EXPECT_EQ(CallsStarting(dc, "LineTo(300").size(), 4u);
    EXPECT_NE(dc.GetCurrentFont(), font.get());
}

TEST(PhScalePaint, ToleranceZoneAsBandOrDashedLines) {
    CPhScale s;
    s.m_fDispMin = 0;
    s.m_fDispMax = 100;
    const RECT plot{10, 0, 110, 200};
    // Zone rows are exact: over 200 rows, 50 lies at 100 and 20 at 160, without the small offset
    // that moves tick rows. The higher value has the smaller row and so forms the top of the band.
    struct Case {
        float zmin, zmax;
        int bar;
        std::vector<std::string> calls;
    } const cases[] = {
        {120, 150, 1, {}}, // above the display range: nothing
        {120, 150, 0, {}},
        {20, 50, 1, {"SetBkMode(1)", "FillRect(10,100,110,160 brush 0,0x00FF00,0)"}},
        {20,
         50,
         0,
         {"SetBkMode(1)", "SelectObject(pen 1,1,0x00FF00)", "MoveTo(10,100)", "LineTo(110,100)",
          "MoveTo(10,160)", "LineTo(110,160)", "SelectObject(pen 0,1,0x000000)"}},
        // edges outside the display range draw no line
        {-5,
         150,
         0,
         {"SetBkMode(1)", "SelectObject(pen 1,1,0x00FF00)", "SelectObject(pen 0,1,0x000000)"}},
    };
    for (const Case& c : cases) {
        fw::RecordingDC dc;
        s.m_fZoneMin = c.zmin;
        s.m_fZoneMax = c.zmax;
        s.PaintPasy(&dc, &plot, 0x00FF00, c.bar);
        // The whole list is compared, so the dashed case must also put the earlier pen back, even
        // when both edges lie outside and no line is drawn.
        EXPECT_EQ(dc.Calls(), c.calls) << c.zmin << " " << c.zmax << " " << c.bar;
    }
}

TEST(PhScalePaint, EmptyDisplayRangePaintsAxisAndTitleOnly) {
    CPhScale s;
    // With minimum and maximum equal there is no span to divide by, so no tick row can be worked
    // out. The single text counted below is the title.
    s.m_fDispMin = s.m_fDispMax = 5;
    fw::RecordingDC dc;
    PHPAINTSCL rec;
    rec.rect = RECT{0, 20, 40, 120};
    s.Paint(&dc, &rec, PhScaleGdi{});
    EXPECT_EQ(CallsStarting(dc, "TextOut").size(), 1u);
    const RECT plot{0, 20, 200, 120};
    // Paint has already recorded the axis as a LineTo, which would make the checks for an empty
    // list fail.
    dc.ClearCalls();
    s.PaintRaster(&dc, &plot, 0, 0xFF, nullptr);
    s.PaintPasy(&dc, &plot, 0, 1);
    EXPECT_TRUE(CallsStarting(dc, "LineTo").empty());
    EXPECT_TRUE(CallsStarting(dc, "FillRect").empty());
}
