#pragma once
// CPhReportLine: one line of a text report: an indent, a text whose columns are separated by "@"
// and, when the line sets them, its own tab stops (columns of parts 2, 3, ... in characters),
// which stay in force for the lines after it until one sets its own.
//
// Archive (schema 0), little-endian:
//   u32 flags, i32 indent, counted string text, u16 tab-stop count n, n x u16 tab stops.

#include "framework/core/Object.h"
#include "framework/core/String.h"

#include <cstdint>
#include <span>
#include <vector>

// The line has tab stops but no text yet: the next PrintText fills it.
inline constexpr uint32_t PH_REPORT_LINE_OPEN = 0x8000;

class CPhReportLine : public CObject {
    DECLARE_SERIAL(CPhReportLine)
public:
    CPhReportLine() = default;
    CPhReportLine(const char* text, int indent);

    bool IsOpen() const { return (m_dwFlags & PH_REPORT_LINE_OPEN) != 0; }
    uint32_t GetFlags() const { return m_dwFlags; }
    int GetIndent() const { return m_nIndent; }
    const CString& GetText() const { return m_strText; }
    bool HasTabs() const { return !m_tabs.empty(); }
    std::span<const uint16_t> GetTabs() const { return m_tabs; }

    // Opens an empty line to receive tab stops.
    void Open() { m_dwFlags |= PH_REPORT_LINE_OPEN; }
    // Tab stop `index` at `column`; the array grows as needed (stops between stay 0). A negative
    // index is ignored; the column is kept within 0..65535.
    void SetTab(int index, int column);
    // Gives the line its text and indent and closes it.
    void Fill(const char* text, int indent);

    void Serialize(CArchive& ar) override;

private:
    uint32_t m_dwFlags = 0;
    int m_nIndent = 0;
    CString m_strText;
    std::vector<uint16_t> m_tabs;
};
