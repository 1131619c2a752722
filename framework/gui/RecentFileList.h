#pragma once
// CRecentFileList: the files the user opened or saved last, newest first, kept in the
// application's profile as the values "<entry format>" (File1, File2, ...) of one section.

#include "framework/core/String.h"
#include "framework/core/WinTypes.h"

#include <vector>

class CCmdUI;

class CRecentFileList {
public:
    // Room for `nSize` files; nothing is read until ReadList.
    CRecentFileList(const char* lpszSection, const char* lpszEntryFormat, int nSize);
    virtual ~CRecentFileList() = default;

    int GetSize() const { return m_nSize; }
    int GetCount() const { return static_cast<int>(m_files.size()); }
    // The file at that place (0 newest); empty outside the list.
    CString operator[](int index) const;

    // Puts the path first; the same path further down goes, and the oldest beyond the room.
    virtual void Add(const char* lpszPathName);
    void Remove(int index);

    // The update pass of the menu item ID_FILE_MRU_FILE1: the items of the list replace it
    // ("&1 <path>", ID_FILE_MRU_FILE1 + i), or, while the list is empty, the item keeps the text
    // it had first and is grayed.
    virtual void UpdateMenu(CCmdUI* pCmdUI);

    void ReadList();
    // Writes the files and removes the values of the places that are empty.
    void WriteList();

private:
    CString EntryName(int index) const;

    CString m_strSection;
    CString m_strEntryFormat;
    int m_nSize;
    std::vector<CString> m_files;
    CString m_strOriginal; // the menu item's own text, kept for an empty list
};
