#include "framework/gui/RecentFileList.h"

#include "framework/gui/WinApp.h"

#include <algorithm>

CRecentFileList::CRecentFileList(const char* lpszSection, const char* lpszEntryFormat, int nSize)
    : m_strSection(lpszSection ? lpszSection : ""),
      m_strEntryFormat(lpszEntryFormat ? lpszEntryFormat : "File%d"), m_nSize(std::max(nSize, 0)) {}

CString CRecentFileList::operator[](int index) const {
    return index >= 0 && index < GetCount() ? m_files[static_cast<size_t>(index)] : CString();
}

void CRecentFileList::Add(const char* lpszPathName) {
    if (!lpszPathName || !*lpszPathName || m_nSize == 0) return;
    const CString path = lpszPathName;
    // Paths are compared as they are: the file system tells letter case apart.
    m_files.erase(std::remove(m_files.begin(), m_files.end(), path), m_files.end());
    m_files.insert(m_files.begin(), path);
    if (GetCount() > m_nSize) m_files.resize(static_cast<size_t>(m_nSize));
}

void CRecentFileList::Remove(int index) {
    if (index >= 0 && index < GetCount()) m_files.erase(m_files.begin() + index);
}

CString CRecentFileList::EntryName(int index) const {
    CString name;
    name.Format(m_strEntryFormat, index + 1);
    return name;
}

void CRecentFileList::ReadList() {
    m_files.clear();
    CWinApp* app = AfxGetApp();
    if (!app) return;
    for (int i = 0; i < m_nSize; ++i) {
        const CString path = app->GetProfileString(m_strSection, EntryName(i), "");
        if (!path.IsEmpty()) m_files.push_back(path);
    }
}

void CRecentFileList::WriteList() {
    CWinApp* app = AfxGetApp();
    if (!app) return;
    for (int i = 0; i < m_nSize; ++i) {
        app->WriteProfileString(m_strSection, EntryName(i),
                                i < GetCount() ? static_cast<const char*>(m_files[size_t(i)])
                                               : nullptr);
    }
}
