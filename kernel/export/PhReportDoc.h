#pragma once
// CPhReportDoc: a text report made line by line by the document that created it (SetTab for
// the line's new tab stops, then PrintText), shown by CPhReportView and exported as a text file.
// It is never saved. When it goes it tells its creator (command 21174), which forgets it.

#include "framework/core/Resources.h"
#include "framework/gui/Document.h"
#include "kernel/model/PhPrintLine.h"
#include "kernel/export/PhReportLine.h"

#include <array>
#include <memory>
#include <span>
#include <vector>

// Sent to the creator document when its report is destroyed.
inline constexpr UINT ID_PH_REPORT_CLOSED = 21174;
// Export to a text file.
inline constexpr UINT ID_PH_REPORT_EXPORT = 48224;

// String resources of reports.
inline constexpr unsigned IDS_PH_WRONG_PAGES = 22138;
inline constexpr unsigned IDS_PH_PAGE_NUMBER = 23011;
std::span<const fw::StringResource> PhReportStrings();

inline constexpr int PH_REPORT_TITLES = 5;
inline constexpr int PH_REPORT_PRINT_TITLE = 4; // printed at the top of every page

class CPhReportDoc : public CDocument, public IPhPrintLine {
    DECLARE_DYNCREATE(CPhReportDoc)
public:
    CPhReportDoc();
    ~CPhReportDoc() override;

    // Composing.
    // Tab stop `index` of the open last line (a new open line is appended when the last one is
    // not open).
    void SetTab(int index, int column) override;
    // Fills and closes the open last line, or appends a closed line; a null text is empty.
    void PrintText(const char* text, int indent) override;

    int GetLineCount() const { return static_cast<int>(m_lines.size()); }
    const CPhReportLine* GetLine(int index) const;
    // The tab stops in force on line `index`: those of the nearest line at or before it that
    // has its own; empty when none has.
    std::span<const uint16_t> GetTabsInForce(int index) const;

    CString& Title(int index) { return m_strTitles.at(static_cast<size_t>(index)); }
    const CString& Title(int index) const { return m_strTitles.at(static_cast<size_t>(index)); }

    CDocument* GetCreator() const { return m_pCreator; }
    void SetCreator(CDocument* creator) { m_pCreator = creator; }

    // Writes the lines to a text file, columns padded to their tab stops, lines ended by CR LF,
    // text in the system's code page. The file is written aside and renamed over the old one;
    // FALSE, the old file as it was and the user told (IDS_PH_CANNOT_WRITE), when it cannot be
    // written.
    BOOL ExportToFile(const char* path);
    // The file's bytes.
    std::vector<uint8_t> MakeExportText() const;

    // The print title and the lines (no command saves or loads a report).
    void Serialize(CArchive& ar) override;

    // Never modified, never saved.
    BOOL IsModified() override { return FALSE; }
    BOOL DoSave(const char* lpszPathName, BOOL bReplace = TRUE) override;

protected:
    void OnExport();

    DECLARE_MESSAGE_MAP()

private:
    std::array<CString, PH_REPORT_TITLES> m_strTitles;
    std::vector<std::unique_ptr<CPhReportLine>> m_lines;
    CDocument* m_pCreator = nullptr;
};
