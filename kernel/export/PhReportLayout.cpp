/*
 * Turns report texts into positioned parts and line counts into pages. LayOutReportLine splits the
 * text and places each part; the export calls it with a character width of 1, so positions are
 * columns, while ReportLineWidth passes device units. The page functions are plain integer
 * arithmetic.
 */
#include "kernel/export/PhReportLayout.h"

#include "kernel/base/PhHelpers.h"

#include <algorithm>
#include <cstdint>

namespace ph {

std::vector<CString> SplitReportParts(const CString& text) {
    std::vector<CString> parts;
    int start = 0;
    // Empty parts are kept: "a@@b" gives "a", "", "b". There is at least one part, which callers
    // of back() rely on.
    for (;;) {
        const int at = text.Find('@', start);
        if (at < 0) break;
        parts.push_back(text.Mid(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.Mid(start));
    return parts;
}

std::vector<ReportPart> LayOutReportLine(const CString& text, int indent, ReportTabs tabs,
                                         int charWidth, const ReportExtent& extent) {
    const int x0 = std::max(indent, 0) * charWidth;
    if (tabs.empty()) return {ReportPart{text, x0}};
    std::vector<CString> parts = SplitReportParts(text);
    std::vector<ReportPart> out;
    out.reserve(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        int x = x0;
        // With stops {10} and width 8, "a@b@c" at indent 0 puts a at 0, b at 80 and c at 80 +
        // extent(b) + 8.
        if (i > 0 && i - 1 < tabs.size())
            x = tabs[i - 1] * charWidth;
        else if (i > 0)
            x = out.back().x + extent(out.back().text) + charWidth;
        out.push_back(ReportPart{std::move(parts[i]), x});
    }
    return out;
}

CString ReportExportLine(const CString& text, int indent, ReportTabs tabs) {
    const auto characters = [](const CString& s) { return s.GetLength(); };
    CString out;
    for (const ReportPart& part : LayOutReportLine(text, indent, tabs, 1, characters)) {
        ZarovStr(out, part.x); // cuts what runs past the column
        out += part.text;
    }
    return out;
}

int ReportLineWidth(const CString& text, ReportTabs tabs, int charWidth,
                    const ReportExtent& extent) {
    // The indent is not part of the width on either path.
    if (tabs.empty() || text.Find('@') < 0) return extent(text);
    const std::vector<ReportPart> parts = LayOutReportLine(text, 0, tabs, charWidth, extent);
    return parts.back().x + extent(parts.back().text);
}

int ReportLinesPerPage(int printableHeight, int lineHeight) {
    if (lineHeight <= 0) return 1;
    // Height 1000 and line height 30 give 33 - 3 = 30 lines.
    return std::max(printableHeight / lineHeight - 3, 1);
}

int ReportPageCount(int lines, int linesPerPage) {
    if (lines <= 0) return 0;
    linesPerPage = std::max(linesPerPage, 1);
    return lines / linesPerPage + (lines % linesPerPage ? 1 : 0);
}

PrintedRange ReportPrintedRange(int fromPage, int toPage, int copies) {
    const int64_t c = std::max(copies, 1);
    const auto page = [](int64_t n) { return int(std::clamp<int64_t>(n, 0, INT32_MAX)); };
    // Pages 2 to 3 in 3 copies are printed pages 4 to 9.
    return {page((int64_t{fromPage} - 1) * c + 1), page(int64_t{toPage} * c)};
}

int ReportPageOfPrinted(int printedPage, int copies) {
    // With 3 copies, printed pages 4 to 6 all give index 1, the second page.
    return (printedPage - 1) / std::max(copies, 1);
}

} // namespace ph
