#pragma once
// Column and page arithmetic of text reports, free of windows and devices. A report line is an
// indent and a text whose parts are separated by "@"; part 0 starts at the indent, part i >= 1 at
// tab stop i - 1 (columns counted in characters). A part beyond the last tab stop follows the
// part before it one character width after its end. Without tab stops in force a line is one
// part, its "@" kept. The report's export, its painting and the presentation view's printed
// header lines all lay their lines out by LayOutReportLine.

#include "framework/core/String.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace ph {

using ReportTabs = std::span<const uint16_t>;

// The parts of a report text, cut at every "@" (a text without "@" is one part).
std::vector<CString> SplitReportParts(const CString& text);

// Measures a text in device units.
using ReportExtent = std::function<int(const CString&)>;

// One part of a laid-out line: its text and where it starts (from the line's left edge).
struct ReportPart {
    CString text;
    int x = 0;
    bool operator==(const ReportPart&) const = default;
};
// The parts of a line with `charWidth` units to a character column, `extent` measuring the end
// of a part that the next one (beyond the last tab stop) follows.
std::vector<ReportPart> LayOutReportLine(const CString& text, int indent, ReportTabs tabs,
                                         int charWidth, const ReportExtent& extent);

// One line of the text export, without its line end. With tab stops: every part padded or cut so
// that the next starts at its column. Without: indent blanks and the text as it is ("@" kept).
CString ReportExportLine(const CString& text, int indent, ReportTabs tabs);

// The width the screen needs for a line: the extent of its whole text or, with tab stops in
// force and at least one "@", the column of its last part times the character width plus the
// extent of that part. `extent` measures a text in device units.
int ReportLineWidth(const CString& text, ReportTabs tabs, int charWidth,
                    const ReportExtent& extent);

// Lines on one printed page: the printable height in lines less 3 (title and gap), at least 1.
int ReportLinesPerPage(int printableHeight, int lineHeight);
// Report pages for the lines, the last one possibly partial; 0 without lines.
int ReportPageCount(int lines, int linesPerPage);

// The printed page numbers of report pages from..to (1-based) with every page `copies` times in
// a row (computed in 64 bits, at most INT32_MAX), and back from a printed page number to the
// report page (0-based).
struct PrintedRange {
    int first;
    int last;
};
PrintedRange ReportPrintedRange(int fromPage, int toPage, int copies);
int ReportPageOfPrinted(int printedPage, int copies);

} // namespace ph
