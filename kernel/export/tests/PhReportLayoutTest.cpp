// Column and page arithmetic of text reports.

#include "kernel/export/PhReportLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the pure text-report functions of namespace ph over tables of cases and compares exact
// results. One group turns a line with "@" between its parts into text on character tab stops, or
// into parts at measured positions. The other turns line heights, line counts and copies into
// pages. The measuring functions are small lambdas with a fixed width per character, so every
// expected position can be worked out by hand.
std::string Export(const char* text, int indent, std::vector<uint16_t> tabs) {
    return ph::ReportExportLine(text, indent, tabs).str();
}

} // namespace

TEST(PhReportLayout, ExportPadsOrCutsEachPartToItsTabStop) {
    struct Case {
        const char* what;
        const char* text;
        int indent;
        std::vector<uint16_t> tabs;
        std::string expected;
    };
    // With stops 10 and 25 the first part takes columns 0 to 9, "  Voltage" plus one blank, and
    // the second is padded to column 25. The indent counts as part of the first column: indent 4
    // with stop 6 leaves room for "ab" alone. The last part is neither padded nor cut.
    const Case cases[] = {
        {"three parts on stops 10 and 25",
         "Voltage@230 V@ok",
         2,
         {10, 25},
         "  Voltage 230 V          ok"},
        {"a first part longer than its stop is cut", "Transformer@x", 0, {5}, "Transx"},
        {"indent longer than the first part's room is cut too", "abcdef@x", 4, {6}, "    abx"},
        {"without tab stops the text stays whole", "a@b", 3, {}, "   a@b"},
        {"empty parts keep their columns", "@@x", 1, {3, 6}, "      x"},
        {"a part beyond the last stop follows after one blank", "a@b@c", 0, {4}, "a   b c"},
        {"an empty text with stops is the indent", "", 2, {10}, "  "},
        {"the last part is never cut", "a@long last part", 0, {2}, "a long last part"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Export(c.text, c.indent, c.tabs), c.expected) << c.what;
    }
}

TEST(PhReportLayout, PartsAndColumns) {
    // Two "@" in a row and one at the end each give an empty part. Parts are matched to stops by
    // index, so dropping an empty one would shift all later columns.
    const std::vector<CString> parts = ph::SplitReportParts("a@@bc@");
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0], "a");
    EXPECT_EQ(parts[1], "");
    EXPECT_EQ(parts[2], "bc");
    EXPECT_EQ(parts[3], "");
    EXPECT_EQ(ph::SplitReportParts("").size(), 1u);
}

TEST(PhReportLayout, LinePartsAtTheirStopsOrAfterTheMeasuredEnd) {
    // Characters 7 units wide as columns go, but each measured 5 wide (a narrow font's text).
    const auto extent = [](const CString& s) { return s.GetLength() * 5; };
    using P = ph::ReportPart;
    struct Case {
        const char* what;
        const char* text;
        int indent;
        std::vector<uint16_t> tabs;
        std::vector<P> parts;
    };
    // Positions are character counts times the width 7: indent 2 gives 14 and stop 8 gives 56.
    // Past the last stop the measured width counts instead: "BBB" starts at 28 and measures 15, so
    // "C" starts at 28 + 15 + 7 = 50 and "D" at 50 + 5 + 7 = 62.
    const Case cases[] = {
        {"parts at the indent and the stops",
         "a@@bc@",
         2,
         {8, 20, 30},
         {{"a", 14}, {"", 56}, {"bc", 140}, {"", 210}}},
        {"without stops one part, its @ kept", "A@B", 1, {}, {{"A@B", 7}}},
        {"beyond the last stop: one character after the previous end",
         "A@BBB@C@D",
         0,
         {4},
         {{"A", 0}, {"BBB", 28}, {"C", 28 + 15 + 7}, {"D", 50 + 5 + 7}}},
        {"a negative indent starts at the left edge", "x@y", -3, {2}, {{"x", 0}, {"y", 14}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ph::LayOutReportLine(c.text, c.indent, c.tabs, 7, extent), c.parts) << c.what;
    }
}

TEST(PhReportLayout, LineWidthOnTheScreen) {
    // Every character 7 units wide, as the character width c.
    const auto extent = [](const CString& s) { return s.GetLength() * 7; };
    struct Case {
        const char* what;
        const char* text;
        std::vector<uint16_t> tabs;
        int expected;
    };
    // The width is the start of the last part plus its measured length. For "ab@c@de" with the one
    // stop 5, "c" starts at 35 and ends at 42, "de" starts one character later at 49, and the line
    // is 49 + 14 = 63 wide.
    const Case cases[] = {
        {"no tab stops: the whole text, @ included", "ab@cd", {}, 5 * 7},
        {"no @: the whole text", "abcd", {10}, 4 * 7},
        {"last part at its stop", "ab@cd", {10}, 10 * 7 + 2 * 7},
        {"two stops", "a@b@cde", {4, 12}, 12 * 7 + 3 * 7},
        {"more parts than stops", "ab@c@de", {5}, (5 + 1 + 1) * 7 + 2 * 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ph::ReportLineWidth(c.text, c.tabs, 7, extent), c.expected) << c.what;
    }
}

TEST(PhReportLayout, PagesAndCopies) {
    struct PerPage {
        int height, lineHeight, expected;
    };
    // The expected numbers are the whole lines that fit less three, and at least 1: 439 / 10 gives
    // 43, so 40. A line height of 0 must not be divided by and gives 1.
    const PerPage perPage[] = {
        {430, 10, 40}, {439, 10, 40},
        {100, 25, 1},  {20, 10, 1}, // a font too large for the page still prints one line a page
        {500, 0, 1},
    };
    for (const PerPage& c : perPage) {
        EXPECT_EQ(ph::ReportLinesPerPage(c.height, c.lineHeight), c.expected)
            << c.height << "/" << c.lineHeight;
    }

    struct Count {
        int lines, perPage, expected;
    };
    const Count counts[] = {{100, 40, 3}, {80, 40, 2}, {81, 40, 3},
                            {1, 40, 1},   {0, 40, 0},  {5, 0, 5}};
    for (const Count& c : counts) {
        EXPECT_EQ(ph::ReportPageCount(c.lines, c.perPage), c.expected) << c.lines;
    }

    // Many copies never wrap the printed page numbers.
    const ph::PrintedRange huge = ph::ReportPrintedRange(2, 3, 1'000'000'000);
    // The first printed page is (2 - 1) * 1'000'000'000 + 1. The last would be 3'000'000'000,
    // which an int cannot hold, so it stops at INT32_MAX.
    EXPECT_EQ(huge.first, 1'000'000'001);
    EXPECT_EQ(huge.last, INT32_MAX);

    // 3 pages, 2 copies: the printer gets 6 pages, each report page twice in a row.
    const ph::PrintedRange all = ph::ReportPrintedRange(1, 3, 2);
    EXPECT_EQ(all.first, 1);
    EXPECT_EQ(all.last, 6);
    std::vector<int> pages;
    // Printed pages count from 1 but the report page returned counts from 0.
    for (int p = all.first; p <= all.last; ++p) pages.push_back(ph::ReportPageOfPrinted(p, 2));
    EXPECT_EQ(pages, (std::vector<int>{0, 0, 1, 1, 2, 2}));

    const ph::PrintedRange part = ph::ReportPrintedRange(2, 3, 3);
    // Pages 2 to 3 in 3 copies: page 1 would have used printed pages 1 to 3, so the range is 4 to
    // 9.
    EXPECT_EQ(part.first, 4);
    EXPECT_EQ(part.last, 9);
    EXPECT_EQ(ph::ReportPageOfPrinted(4, 3), 1);
    EXPECT_EQ(ph::ReportPageOfPrinted(9, 3), 2);
    const ph::PrintedRange one = ph::ReportPrintedRange(2, 2, 1);
    EXPECT_EQ(one.first, 2);
    EXPECT_EQ(one.last, 2);
}
