#pragma once
// CKexalCommandLineInfo: the program's command line. Beside a plain file name (the object to
// open) it knows three modes for starts by other programs:
//   -on <object name> [device index]     the settings dialog of one device of an object file
//   -odd <number> [device index]         the same for the station with that global number,
//   -odn <number> [device index]         or the network, of the network register
//   -x<letter>                           the first-run set-up, then the environment sheet in
//                                        mode E 1, S 2, I 3, else 0
// Options begin with "-" or "/" and are compared without regard to case.

#include "framework/gui/CommandLineInfo.h"

class CKexalCommandLineInfo : public CCommandLineInfo {
public:
    CKexalCommandLineInfo() = default;

    // Every option also reaches the framework's handling; a plain parameter after "on", "odd"
    // or "odn" is the object (the first) or the device index (the second), further ones are
    // dropped; other plain parameters go to the framework (the first is the file to open).
    void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast) override;

    int m_bOpenDevice = 0;
    int m_bOpenViaNumber = 0;
    int m_bFirstRun = 0;
    int m_bNetwork = 0;
    int m_nEnvMode = 0;
    CString m_strDeviceIndex;
};
