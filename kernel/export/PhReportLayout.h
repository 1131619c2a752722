#pragma once
// Column and page arithmetic of text reports, free of windows and devices. A report line is an
// indent and a text whose parts are separated by "@"; part 0 starts at the indent, part i >= 1 at
// tab stop i - 1 (columns counted in characters). A part beyond the last tab stop follows the
// part before it after one blank.

#include "framework/core/String.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace ph {

using ReportTabs = std::span<const uint16_t>;

// The parts of a report text, cut at every "@" (a text without "@" is one part).
std::vector<CString> SplitReportParts(const CString& text);

// The column (in characters) of every part; an empty `tabs` means none in force: one part at
// the indent, the text whole.
std::vector<int> ReportPartColumns(const std::vector<CString>& parts, int indent, ReportTabs tabs);

// One line of the text export, without its line end. With tab stops: every part padded or cut so
// that the next starts at its column. Without: indent blanks and the text as it is ("@" kept).
CString ReportExportLine(const CString& text, int indent, ReportTabs tabs);

// The width the screen needs for a line: the extent of its whole text or, with tab stops in
// force and at least one "@", the column of its last part times the character width plus the
// extent of that part. `extent` measures a text in device units.
int ReportLineWidth(const CString& text, ReportTabs tabs, int charWidth,
                    const std::function<int(const CString&)>& extent);

// Lines on one printed page: the printable height in lines less 3 (title and gap), at least 1.
int ReportLinesPerPage(int printableHeight, int lineHeight);
// Report pages for the lines, the last one possibly partial; 0 without lines.
int ReportPageCount(int lines, int linesPerPage);

// The printed page numbers of report pages from..to (1-based) with every page `copies` times in
// a row, and back from a printed page number to the report page (0-based).
struct PrintedRange {
    int first;
    int last;
};
PrintedRange ReportPrintedRange(int fromPage, int toPage, int copies);
int ReportPageOfPrinted(int printedPage, int copies);

} // namespace ph
