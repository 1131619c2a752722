/*
 * Collects report lines, lays them out as export text and serializes them. SetTab and PrintText
 * work on the last line: SetTab leaves it open for more stops, PrintText fills and closes it. Tab
 * stops are stored only on the line that set them, so later lines find theirs by looking back.
 * Export runs from OnExport through ExportToFile to MakeExportText, which builds the bytes before
 * the file is touched.
 */
#include "kernel/export/PhReportDoc.h"

#include "framework/core/Archive.h"
#include "framework/core/File.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/base/PhProfile.h"
#include "kernel/export/PhReportLayout.h"

#include <algorithm>
#include <exception>

IMPLEMENT_DYNCREATE(CPhReportDoc, CDocument)

BEGIN_MESSAGE_MAP(CPhReportDoc, CDocument)
ON_COMMAND(ID_PH_REPORT_EXPORT, OnExport)
END_MESSAGE_MAP()

namespace {

constexpr fw::StringResource kStrings[] = {
    {IDS_PH_WRONG_PAGES, "Print|Wrong page numbers entered"},
    {IDS_PH_PAGE_NUMBER, "Page %d"},
};

} // namespace

std::span<const fw::StringResource> PhReportStrings() {
    return kStrings;
}

CPhReportDoc::CPhReportDoc() = default;

CPhReportDoc::~CPhReportDoc() {
    // The lines are gone before the creator hears of it. The creator is held by a raw pointer, so
    // it must still exist here or have been cleared with SetCreator(nullptr).
    m_lines.clear();
    if (m_pCreator) m_pCreator->OnCmdMsg(ID_PH_REPORT_CLOSED, CN_COMMAND, nullptr, nullptr);
}

void CPhReportDoc::SetTab(int index, int column) {
    // Consecutive calls gather on one open line; after PrintText has closed it, the next call
    // starts a fresh line with its own set of stops.
    if (m_lines.empty() || !m_lines.back()->IsOpen()) {
        m_lines.push_back(std::make_unique<CPhReportLine>());
        m_lines.back()->Open();
    }
    m_lines.back()->SetTab(index, column);
}

void CPhReportDoc::PrintText(const char* text, int indent) {
    if (!m_lines.empty() && m_lines.back()->IsOpen()) {
        m_lines.back()->Fill(text, indent);
        return;
    }
    m_lines.push_back(std::make_unique<CPhReportLine>(text, indent));
}

const CPhReportLine* CPhReportDoc::GetLine(int index) const {
    if (index < 0 || index >= GetLineCount()) return nullptr;
    return m_lines[static_cast<size_t>(index)].get();
}

std::span<const uint16_t> CPhReportDoc::GetTabsInForce(int index) const {
    // An index past the end starts from the last line; a negative one skips the loop and gives no
    // stops.
    for (int i = std::min(index, GetLineCount() - 1); i >= 0; --i) {
        if (m_lines[static_cast<size_t>(i)]->HasTabs())
            return m_lines[static_cast<size_t>(i)]->GetTabs();
    }
    return {};
}

std::vector<uint8_t> CPhReportDoc::MakeExportText() const {
    std::string out;
    std::span<const uint16_t> tabs;
    for (const auto& line : m_lines) {
        // Carrying the stops forward gives the same result as GetTabsInForce without searching
        // back for each line.
        if (line->HasTabs()) tabs = line->GetTabs();
        out += ph::ReportExportLine(line->GetText(), line->GetIndent(), tabs).str();
        out += "\r\n";
    }
    return {out.begin(), out.end()};
}

BOOL CPhReportDoc::ExportToFile(const char* path) {
    try {
        const std::vector<uint8_t> bytes = MakeExportText();
        fw::ReplaceFileContents(path, bytes.data(), bytes.size());
    } catch (const std::exception&) {
        PhCannotWriteMsg(path);
        return FALSE;
    }
    return TRUE;
}

void CPhReportDoc::OnExport() {
    CString path = PhGetProfilePath(PH_PATH_EXPORT);
    if (AskFileName(path, IDS_PH_FILTER_TEXT, 0, 0)) ExportToFile(path);
}

BOOL CPhReportDoc::DoSave(const char*, BOOL) {
    return FALSE;
}

void CPhReportDoc::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << m_strTitles[PH_REPORT_PRINT_TITLE];
        ar.WriteCount(static_cast<uint32_t>(m_lines.size()));
        for (const auto& line : m_lines) ar.WriteObject(line.get());
        return;
    }
    CString title;
    ar >> title;
    const uint32_t count = ar.ReadCount();
    // Everything is read into locals first, so an exception halfway leaves the title and lines as
    // they were.
    std::vector<std::unique_ptr<CPhReportLine>> lines;
    for (uint32_t i = 0; i < count; ++i) {
        std::unique_ptr<CObject> ob(
            ar.ReadOwnedObject(RUNTIME_CLASS(CPhReportLine), "report line"));
        // The other methods dereference their lines unchecked, so a null one must not get into the
        // list.
        if (!ob) throw CArchiveException(CArchiveException::badIndex, "report line missing");
        lines.emplace_back(static_cast<CPhReportLine*>(ob.release()));
    }
    m_strTitles[PH_REPORT_PRINT_TITLE] = title;
    m_lines = std::move(lines);
}
