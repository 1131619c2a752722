/*
 * Picks the program's own options out of the command line and leaves the rest to the framework.
 * Order matters: a mode option changes how the plain parameters after it are read, not those
 * before it.
 */
#include "app/KexalCommandLineInfo.h"

#include <cctype>

void CKexalCommandLineInfo::ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast) {
    const CString param = pszParam ? pszParam : "";
    if (bFlag) {
        if (param.CompareNoCase("odd") == 0 || param.CompareNoCase("odn") == 0) {
            m_bOpenViaNumber = 1;
            if (param.CompareNoCase("odn") == 0) m_bNetwork = 1;
        } else if (param.CompareNoCase("on") == 0) {
            m_bOpenDevice = 1;
        } else if (!param.IsEmpty() && (param[0] == 'x' || param[0] == 'X')) {
            m_bFirstRun = 1;
            // Only the second character counts: "-xs" gives mode 2, while a bare "-x" has length 1
            // and falls to 0.
            switch (param.GetLength() > 1 ? std::toupper(static_cast<unsigned char>(param[1]))
                                          : 0) {
            case 'E':
                m_nEnvMode = 1;
                break;
            case 'S':
                m_nEnvMode = 2;
                break;
            case 'I':
                m_nEnvMode = 3;
                break;
            default:
                m_nEnvMode = 0;
                break;
            }
        }
        CCommandLineInfo::ParseParam(pszParam, bFlag, bLast);
        return;
    }
    if (m_bOpenDevice || m_bOpenViaNumber) {
        // For "-odn 1234 2" the name becomes "1234" and the device index "2".
        if (m_strFileName.IsEmpty())
            m_strFileName = param;
        else if (m_strDeviceIndex.IsEmpty())
            m_strDeviceIndex = param;
        return;
    }
    CCommandLineInfo::ParseParam(pszParam, bFlag, bLast);
}
