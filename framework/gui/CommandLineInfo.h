#pragma once
// CCommandLineInfo: what the program's command line asks for, filled parameter by parameter by
// CWinApp::ParseCommandLine. A parameter beginning with "-" or "/" is a flag (passed without that
// character); the others are plain. The base knows the flags "Embedding" and "Automation" (any
// case) and takes the first plain parameter as the file to open; a program's subclass adds its
// own options in ParseParam and hands the rest to the base.

#include "framework/core/Object.h"
#include "framework/core/String.h"
#include "framework/core/WinTypes.h"

class CCommandLineInfo : public CObject {
public:
    enum ShellCommand {
        FileNew,  // no file named: a new document
        FileOpen, // open m_strFileName
        FileNothing = -1,
    };

    CCommandLineInfo() = default;

    // One parameter; bLast for the last one of the line.
    virtual void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast);

    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bRunAutomated = FALSE;
    ShellCommand m_nShellCommand = FileNew;
    CString m_strFileName;
};
