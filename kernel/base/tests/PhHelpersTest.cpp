/*
 * Pins the exact results of the helpers for numbers, texts, bytes and files, mostly through tables
 * of inputs and expected values. The number tests build on one another: the decimal exponent of a
 * value leads to a prefix index, and that to the printed text with its prefix. The text tests
 * cover cutting, letter case and the matching of class ids, with bytes above 127 and fields
 * lacking a terminator. The file tests copy between memory files and look for files in a temporary
 * folder. No state is shared between tests.
 */
#include "kernel/base/PhHelpers.h"

#include "framework/core/Exceptions.h"
#include "framework/core/File.h"
#include "framework/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>
#include <vector>

TEST(PhNumbers, NoValueMarker) {
    // Compares the bits, so the marker must be exactly the float nearest to 1e16.
    EXPECT_EQ(std::bit_cast<uint32_t>(PH_NOVALUE), 0x5A0E1BCAu);
    // Magnitudes from 1e15 up turn into the positive marker whatever their sign, and those below
    // 1e-12 turn into 0. Both limits are tested from each side: 9.9e14 and 1e-12 are kept.
    const struct {
        double in;
        float stored;
        int noValue;
    } cases[] = {
        {-2e15, 1e16f, 1}, {1e15, 1e16f, 1},   {9.9e14, 9.9e14f, 0}, {5e-13, 0.0f, 0},
        {-5e-13, 0.0f, 0}, {1e-12, 1e-12f, 0}, {-3.5, -3.5f, 0},     {0.0, 0.0f, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SETRNG(c.in), c.stored) << c.in;
        // As a float 1e15 is 999999986991104, a little under the limit, and must still give the
        // marker.
        EXPECT_EQ(SETRNG(static_cast<float>(c.in)), c.stored) << c.in;
        EXPECT_EQ(ISPWOFF(static_cast<float>(c.in)), c.noValue) << c.in;
    }
}

TEST(PhNumbers, DecimalMagnitudes) {
    // The exponent is that of the magnitude, rounded down: -950 lies between 100 and 1000, so it
    // gives 2 and the power 100. Zero, infinity and NaN have no usable exponent and give 0 and 1.
    const struct {
        float v;
        int log;
        float power;
    } cases[] = {
        {0.001f, -3, 0.001f},
        {-950.0f, 2, 100.0f},
        {0.0f, 0, 1.0f},
        {1.0f, 0, 1.0f},
        {1000.0f, 3, 1000.0f},
        {999.9f, 2, 100.0f},
        {1e16f, 16, 1e16f},
        {1e-45f, -45, 1e-45f},
        {std::numeric_limits<float>::infinity(), 0, 1.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0, 1.0f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetLogFloat(c.v), c.log) << c.v;
        EXPECT_FLOAT_EQ(GetPowFloat(c.v), c.power) << c.v;
    }
    // texts of damaged samples stay short
    EXPECT_LT(GetFloatStr(std::numeric_limits<float>::infinity(), 0, 100).GetLength(), 10);
    EXPECT_LT(GetFloatStr(std::numeric_limits<float>::quiet_NaN(), 1, 100).GetLength(), 10);
}

// Rounds to the steps 1, 2, 5 and 10 of a decade: 230 goes up to 500 or down to 200. A value
// already on a step, such as 100, stays.
TEST(PhNumbers, GetMaxFloorSteps) {
    const struct {
        float v;
        // How many digits after the leading one are kept before the rest is rounded: 1234 with 1
        // keeps 1200 and takes 34 up to 50, giving 1250.
        int digits;
        // Nonzero rounds down, 0 rounds up.
        int down;
        float result;
    } cases[] = {
        {230, 0, 0, 500},   {230, 0, 1, 200},
        {100, 0, 0, 100},   {0, 0, 0, 1},
        {0, 0, 1, 0},       {0.37f, 0, 0, 0.5f},
        {7, 0, 1, 5},       {12, 0, 1, 10},
        {1234, 1, 0, 1250}, {229, 2, 1, 229},
        {231, 2, 0, 232},   {1200, 1, 0, 1201}, // an exact value rounds the empty rest up by one
        {51, 0, 0, 100},    {19.9f, 0, 1, 10},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(GetMaxFloor(c.v, c.digits, c.down), c.result)
            << c.v << " digits " << c.digits << " down " << c.down;
}

TEST(PhNumbers, RoundFloat) {
    EXPECT_NEAR(RoundFloat(2.345f, 2), 2.35f, 1e-6);
    // Halves go towards positive infinity, not away from zero: -1.5 gives -1 and 2.5 gives 3.
    EXPECT_FLOAT_EQ(RoundFloat(-1.5f, 0), -1.0f);
    EXPECT_FLOAT_EQ(RoundFloat(2.5f, 0), 3.0f);
    EXPECT_NEAR(RoundFloat(1.23456f, 4), 1.2346f, 1e-6);
    // A negative number of decimals works like 0.
    EXPECT_FLOAT_EQ(RoundFloat(2.6f, -1), 3.0f);
}

// The index is the exponent divided by 3 and rounded down, so -1 already gives -1 and -4 gives -2.
// It stops at -6: -25 would otherwise give -9.
TEST(PhNumbers, PrefixIndexes) {
    const struct {
        int exponent;
        int index;
    } cases[] = {{0, 0}, {-1, -1}, {-3, -1}, {-4, -2},  {2, 0},
                 {3, 1}, {14, 4},  {12, 4},  {-18, -6}, {-25, -6}};
    for (const auto& c : cases) EXPECT_EQ(GetWeightNoFromLog(c.exponent), c.index) << c.exponent;
    // The way back from an index to its exponent is a multiplication by 3.
    EXPECT_EQ(GetWeightCoef(-6), -18);
    EXPECT_EQ(GetWeightCoef(4), 12);
    EXPECT_EQ(GetWeightStr(-6), "a");
    EXPECT_EQ(GetWeightStr(-2), "u");
    EXPECT_EQ(GetWeightStr(0), "");
    EXPECT_EQ(GetWeightStr(4), "T");
    // Indexes beyond -6 to 4 have no prefix and give an empty text.
    EXPECT_EQ(GetWeightStr(5), "");
    EXPECT_EQ(GetWeightStr(-7), "");
}

TEST(PhNumbers, GetFloatStrTexts) {
    // The tests run under a Czech locale: a decimal comma here would be a fault.
    const struct {
        float v;
        // Digits added to the usual three: 1234 shown in k is 1.23 with 0 and 1.234 with 1.
        int precise;
        // The prefix index to print in; 100 picks it from the value, so 0.0123 becomes 12.3 m.
        // With index 5 the last prefix T is used, and 1 shows as 0.00 T. The blank after the
        // number stays even when the prefix is empty.
        int index;
        const char* text;
    } cases[] = {
        {230, 0, 0, "230 "},         {1234, 0, 1, "1.23 k"},    {0.05f, 0, 0, "0.05 "},
        {1e16f, 0, 81, "10000 T"},   {-1234, 0, 1, "-1.23 k"},  {1234, 1, 1, "1.234 k"},
        {0.5f, 0, 0, "0.50 "},       {0.005f, 1, 0, "0.0050 "}, {0.0123f, 0, 100, "12.3 m"},
        {0, 0, 100, "0.0 "},         {999.9f, 0, 0, "1000 "},   {230e3f, 0, 100, "230 k"},
        {1.5e-6f, 0, 100, "1.50 u"}, {1, 0, 5, "0.00 T"}, // an index outside the table is bounded
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetFloatStr(c.v, c.precise, c.index), c.text)
            << c.v << " precise " << c.precise << " index " << c.index;
}

TEST(PhNumbers, IsinIntr) {
    // The bounds may come in either order, and the ends belong to the interval.
    EXPECT_EQ(IsinIntr(5, 1, 9), 1);
    EXPECT_EQ(IsinIntr(5, 9, 1), 1);
    EXPECT_EQ(IsinIntr(9, 9, 1), 1);
    EXPECT_EQ(IsinIntr(0, 9, 1), 0);
}

TEST(PhNumbers, IntersectLinesEdges) {
    const RECT rect{0, 0, 100, 50};
    // The crossing is interpolated along the line: from 10,10 to 30,70 the bottom edge y = 50 is
    // met at x = 10 + 20 * 40 / 60 = 23.
    const struct {
        int x1, y1, x2, y2;
        int crosses, x, y;
    } cases[] = {
        {-10, 20, 50, 20, 1, 0, 20},   // horizontal through the left edge
        {50, -10, 50, 60, 1, 50, 0},   // vertical through the top edge first
        {10, 10, 30, 70, 1, 23, 50},   // through the bottom edge, the division truncated
        {90, 10, 130, 30, 1, 100, 15}, // through the right edge
        {10, 10, 20, 20, 0, -1, -1},   // inside: no crossing
        {-10, -10, -20, 60, 0, -1, -1},
    };
    for (const auto& c : cases) {
        // Preset to -1 to show that a line without a crossing leaves both outputs alone.
        int x = -1;
        int y = -1;
        EXPECT_EQ(IntersectLines(rect, &x, &y, c.x1, c.y1, c.x2, c.y2), c.crosses)
            << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
    // products beyond 32 bits
    const RECT big{0, 0, 200000, 200000};
    int x = -1;
    int y = -1;
    // At the left edge y is 100000 + 1 * 100000 / 400000, truncated to 100000.
    EXPECT_EQ(IntersectLines(big, &x, &y, -100000, 100000, 300000, 100001), 1);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 100000);
}

TEST(PhTexts, WidthsAndCases) {
    CString text;
    // The text is brought to exactly the given width, by blanks on the right or by cutting; a
    // negative width counts as 0.
    ZarovStr(text, 3);
    EXPECT_EQ(text, "   ");
    text = "abcdef";
    ZarovStr(text, 3);
    EXPECT_EQ(text, "abc");
    ZarovStr(text, -1);
    EXPECT_EQ(text, "");

    char ung[] = "  ab ";
    // Trailing blanks go and letters are raised, but leading blanks stay.
    EXPECT_EQ(ToStrUng(ung), 2);
    EXPECT_STREQ(ung, "  AB");
    char blanks[] = "   ";
    EXPECT_EQ(ToStrUng(blanks), 0);
    EXPECT_STREQ(blanks, "");

    // only ASCII letters change ("Čaj" in Windows-1250)
    char mixed[] = "\xC8"
                   "aj Xy1";
    ToStrUpr(mixed);
    // The literal is split after the escape because the letter A is a hex digit and would be read
    // as part of it.
    EXPECT_STREQ(mixed, "\xC8"
                        "AJ XY1");
    ToStrLwr(mixed);
    EXPECT_STREQ(mixed, "\xC8"
                        "aj xy1");
}

// One splitting of comments serves the records' and the presentations' printing.
TEST(PhTexts, CommentLinesSkipControlCharactersAndBlankLines) {
    // Longer than the limit of 255 used below, so it must come out as 255 and 45 characters.
    const std::string longRun(300, 'w');
    const struct {
        std::string comment;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"one\r\n\r\ntwo", {"one", "two"}},
        // The first run is empty and is printed; later empty runs disappear.
        {"\r\nlead and trail\r\n", {"", "lead and trail"}},
        {"\r\n\t\x1f", {""}},
        {"a\tb\x01"
         "c",
         {"a", "b", "c"}},
        {"\xe8\xed\x9a"
         " x",
         {"\xe8\xed\x9a x"}}, // codes of 128 and above are printable
        {longRun, {std::string(255, 'w'), std::string(45, 'w')}},
        {std::string(255, 'w') + "\r\nx", {std::string(255, 'w'), "x"}},
    };
    for (const auto& c : cases) {
        // A run of exactly 255 characters followed by a line break must not leave an empty line
        // behind it.
        EXPECT_EQ(SplitCommentLines(c.comment.c_str(), 255), c.lines) << c.comment;
    }
    EXPECT_TRUE(SplitCommentLines(nullptr, 255).empty());
}

// The match is not symmetric and ignores case. A class without a dot accepts every id whose part
// before the first dot equals it, so Power.Cin.x is a Power; a class with a dot needs its own
// second part in the id, so plain Power is no Power.Cin.
TEST(PhTexts, ValueClassIds) {
    const struct {
        const char* id;
        const char* classId;
        int equal;
    } cases[] = {
        {"power.jal", "POWER", 1},
        {"Power", "Power.Cin", 0},
        {"Power.Cin", "power.cin", 1},
        {"Power.Cin", "Power.Jal", 0},
        {"Powe", "Power", 0},
        {"Voltage", "Power", 0},
        {"Power.Cin.x", "Power", 1},
        {"", "", 1},
        {".Cin", "", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsEqualValClass(c.id, c.classId), c.equal) << c.id << " / " << c.classId;

    // an id field of 32 bytes without its terminator: only 31 characters count
    struct {
        char id[32];
        // Lies right behind id, so a read running past the 32 bytes would pick up its text.
        char next[8];
    } record;
    std::memset(record.id, 'x', sizeof record.id);
    std::strcpy(record.next, "yyyy");
    // Reading the 32nd x, or the y's after it, would make the id longer than the class and give 0.
    EXPECT_EQ(IsEqualValClass(record.id, std::string(31, 'x').c_str()), 1);
}

TEST(PhBytes, RevertBytes) {
    const uint8_t in[4] = {1, 2, 3, 4};
    uint8_t out[4] = {9, 9, 9, 9};
    RevertBytes(out, in, 4);
    EXPECT_EQ(0, std::memcmp(out, "\x04\x03\x02\x01", 4));
    // Counts of zero and below write nothing, so out still holds the reversed bytes of the first
    // call.
    RevertBytes(out, in, 0);
    RevertBytes(out, in, -2);
    EXPECT_EQ(out[0], 4);
    RevertBytes(out, in, 1);
    EXPECT_EQ(out[0], 1);
}

TEST(PhFiles, CopyFilesFromTheCurrentPositions) {
    // More than one chunk of the copy buffer, from an offset, to the end of another file.
    std::vector<uint8_t> source((3u << 20) + 17);
    // The i / 251 term keeps the bytes from repeating every 256, so a misplaced chunk shows in the
    // comparison.
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 7 + i / 251);
    CMemFile src(source);
    CMemFile dst(std::vector<uint8_t>{'a', 'b', 'c'});
    src.Seek(5, CFile::begin);
    dst.SeekToEnd();
    // Starting at 5, this count stops 4 bytes before the end of the source, which shows that the
    // copy obeys the count and not the end of the file.
    const uint32_t count = static_cast<uint32_t>(source.size() - 9);
    CopyFiles(&dst, &src, count);
    std::vector<uint8_t> expected{'a', 'b', 'c'};
    expected.insert(expected.end(), source.begin() + 5, source.begin() + 5 + count);
    EXPECT_EQ(dst.Data(), expected);
    EXPECT_EQ(src.GetPosition(), 5u + count);

    CopyFiles(&dst, &src, 0);
    EXPECT_EQ(dst.Data(), expected);
}

TEST(PhFiles, CopyFilesPastTheSourceEndThrows) {
    // A count from a damaged head: the copy must not pass it off as done.
    CMemFile src(std::vector<uint8_t>(100, 1));
    CMemFile dst;
    try {
        // The source has only 100 bytes, so the copy has to end with an exception whose cause is
        // the end of the file; a normal return reaches FAIL.
        CopyFiles(&dst, &src, 0xFFFFFFF0u);
        FAIL() << "no exception";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::endOfFile);
    }
}

TEST(PhFiles, IsFileExist) {
    const fw::test::TempDir dir;
    const std::string path = dir.File("a.kme");
    EXPECT_EQ(IsFileExist(path.c_str()), 0);
    fw::ReplaceFileContents(path.c_str(), "x", 1);
    EXPECT_EQ(IsFileExist(path.c_str()), 1);
    // A missing folder on the way is an ordinary "no", not an error.
    EXPECT_EQ(IsFileExist(dir.File("missing/b.kme").c_str()), 0);
    EXPECT_EQ(IsFileExist(dir.Path().c_str()), 0); // a folder is no file
}
