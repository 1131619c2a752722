/*
 * Works out how a presentation is divided into printed pages, without drawing anything. The
 * framework's page numbers start at 1 and count copies, while the other functions use logical
 * pages from 0; FrameworkPages and LogicalPage convert between the two. Graph pages follow the
 * zoom mode, numeric pages follow the line height, and the legend is laid out as a list of row
 * positions. Sums run in 64 bits where the inputs could overflow.
 */
#include "kernel/view/PhPresPrintPages.h"

#include "kernel/model/PhPresentation.h"

#include <algorithm>
#include <cstdint>

namespace {

// Title line and column titles take 2 line heights each above the first row; page 0 starts
// its column titles at kNumHeaderLines.
inline constexpr int kTitleLines = 2;
inline constexpr int kColumnTitleLines = 2;

// Expects a non-negative `a` and a positive `b`: 7 by 3 gives 9 / 3 = 3, and 6 by 3 gives 8 / 3 =
// 2.
int64_t CeilDiv(int64_t a, int64_t b) {
    return (a + b - 1) / b;
}

} // namespace

ph::PrintPageRange ph::FrameworkPages(UINT first, UINT last, int copies) {
    const int64_t c = std::max(copies, 1);
    const int64_t f = std::max<UINT>(first, 1);
    // With 2 copies, pages 2 to 3 become framework pages 3 to 6. A last page before the first is
    // raised to it, so the range is not empty.
    const int64_t l = std::max<int64_t>(last, f);
    return {UINT((f - 1) * c + 1), UINT(std::min<int64_t>(l * c, UINT32_MAX))};
}

int ph::LogicalPage(UINT frameworkPage, int copies) {
    // Page 0 is caught first, because subtracting 1 from it would wrap around. With 2 copies,
    // framework pages 3 and 4 both give logical page 1.
    if (frameworkPage == 0) return 0;
    return int((frameworkPage - 1) / UINT(std::max(copies, 1)));
}

ph::GraphPaging ph::CountGraphPages(DWORD zoomMode, DWORD count, DWORD pageSpan, size_t markCount) {
    if (zoomMode == PH_ZOOM_INTERVAL && pageSpan > 0) {
        int64_t pages = count / pageSpan;
        // Neighbouring pages share their border position, so count - 1 steps have to be covered.
        // With a span of 50, 101 positions need 2 pages (0 to 50, 50 to 100) and 102 need 3.
        if (int64_t{pageSpan} * pages < int64_t{count} - 1) ++pages;
        return {int(std::max<int64_t>(pages, 1)), true};
    }
    if (zoomMode == PH_ZOOM_MARKS) return {int(std::max<size_t>(markCount, 1)), true};
    return {1, false};
}

ph::PosSpan ph::GraphPageSpan(int page, DWORD zoomMode, DWORD count, DWORD pageSpan,
                              std::span<const DWORD> marks, PosSpan current) {
    const int64_t end = count > 0 ? int64_t{count} - 1 : 0;
    const int64_t p = std::max(page, 0);
    if (zoomMode == PH_ZOOM_INTERVAL) {
        const int64_t first = std::min(p * pageSpan, end);
        const int64_t last = std::min((p + 1) * pageSpan, end);
        return {DWORD(first), DWORD(last)};
    }
    if (zoomMode == PH_ZOOM_MARKS) {
        const size_t k = size_t(p);
        // A page runs from its mark to the next one, and the last page to the end. Without marks,
        // page 0 covers everything from position 0.
        const int64_t first = k < marks.size() ? std::min<int64_t>(marks[k], end) : 0;
        const int64_t last = k + 1 < marks.size() ? std::min<int64_t>(marks[k + 1], end) : end;
        return {DWORD(first), DWORD(last)};
    }
    return current;
}

int ph::NumericRowsOnPage(int page, int pageHeight, int lineHeight) {
    if (lineHeight <= 0) return 1;
    // Row k of a page is at top + (start + k) line heights and must end above the bottom. Page
    // 0 may hold none under its header; the later pages hold at least one, so printing ends.
    const int64_t start = (page == 0 ? kNumHeaderLines : kTitleLines) + int64_t{kColumnTitleLines};
    // On a later page of height 1000 with line height 20, this gives 50 - 4 - 1 = 45 rows. The
    // last one ends at 980; one more would touch the bottom at 1000.
    const int64_t fit = CeilDiv(pageHeight, lineHeight) - start - 1;
    return int(std::clamp<int64_t>(fit, page == 0 ? 0 : 1, INT32_MAX));
}

int ph::NumericPageCount(DWORD rows, int pageHeight, int lineHeight) {
    const int64_t first = NumericRowsOnPage(0, pageHeight, lineHeight);
    const int64_t later = NumericRowsOnPage(1, pageHeight, lineHeight);
    const int64_t rest = std::max<int64_t>(int64_t{rows} - first, 0);
    // The divisor is at least 1 because later pages hold at least one row. With 100 rows, 40 on
    // page 0 and 45 on later ones, the result is 1 + 2 = 3.
    return int(std::min<int64_t>(1 + CeilDiv(rest, later), INT32_MAX));
}

DWORD ph::NumericFirstRow(int page, DWORD firstVisible, int pageHeight, int lineHeight) {
    if (page <= 0) return firstVisible;
    const int64_t first = NumericRowsOnPage(0, pageHeight, lineHeight);
    const int64_t later = NumericRowsOnPage(1, pageHeight, lineHeight);
    // Page 0 has its own capacity, so it is added separately: from row 10, with 40 and then 45
    // rows a page, page 2 starts at row 95.
    const int64_t row = int64_t{firstVisible} + first + (page - 1) * later;
    return DWORD(std::min<int64_t>(row, UINT32_MAX));
}

ph::LegendLayout ph::LayOutLegend(const RECT& page, int charWidth, int lineHeight, int values,
                                  int nameWidth, int valueWidth, int commentWidth,
                                  bool cursorShown) {
    LegendLayout lay;
    lay.width = commentWidth + 2 * charWidth + valueWidth + nameWidth;
    if (cursorShown) lay.width += charWidth;
    lay.twoColumns = int64_t{page.right} - charWidth - page.left >= 2 * int64_t{lay.width};
    const int top = page.top + 2 * lineHeight;
    int x = page.right - (lay.twoColumns ? 2 * lay.width : lay.width);
    int y = top;
    lay.bottom = top;
    for (int k = 0; k < values; ++k) {
        // An odd count puts the extra row in the right column: 5 values split into 2 and 3. A
        // single value goes straight to the right column.
        if (lay.twoColumns && k == values / 2) {
            lay.bottom = std::max(lay.bottom, y);
            x += lay.width;
            y = top;
        }
        lay.rows.push_back(POINT{x, y});
        y += lineHeight;
    }
    // The columns can differ in length, so the bottom is the lower of the two.
    lay.bottom = std::max(lay.bottom, y);
    return lay;
}
