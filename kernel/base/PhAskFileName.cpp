// AskFileName: the one helper of PhHelpers.h that opens a window, so it is built with the
// windowed part of the kernel.

#include "kernel/base/PhHelpers.h"

#include "framework/gui/FileDialog.h"
#include "framework/gui/WinApp.h"

int AskFileName(CString& path, UINT filterId, int open, DWORD flags) {
    CString filter;
    LoadString(filter, filterId ? filterId : IDS_PH_FILTER_ALL);
    // The dialog takes its fields separated by "|"; the string names its own separator last.
    if (!filter.IsEmpty()) {
        const char separator = filter[filter.GetLength() - 1];
        if (separator != '|') filter.Replace(separator, '|');
    }
    // The file-name field starts with the first pattern: the second field.
    CString pattern;
    const int first = filter.Find('|');
    if (first >= 0) {
        const int second = filter.Find('|', first + 1);
        pattern = second < 0 ? filter.Mid(first + 1) : filter.Mid(first + 1, second - first - 1);
    }
    const CString folder = path;
    CFileDialog dialog(open ? TRUE : FALSE, nullptr, pattern,
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | flags, filter, AfxGetMainWnd());
    dialog.m_ofn.lpstrInitialDir = folder;
    dialog.m_ofn.nFilterIndex = 1;
    if (dialog.DoModal() != IDOK) return 0;
    path = dialog.GetPathName();
    return 1;
}
