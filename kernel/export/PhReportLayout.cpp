#include "kernel/export/PhReportLayout.h"

#include "kernel/base/PhHelpers.h"

#include <algorithm>

namespace ph {

std::vector<CString> SplitReportParts(const CString& text) {
    std::vector<CString> parts;
    int start = 0;
    for (;;) {
        const int at = text.Find('@', start);
        if (at < 0) break;
        parts.push_back(text.Mid(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.Mid(start));
    return parts;
}

std::vector<int> ReportPartColumns(const std::vector<CString>& parts, int indent, ReportTabs tabs) {
    std::vector<int> columns;
    columns.reserve(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i == 0) {
            columns.push_back(std::max(indent, 0));
        } else if (i - 1 < tabs.size()) {
            columns.push_back(tabs[i - 1]);
        } else {
            // No tab stop of its own: one blank after the part before it.
            columns.push_back(columns.back() + parts[i - 1].GetLength() + 1);
        }
    }
    return columns;
}

CString ReportExportLine(const CString& text, int indent, ReportTabs tabs) {
    if (tabs.empty()) return CString(' ', std::max(indent, 0)) + text;
    const std::vector<CString> parts = SplitReportParts(text);
    const std::vector<int> columns = ReportPartColumns(parts, indent, tabs);
    CString out;
    for (size_t i = 0; i < parts.size(); ++i) {
        ZarovStr(out, columns[i]); // cuts what runs past the column
        out += parts[i];
    }
    return out;
}

int ReportLineWidth(const CString& text, ReportTabs tabs, int charWidth,
                    const std::function<int(const CString&)>& extent) {
    const int lastAt = text.ReverseFind('@');
    if (tabs.empty() || lastAt < 0) return extent(text);
    const std::vector<CString> parts = SplitReportParts(text);
    const std::vector<int> columns = ReportPartColumns(parts, 0, tabs);
    return columns.back() * charWidth + extent(parts.back());
}

int ReportLinesPerPage(int printableHeight, int lineHeight) {
    if (lineHeight <= 0) return 1;
    return std::max(printableHeight / lineHeight - 3, 1);
}

int ReportPageCount(int lines, int linesPerPage) {
    if (lines <= 0) return 0;
    linesPerPage = std::max(linesPerPage, 1);
    return lines / linesPerPage + (lines % linesPerPage ? 1 : 0);
}

PrintedRange ReportPrintedRange(int fromPage, int toPage, int copies) {
    copies = std::max(copies, 1);
    return {(fromPage - 1) * copies + 1, toPage * copies};
}

int ReportPageOfPrinted(int printedPage, int copies) {
    return (printedPage - 1) / std::max(copies, 1);
}

} // namespace ph
