#pragma once
// The page arithmetic of the presentation view's printing: framework pages and copies, the
// pages of a graph print by zoom mode, the rows of a numerical print and the legend's places
// (header lines are laid out as report lines, PhReportLayout.h). Pure functions; the printing steps
// are in PhPresViewPrint.cpp.

#include "framework/core/WinTypes.h"
#include "kernel/view/PhPresView.h"

#include <span>
#include <vector>

namespace ph {

// Framework pages of the logical pages first .. last (from 1), each printed `copies` times in
// a row: (first - 1) * copies + 1 .. last * copies.
struct PrintPageRange {
    UINT from = 1;
    UINT to = 1;
    bool operator==(const PrintPageRange&) const = default;
};
PrintPageRange FrameworkPages(UINT first, UINT last, int copies);
// The logical page (from 0) that framework page n (from 1) prints.
int LogicalPage(UINT frameworkPage, int copies);

// Graph print: the page count and whether "Displayed only" is offered, by zoom mode.
struct GraphPaging {
    int pages = 1;
    bool displayedOffered = false;
    bool operator==(const GraphPaging&) const = default;
};
GraphPaging CountGraphPages(DWORD zoomMode, DWORD count, DWORD pageSpan, size_t markCount);
// The span page p (from 0) of a graph print shows in zoom mode 1 (page span) or 2 (marks);
// any other mode leaves `current`.
PosSpan GraphPageSpan(int page, DWORD zoomMode, DWORD count, DWORD pageSpan,
                      std::span<const DWORD> marks, PosSpan current);

// Numerical print. Page 0 prints the header down to kNumHeaderLines line heights, every page
// has its title line and the column titles; a row needs its whole line height above the page
// bottom. The rows that really fit a page of `pageHeight` (page 0 may hold none, the later
// pages at least 1).
inline constexpr int kNumHeaderLines = 14;
int NumericRowsOnPage(int page, int pageHeight, int lineHeight);
// Pages for `rows` positions (at least 1).
int NumericPageCount(DWORD rows, int pageHeight, int lineHeight);
// The first position page p prints.
DWORD NumericFirstRow(int page, DWORD firstVisible, int pageHeight, int lineHeight);

// The legend of the shown values: one or two columns at the page's top right, below the
// title line. Widths are the widest name, value text and comment.
struct LegendLayout {
    int width = 0; // G, one column
    bool twoColumns = false;
    std::vector<POINT> rows; // where each value's name is written
    int bottom = 0;          // the y below the lowest row
};
LegendLayout LayOutLegend(const RECT& page, int charWidth, int lineHeight, int values,
                          int nameWidth, int valueWidth, int commentWidth, bool cursorShown);

} // namespace ph
