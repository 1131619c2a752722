/*
 * Holds one report line and its archive form. SetTab grows the stop list, Fill sets text and
 * indent, and Serialize reads or writes the fields in one fixed order that both branches must
 * share.
 */
#include "kernel/export/PhReportLine.h"

#include "framework/core/Archive.h"

#include <algorithm>

IMPLEMENT_SERIAL(CPhReportLine, CObject, 0)

CPhReportLine::CPhReportLine(const char* text, int indent) {
    Fill(text, indent);
}

void CPhReportLine::SetTab(int index, int column) {
    if (index < 0) return;
    // A report has at most a few dozen columns; refuse absurd indexes rather than allocate.
    constexpr int kMaxTabs = 256;
    if (index >= kMaxTabs) return;
    // SetTab(2, 30) on a line without stops gives 0, 0, 30.
    if (static_cast<size_t>(index) >= m_tabs.size()) m_tabs.resize(static_cast<size_t>(index) + 1);
    m_tabs[static_cast<size_t>(index)] = static_cast<uint16_t>(std::clamp(column, 0, 0xFFFF));
}

void CPhReportLine::Fill(const char* text, int indent) {
    m_strText = text ? text : "";
    m_nIndent = indent;
    // Clears the open bit alone; other flags and the tab stops stay.
    m_dwFlags &= ~PH_REPORT_LINE_OPEN;
}

void CPhReportLine::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << m_dwFlags << m_nIndent << m_strText;
        ar << static_cast<uint16_t>(m_tabs.size());
        for (uint16_t tab : m_tabs) ar << tab;
        return;
    }
    uint32_t flags = 0;
    int indent = 0;
    CString text;
    uint16_t count = 0;
    ar >> flags >> indent >> text >> count;
    // Each stop takes 2 bytes; checking the count first keeps a damaged one from sizing the
    // vector.
    ar.CheckBytesLeft(uint64_t{count} * 2);
    std::vector<uint16_t> tabs(count);
    for (uint16_t& tab : tabs) ar >> tab;
    m_dwFlags = flags;
    m_nIndent = indent;
    m_strText = text;
    m_tabs = std::move(tabs);
}
