/*
 * Turns the settings of a file dialog into one request for the common-dialog runner and keeps the
 * answer for the caller to query. The constructor stores its texts as strings of the object, and
 * DoModal merges them with what the caller has put into m_ofn since. The getters cut the name,
 * extension and title out of m_strPath, so until a run ends with IDOK they report the initial file
 * name. The free functions split a filter string into labels with patterns and turn those into
 * Qt's name filters.
 */
#include "framework/gui/FileDialog.h"

#include "framework/gui/QtText.h"

#include <algorithm>

CFileDialog::CFileDialog(BOOL bOpenFileDialog, const char* lpszDefExt, const char* lpszFileName,
                         DWORD dwFlags, const char* lpszFilter, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd), m_bOpen(bOpenFileDialog != FALSE),
      m_strDefExt(lpszDefExt ? lpszDefExt : ""), m_strFilter(lpszFilter ? lpszFilter : ""),
      m_strPath(lpszFileName ? lpszFileName : "") {
    m_ofn.Flags = dwFlags;
}

int CFileDialog::DoModal() {
    fw::FileDialogRequest request;
    request.open = m_bOpen;
    request.title = m_ofn.lpstrTitle ? m_ofn.lpstrTitle : "";
    request.filterText = m_strFilter;
    request.filters = fw::ParseFileFilter(m_strFilter);
    request.filterIndex = m_ofn.nFilterIndex > 0 ? static_cast<int>(m_ofn.nFilterIndex) : 1;
    request.initialDir = m_ofn.lpstrInitialDir ? m_ofn.lpstrInitialDir : "";
    request.fileName = m_strPath;
    // An extension set in m_ofn wins over the constructor's, even an empty one; null falls back to
    // m_strDefExt.
    request.defExt = m_ofn.lpstrDefExt ? CString(m_ofn.lpstrDefExt) : m_strDefExt;
    request.flags = m_ofn.Flags;

    const fw::FileDialogAnswer answer = fw::CommonDialogs().RunFileDialog(request, m_pParentWnd);
    // A cancelled run leaves the path and the filter index as they were.
    if (answer.result != IDOK) return IDCANCEL;
    m_strPath = answer.path;
    m_ofn.nFilterIndex = static_cast<DWORD>(answer.filterIndex);
    return IDOK;
}

CString CFileDialog::GetFileName() const {
    // ReverseFind gives -1 for a missing separator, so a bare name comes back whole. In
    // "C:\a/b.txt" the separators are at 2 and 4, and the later one leaves "b.txt".
    const int slash = std::max(m_strPath.ReverseFind('\\'), m_strPath.ReverseFind('/'));
    return m_strPath.Mid(slash + 1);
}

CString CFileDialog::GetFileExt() const {
    const CString name = GetFileName();
    const int dot = name.ReverseFind('.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const {
    const CString name = GetFileName();
    const int dot = name.ReverseFind('.');
    // The last dot decides: "a.tar.gz" has the title "a.tar" and the extension "gz".
    return dot < 0 ? name : name.Left(dot);
}

namespace fw {

std::vector<FileFilter> ParseFileFilter(const char* text, char separator) {
    std::vector<FileFilter> filters;
    if (!text) return filters;
    // Fields alternate: label, patterns, label, patterns, ...; a trailing separator ends the list.
    std::vector<CString> fields;
    CString field;
    for (const char* p = text; *p; ++p) {
        if (*p == separator) {
            fields.push_back(field);
            field.Empty();
        } else {
            field += *p;
        }
    }
    if (!field.IsEmpty()) fields.push_back(field);
    for (size_t i = 0; i + 1 < fields.size(); i += 2) {
        FileFilter filter{fields[i], {}};
        CString patterns = fields[i + 1];
        int start = 0;
        // For "*.a;*.b" the start goes 0, 4, 8 and stops past the length 7. Empty pieces, as after
        // a trailing semicolon, are skipped.
        while (start <= patterns.GetLength()) {
            int end = patterns.Find(';', start);
            if (end < 0) end = patterns.GetLength();
            CString one = patterns.Mid(start, end - start);
            one.Trim();
            if (!one.IsEmpty()) filter.patterns.push_back(one);
            start = end + 1;
        }
        // A label with blank patterns is left out, so later filters move up one place.
        if (!filter.patterns.empty()) filters.push_back(std::move(filter));
    }
    return filters;
}

QStringList ToQtNameFilters(const std::vector<FileFilter>& filters) {
    QStringList result;
    for (const FileFilter& filter : filters) {
        QStringList patterns;
        for (const CString& pattern : filter.patterns)
            patterns << (pattern == "*.*" ? QStringLiteral("*") : ToQString(pattern));
        result << ToQString(filter.label).trimmed() + QStringLiteral(" (") +
                      patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return result;
}

QStringList ToQtNameFilters(const char* text, char separator) {
    return ToQtNameFilters(ParseFileFilter(text, separator));
}

} // namespace fw
