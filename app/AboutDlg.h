#pragma once
// CAboutDlg: the program's icon and version line ("Kexal32 Verze 2.46"), and OK.

#include "framework/core/Resources.h"
#include "framework/gui/Dialog.h"

class CAboutDlg : public CDialog {
public:
    CAboutDlg();

    CString m_strVersion;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// Dialog 100 in the program's module.
void AddAboutDialog(fw::ResourceModule& module);
