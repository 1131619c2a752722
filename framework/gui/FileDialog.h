#pragma once
// CFileDialog: the open and save file dialog. Filters come as the class framework writes them,
// "Label|*.ext|Label|*.a;*.b|", where "*.*" means every file; Qt gets "Label (*.ext)".

#include "framework/gui/CommonDialog.h"

#include <QStringList>

// OFN_ flags (the ones that change what the dialog does here; the others are kept and ignored).
inline constexpr DWORD OFN_READONLY = 0x00000001;
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
inline constexpr DWORD OFN_NOVALIDATE = 0x00000100;
inline constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
inline constexpr DWORD OFN_NOREADONLYRETURN = 0x00008000;
inline constexpr DWORD OFN_EXPLORER = 0x00080000;
inline constexpr DWORD OFN_ENABLESIZING = 0x00800000;

// What the dialog is started with, as the class framework names it. The texts are system text
// and must stay valid until DoModal returns.
struct OPENFILENAME {
    DWORD Flags = 0;
    DWORD nFilterIndex = 1;
    const char* lpstrInitialDir = nullptr;
    const char* lpstrTitle = nullptr;
    const char* lpstrDefExt = nullptr;
};

class CFileDialog : public CCommonDialog {
public:
    explicit CFileDialog(BOOL bOpenFileDialog, const char* lpszDefExt = nullptr,
                         const char* lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                         const char* lpszFilter = nullptr, CWnd* pParentWnd = nullptr);

    int DoModal() override;

    // The choice: the full path, its name, its extension (without the dot), its name without it.
    CString GetPathName() const { return m_strPath; }
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;

    OPENFILENAME m_ofn;

private:
    bool m_bOpen;
    CString m_strDefExt;
    CString m_strFilter;
    CString m_strPath;
};

namespace fw {

// "Label|*.a;*.b|Other|*.*|" → {{"Label", {"*.a", "*.b"}}, {"Other", {"*.*"}}}. A label without
// a pattern after it is dropped.
std::vector<FileFilter> ParseFileFilter(const char* text, char separator = '|');
// The same as Qt's name filters: "Label (*.a *.b)", "Other (*)".
QStringList ToQtNameFilters(const std::vector<FileFilter>& filters);
QStringList ToQtNameFilters(const char* text, char separator = '|');

} // namespace fw
