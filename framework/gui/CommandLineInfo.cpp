/*
 * Sorts parameters into known flags and one file name, settling the shell command at the last.
 */
#include "framework/gui/CommandLineInfo.h"

void CCommandLineInfo::ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast) {
    const CString param = pszParam ? pszParam : "";
    if (bFlag) {
        if (param.CompareNoCase("Embedding") == 0) m_bRunEmbedded = TRUE;
        if (param.CompareNoCase("Automation") == 0) m_bRunAutomated = TRUE;
    } else if (m_strFileName.IsEmpty()) {
        m_strFileName = param;
    }
    // Tested after storing, so a lone file name already counts.
    if (bLast && m_nShellCommand == FileNew && !m_strFileName.IsEmpty())
        m_nShellCommand = FileOpen;
}
