/*
 * Tests of the telegram event: its signal bits, the names it finds through its system, its
 * one-line text, its size and painting, copying and archiving. A case usually builds an event with
 * Telegram(), calls a method and compares the result with literal values. Painting is checked
 * first against the call strings of a recording context with fixed character sizes. It is then
 * checked against pixels of an image, where positions are computed from the measured font. Signals
 * are numbered from 0, while the names and texts count from 1.
 */
#include "kernel/model/PhTlgEvent.h"

#include "framework/core/RecordingDC.h"
#include "framework/gui/PainterDC.h"
#include "kernel/base/PhTimeFunc.h"
#include "kernel/model/PhTlgSystems.h"
#include "kernel/model/tests/PhEventTestSupport.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using phtest::ByteBuilder;

namespace {

// 15 March 2024 10:30:05, a Friday
int64_t MarchTime() {
    // The third field, the day of the week, is left at 0. The painting tests still expect "Fr", so
    // the weekday has to come from the time value.
    return OurMktime(SYSTEMTIME{2024, 3, 0, 15, 10, 30, 5, 0});
}

std::unique_ptr<CPhTlgEvent> Telegram(int type, int64_t time, std::initializer_list<int> bits) {
    auto e = std::make_unique<CPhTlgEvent>();
    e->m_nType = type;
    e->m_time = time;
    // Signal s is bit s % 8 of byte s / 8, lowest bit first: signal 9 sets 0x02 in byte 1. Nothing
    // checks s here, so callers keep to 0 to 47.
    for (const int s : bits) e->m_bySignals[s / 8] |= static_cast<uint8_t>(1 << (s % 8));
    return e;
}

std::string Repeat(const std::string& part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += part;
    return out;
}

std::string Text(const std::unique_ptr<CPhTlgEvent>& e, int full) {
    // Starts with old text, so GetString has to replace it even when the result is empty.
    CString text("stale");
    e->GetString(text, full);
    return text.str();
}

} // namespace

TEST(CPhTlgEvent, NewTelegramHasNoRecordingAndNoSignals) {
    CPhTlgEvent e;
    EXPECT_EQ(e.m_nRecording, -1);
    for (int s = 0; s < PH_TLG_MAX_SIGNALS; ++s) EXPECT_FALSE(e.IsSigSet(s)) << s;
    EXPECT_FALSE(e.IsSigSet(-1));
    EXPECT_FALSE(e.IsSigSet(48));
}

// Here the whole type value counts: 17 is unknown although its low four bits are 1, while the
// one-line text looks at those bits alone. Unknown types fall back to "?" and 44 signals.
TEST(CPhTlgEvent, SystemsTable) {
    const struct {
        int type;
        const char* name;
        int count;
        int valid;
    } cases[] = {
        {0, "?", 44, 0},     {1, "I-M", 44, 1},        {2, "I-I", 44, 1}, {3, "I-Ik", 44, 1},
        {4, "Ric-b", 48, 1}, {5, "Sem50", 48, 1},      {6, "?", 44, 0},   {17, "?", 44, 0},
        {-1, "?", 44, 0},    {0x7FFFFFFF, "?", 44, 0},
    };
    for (const auto& c : cases) {
        const auto e = Telegram(c.type, 0, {});
        CString name;
        e->GetTypeName(name);
        EXPECT_EQ(name, c.name) << c.type;
        EXPECT_EQ(e->GetSigCount(), c.count) << c.type;
        EXPECT_EQ(e->IsValidTlg(), c.valid) << c.type;
    }
}

// In system 1 the number is s / 4 + 1 and the letters repeat after twelve signals: 16 gives 16 %
// 12 = 4, the letter E, and the number 5. In system 2 the Z/V pairs start at 12, so 43 is (43 -
// 12) / 2 + 1 = 16, with V for the second of the pair.
TEST(CPhTlgEvent, SignalNames) {
    const struct {
        int type;
        int sig;
        const char* name;
    } cases[] = {
        {1, 0, "A1"},    {1, 4, "E2"},   {1, 8, "J3"},  {1, 11, "M3"},  {1, 12, "A4"},
        {1, 16, "E5"},   {1, 43, "H11"}, {0, 4, "E2"},  {2, 3, "A4"},   {2, 4, "B1"},
        {2, 11, "B8"},   {2, 12, "1Z"},  {2, 13, "1V"}, {2, 43, "16V"}, {4, 0, "1"},
        {4, 44, "45"},   {5, 47, "48"},  {1, 44, ""},   {1, -1, ""},    {4, 48, ""},
        {99, 43, "H11"},
    };
    for (const auto& c : cases) {
        // A signal out of range must clear the name. The limit depends on the system: 44 is
        // refused for type 1 but is "45" for type 4.
        CString name("stale");
        Telegram(c.type, 0, {})->GetSigName(name, c.sig);
        EXPECT_EQ(name, c.name) << c.type << " " << c.sig;
    }
    // system 3 names its signals as system 2
    for (int s = 0; s < 44; ++s) {
        CString two, three;
        Telegram(2, 0, {})->GetSigName(two, s);
        Telegram(3, 0, {})->GetSigName(three, s);
        EXPECT_EQ(two, three) << s;
    }
}

// A time of 0 leaves the date out. An unset signal keeps its place as "_", so in system 2 the
// signals 12 and 15 give "1Z2V", and 16 with 17 give "3s" followed by "__" for the empty pair 4.
TEST(CPhTlgEvent, OneLineTexts) {
    const std::string when = "15.3.2024, 10:30:05";
    const struct {
        std::unique_ptr<CPhTlgEvent> e;
        int full;
        std::string text;
    } cases[] = {
        // I-M: group number, then each command's letter or "_"
        {Telegram(1, MarchTime(), {0, 4}), 1,
         when + "@1A___@2E___@3____@4____@5____@6____@7____@8____@9____@10____@11____"},
        {Telegram(1, MarchTime(), {8, 43}), 1,
         when + "@1____@2____@3J___@4____@5____@6____@7____@8____@9____@10____@11___H"},
        {Telegram(1, MarchTime(), {0, 4}), 0, when},
        {Telegram(1, 0, {0}), 0, ""},
        // I-I and I-Ik: A1-A4, B1-B8, then Z/V pairs, "s" for both
        {Telegram(2, 0, {0, 5, 12, 15}), 1, "@A1___@B_2______@1Z2V" + Repeat("@____", 7)},
        {Telegram(3, 0, {3, 11, 16, 17, 42, 43}), 1,
         "@A___4@B_______8@____@3s__" + Repeat("@____", 5) + "@__16s"},
        {Telegram(2, 0, {42}), 1, "@A____@B________" + Repeat("@____", 7) + "@__16Z"},
        // Ric-b and Sem50: all 48 signals by number, in groups of four
        {Telegram(4, 0, {44}), 1, Repeat("@____", 11) + "@45___"},
        {Telegram(5, MarchTime(), {0, 9, 10, 47}), 1,
         when + "@1___@____@_1011_" + Repeat("@____", 8) + "@___48"},
        // unknown systems: "@???" whether full or not
        {Telegram(0, MarchTime(), {0}), 0, when + "@???"},
        {Telegram(0, MarchTime(), {0}), 1, when + "@???"},
        {Telegram(0, 0, {}), 0, "@???"},
        {Telegram(9, 0, {0}), 1, "@???"},
        {Telegram(-1, 0, {0}), 1, "@???"},
        // the type's low four bits name the system of the text
        {Telegram(17, 0, {0}), 1,
         "@1A___@2____@3____@4____@5____@6____@7____@8____@9____"
         "@10____@11____"},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(c.e, c.full), c.text) << c.text;
}

// The columns that fit are cut to a multiple of 4 but stay at least 4, and the rows are rounded
// up. For width 359, 359 / 30 = 11 becomes 8 columns, and 44 signals then need 6 rows.
TEST(CPhTlgEvent, SignalBlockGeometry) {
    // names up to 24 x 16: marks 6 high, cells 30 x 22
    const struct {
        CSize name;
        int width;
        int count;
        int columns;
        int rows;
    } cases[] = {
        {{24, 16}, 400, 44, 12, 4},  // 13 cells fit: cut to a multiple of 4
        {{24, 16}, 360, 44, 12, 4},  // exactly 12 fit
        {{24, 16}, 359, 44, 8, 6},   //
        {{24, 16}, 100, 44, 4, 11},  // narrower than four cells: still four
        {{24, 16}, -5, 44, 4, 11},   // a negative width too
        {{24, 16}, 2000, 44, 44, 1}, // never more than the signals raised to a multiple of 4
        {{24, 16}, 2000, 48, 48, 1}, //
        {{24, 16}, 250, 48, 8, 6},   //
        {{24, 16}, 2000, 3, 4, 1},   //
        {{0, 0}, 100, 44, 44, 1},    // a context that measures nothing
        {{24, 16}, 400, 0, 4, 0},    // no signals
    };
    for (const auto& c : cases) {
        const PhTlgBlockGeometry g = GetPhTlgBlockGeometry(c.name, c.width, c.count);
        EXPECT_EQ(g.columns, c.columns) << c.width << " " << c.count;
        EXPECT_EQ(g.rows, c.rows) << c.width << " " << c.count;
        if (c.name.cx == 24) {
            EXPECT_EQ(g.markHeight, 6);
            EXPECT_EQ(g.Size(), CSize(c.columns * 30, c.rows * 22));
        }
    }
}

// The recording context measures 8 x 16 per character in its default font.
TEST(CPhTlgEvent, ItemHeightIsCaptionAndOneAndAHalfBlocks) {
    // At width 400 the block has 12 columns and 4 rows, 360 x 88. The item height is the caption's
    // 16, the block's 88 and another half block of 44.
    fw::RecordingDC dc;
    const auto e = Telegram(2, MarchTime(), {0});
    EXPECT_EQ(e->GetSigSize(dc), CSize(24, 16)); // "10Z"
    EXPECT_EQ(e->GetCaptSize(dc, 400), 16);
    EXPECT_EQ(e->GetTlgSize(dc, 400), CSize(360, 88));
    EXPECT_EQ(e->GetSize(dc, 400), 16 + 88 + 44);
    EXPECT_EQ(Telegram(4, 0, {})->GetSigSize(dc), CSize(16, 16));
}

TEST(CPhTlgEvent, PaintsCaptionAndSignalBlock) {
    fw::RecordingDC dc;
    const auto e = Telegram(2, MarchTime(), {0, 13});
    // The result is the height used: the caption, 4 rows of cells and one row more. The block
    // starts at x = 8, so 392 pixels remain; 392 / 30 = 13 cells fit and 12 are used.
    EXPECT_EQ(e->Paint(dc, CRect(0, 0, 400, 300), 0x0000FF, 0xFFFFFF), 16 + 5 * 22);

    const std::vector<std::string>& calls = dc.Calls();
    auto has = [&](const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    };
    EXPECT_TRUE(has("SetBkMode(1)"));
    EXPECT_TRUE(has("FillRect(0,0,400,300 brush 0,0xFFFFFF,0)"));
    EXPECT_TRUE(has("SelectObject(pen 0,1,0x0000FF)"));
    // caption at one "C" from the left: the system, then the day, date and time
    EXPECT_TRUE(has("TextOut(8,0,\"I-I\")"));
    EXPECT_TRUE(has("TextOut(48,0,\"Fr,15.3.2024,10:30:05\")"));
    // 12 columns of 30 x 22 cells below the caption; a set signal's mark is filled
    EXPECT_TRUE(has("TextOut(8,16,\"A1\")"));
    EXPECT_TRUE(has("FillRect(8,32,32,38 brush 0,0x0000FF,0)"));
    EXPECT_TRUE(has("TextOut(38,16,\"A2\")"));
    EXPECT_TRUE(has("Polyline(38,32 61,32 61,37 38,37 38,32)"));
    // signal 13 ("1V") opens the second row
    EXPECT_TRUE(has("TextOut(38,38,\"1V\")"));
    EXPECT_TRUE(has("FillRect(38,54,62,60 brush 0,0x0000FF,0)"));
    // Signal 43 stands in column 43 % 12 = 7 of row 43 / 12 = 3: x = 8 + 7 * 30 = 218 and y = 16 +
    // 3 * 22 = 82.
    EXPECT_TRUE(has("TextOut(218,82,\"16V\")"));
    // The three fills are the background and the two set signals; the other 44 - 2 = 42 signals
    // are outlined.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.rfind("FillRect", 0) == 0; }),
              3);
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.rfind("Polyline", 0) == 0; }),
              42);
    // the pen selected before is selected again at the end
    EXPECT_EQ(calls.back(), "SelectObject(pen 0,1,0x000000)");
}

TEST(CPhTlgEvent, BlockBottomIsOneRowBelowTheCells) {
    fw::RecordingDC dc;
    const auto e = Telegram(5, 0, {});
    CRect block(10, 20, 130, 500); // 4 columns of 20 x 20 cells (names "48": 16 x 16)
    // PaintTlgBits changes the rectangle it is given: 120 pixels hold 6 cells, cut to 4 columns,
    // so 48 signals take 12 rows and the bottom moves to 20 + 13 * 20 = 280.
    e->PaintTlgBits(dc, block, 0);
    EXPECT_EQ(block, CRect(10, 20, 130, 20 + (12 + 1) * 20));
}

TEST(CPhTlgEvent, UnknownSystemPaintsAsSystemZero) {
    fw::RecordingDC dc;
    // The fallback system has 44 signals, so the set signal 47 lies beyond the painted ones and 44
    // outlines are expected.
    const auto e = Telegram(200, MarchTime(), {47});
    e->Paint(dc, CRect(0, 0, 400, 300), 0, 0xFFFFFF);
    const auto& calls = dc.Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "TextOut(8,0,\"?\")"), calls.end());
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.rfind("Polyline", 0) == 0; }),
              44);
}

namespace {

// A subclass that paints extra caption text, as a recorder's own telegram does.
class CaptionExtTelegram final : public CPhTlgEvent {
public:
    void PaintTlgCaptExt(CDC& dc, int x, int y) const override { dc.TextOut(x, y, "ext", 3); }
};

} // namespace

TEST(CPhTlgEvent, CaptionExtensionFollowsTheTime) {
    fw::RecordingDC dc;
    CaptionExtTelegram e;
    e.m_nType = 1;
    e.m_time = MarchTime();
    EXPECT_EQ(e.PaintTlgCapt(dc, 100, 7), 16);
    // 5 characters for the system, then "Fr,15.3.2024,10:30:05" (21) and 5 more
    EXPECT_EQ(dc.Calls().back(), "TextOut(348,7,\"ext\")"); // 100 + 40 + 26 * 8
}

TEST(CPhTlgEvent, CreateCopiesTelegramFieldsOnlyFromATelegram) {
    const auto source = Telegram(3, MarchTime(), {1, 46});
    source->m_dwFlags = PH_EVENT_SELECTED;
    source->m_nRecording = 12;
    CPhTlgEvent copy;
    copy.Create(source.get());
    EXPECT_EQ(copy.m_dwFlags, PH_EVENT_SELECTED);
    EXPECT_EQ(copy.m_nType, 3);
    EXPECT_EQ(copy.m_time, MarchTime());
    EXPECT_EQ(copy.m_nRecording, 12);
    EXPECT_TRUE(copy.IsSigSet(1) && copy.IsSigSet(46));

    CPhEvent plain;
    plain.m_nType = 1;
    // The base fields are taken over, so the type becomes 1, but an object used again keeps the
    // telegram fields of its earlier copy.
    copy.Create(&plain);
    EXPECT_EQ(copy.m_nType, 1);
    EXPECT_EQ(copy.m_nRecording, 12); // a plain event has no telegram fields to give
}

TEST(CPhTlgEventArchive, GoldenBytesAndRoundTrip) {
    eventtest::RegisterEventClasses();
    const auto e = Telegram(4, MarchTime(), {0, 9, 47});
    e->m_dwFlags = PH_EVENT_SELECTED;
    e->m_nRecording = 0x01020304;
    const auto expected = ByteBuilder()
                              .NewClass("CPhTlgEvent")
                              .U32(PH_EVENT_SELECTED)
                              .I32(4)
                              .I64(MarchTime())
                              .U32(0x01020304)
                              .U8(0x01)
                              .U8(0x02)
                              .U8(0)
                              .U8(0)
                              .U8(0)
                              .U8(0x80)
                              .bytes;
    // The class header takes 17 bytes, 11 of them the name. The fields take 4 + 4 + 8 + 4 + 6 =
    // 26. The truncation loop below starts at 17 and relies on this split.
    ASSERT_EQ(expected.size(), 17u + 26u);
    EXPECT_EQ(phtest::StoreObject(e.get()), expected);

    const auto loaded = phtest::LoadObject<CPhTlgEvent>(RUNTIME_CLASS(CPhTlgEvent), expected);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_dwFlags, PH_EVENT_SELECTED);
    EXPECT_EQ(loaded->m_nType, 4);
    EXPECT_EQ(loaded->m_time, MarchTime());
    EXPECT_EQ(loaded->m_nRecording, 0x01020304);
    for (int s = 0; s < 48; ++s) EXPECT_EQ(loaded->IsSigSet(s), e->IsSigSet(s)) << s;

    // a telegram cut anywhere in its fields is refused
    for (size_t cut = 17; cut < expected.size(); ++cut) {
        // The copies have 17 to 42 bytes: the class header is whole, so the exception has to come
        // from reading the fields.
        std::vector<uint8_t> truncated(expected.begin(), expected.begin() + cut);
        EXPECT_THROW(phtest::LoadObject<CPhTlgEvent>(RUNTIME_CLASS(CPhTlgEvent), truncated),
                     CArchiveException)
            << cut;
    }
}

// On real pixels: a set signal's mark is filled, an unset one only outlined.
TEST(CPhTlgEvent, MarksOnAnImage) {
    // Black is not among the colours given to Paint, so a white pixel later proves that the
    // background was painted there.
    QImage image(500, 300, QImage::Format_RGB32);
    image.fill(Qt::black);
    const auto e = Telegram(1, MarchTime(), {0});
    QPoint set, unset;
    {
        fw::ImageDC dc(image);
        const CSize c = dc.GetTextExtent("C", 1);
        const CSize name = e->GetSigSize(dc);
        const int used = e->Paint(dc, CRect(0, 0, 500, 300), RGB(255, 0, 0), RGB(255, 255, 255));
        // Repeats the layout inside Paint: the block starts one "C" from the left and gets the
        // remaining width. A different width here could give other rows and wrong sample points.
        const PhTlgBlockGeometry g = GetPhTlgBlockGeometry(name, 500 - c.cx, 44);
        // With at least 3 pixel rows in a mark, its middle row lies between the top and bottom
        // lines of an outline, so an unset mark shows the background there.
        ASSERT_GE(g.markHeight, 3);
        EXPECT_EQ(used, c.cy + (g.rows + 1) * g.rowHeight);
        const int markY = c.cy + g.nameHeight + g.markHeight / 2;
        set = QPoint(c.cx + g.nameWidth / 2, markY);
        unset = QPoint(c.cx + g.cellWidth + g.nameWidth / 2, markY);
    } // the context's painter ends here
    EXPECT_EQ(image.pixel(set), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(unset), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(499, 299), qRgb(255, 255, 255)); // the whole item on the background
}
