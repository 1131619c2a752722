/*
 * Keeps a bounded list of paths, newest first, and moves it between the application's profile and
 * the menu. ReadList fills the list, Add and Remove change it in memory, and WriteList must be
 * called for the changes to last. UpdateMenu rebuilds the menu items from the list on each update
 * pass.
 */
#include "framework/gui/RecentFileList.h"

#include "framework/gui/CmdUI.h"
#include "framework/gui/Menu.h"
#include "framework/gui/StdIds.h"
#include "framework/gui/WinApp.h"

#include <algorithm>

// A negative size becomes 0, and with no room Add does nothing.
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
    // With room for three and the list A, B, C, adding C gives C, A, B; adding D then gives D, C,
    // A.
    m_files.insert(m_files.begin(), path);
    if (GetCount() > m_nSize) m_files.resize(static_cast<size_t>(m_nSize));
}

void CRecentFileList::Remove(int index) {
    if (index >= 0 && index < GetCount()) m_files.erase(m_files.begin() + index);
}

CString CRecentFileList::EntryName(int index) const {
    CString name;
    // Names count from 1: with the default format, index 0 gives "File1".
    name.Format(m_strEntryFormat, index + 1);
    return name;
}

void CRecentFileList::ReadList() {
    m_files.clear();
    CWinApp* app = AfxGetApp();
    if (!app) return;
    for (int i = 0; i < m_nSize; ++i) {
        // Empty values are skipped, so places close up: if only File1 and File3 are set, they load
        // as 0 and 1.
        const CString path = app->GetProfileString(m_strSection, EntryName(i), "");
        if (!path.IsEmpty()) m_files.push_back(path);
    }
}

void CRecentFileList::WriteList() {
    CWinApp* app = AfxGetApp();
    if (!app) return;
    // Goes through the whole room, not just the files held, so that entries left from a longer
    // list are removed.
    for (int i = 0; i < m_nSize; ++i) {
        app->WriteProfileString(m_strSection, EntryName(i),
                                i < GetCount() ? static_cast<const char*>(m_files[size_t(i)])
                                               : nullptr);
    }
}

void CRecentFileList::UpdateMenu(CCmdUI* pCmdUI) {
    CMenu* menu = pCmdUI ? pCmdUI->m_pMenu : nullptr;
    if (!menu) return;
    // Taken on the first pass, before the placeholder item is deleted; later passes would find a
    // path here.
    if (m_strOriginal.IsEmpty())
        menu->GetMenuString(pCmdUI->m_nIndex, m_strOriginal, MF_BYPOSITION);
    // The items of an earlier pass go first.
    const UINT last = ID_FILE_MRU_FILE1 + static_cast<UINT>(std::max(m_nSize, 1)) - 1;
    for (;;) {
        // The index stays put because each deletion moves the next item up to it; the first id
        // outside the list's range ends the loop.
        const UINT id = menu->GetMenuItemID(static_cast<int>(pCmdUI->m_nIndex));
        if (id < ID_FILE_MRU_FILE1 || id > last) break;
        menu->DeleteMenu(pCmdUI->m_nIndex, MF_BYPOSITION);
    }
    if (m_files.empty()) {
        menu->InsertMenu(pCmdUI->m_nIndex, MF_BYPOSITION | MF_STRING | MF_GRAYED, ID_FILE_MRU_FILE1,
                         m_strOriginal);
    } else {
        for (int i = 0; i < GetCount(); ++i) {
            CString text;
            text.Format("&%d ", i + 1);
            text += m_files[static_cast<size_t>(i)];
            menu->InsertMenu(pCmdUI->m_nIndex + static_cast<UINT>(i), MF_BYPOSITION | MF_STRING,
                             ID_FILE_MRU_FILE1 + static_cast<UINT>(i), text);
        }
    }
    // The pass goes on after the last item made here.
    pCmdUI->m_nIndex += static_cast<UINT>(std::max(GetCount(), 1)) - 1;
    // The count is read again because items were deleted and inserted. With three files from index
    // 5, the index now stands at 7.
    pCmdUI->m_nIndexMax = menu->GetMenuItemCount();
    pCmdUI->m_bEnableChanged = TRUE;
}
