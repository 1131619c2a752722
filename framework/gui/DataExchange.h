#pragma once
// Dialog data exchange: DoDataExchange moves each member to its control (filling) or back
// (saving, with checks). A value that cannot be read or is out of range tells the user (the
// class framework's texts, through the message service), puts the focus on the control and
// ends the exchange (CUserException, caught by UpdateData).

#include "framework/core/Exceptions.h"
#include "framework/core/String.h"
#include "framework/core/WinTypes.h"

class CWnd;

// Ends a data exchange; the user was told already.
class CUserException final : public CException {
public:
    CUserException() : CException("data exchange stopped") {}
};

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
        : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;

    // The control of that id (remembered for Fail); throws when the dialog has none.
    CWnd* PrepareCtrl(int nIDC);
    CWnd* PrepareEditCtrl(int nIDC);
    // Focus to the last control prepared (its text selected), then CUserException.
    [[noreturn]] void Fail();

    int m_idLastControl = 0;
    BOOL m_bEditLastControl = FALSE;
};

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void DDX_Text(CDataExchange* pDX, int nIDC, long& value);
void DDX_Text(CDataExchange* pDX, int nIDC, float& value);
void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
// A check box: BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE.
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// The group of radio buttons that begins with nIDC: the checked one's index, -1 for none.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value);
void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
// Lets a member object take over the control of that id (once).
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal);
void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal);
void DDV_MinMaxFloat(CDataExchange* pDX, float value, float minVal, float maxVal);
void DDV_MinMaxDouble(CDataExchange* pDX, double value, double minVal, double maxVal);
// Saving: refuses longer texts; filling: limits the edit to that many characters.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);

namespace fw {
// A member object takes over a control the dialog made: TRUE when done.
BOOL SubclassDlgItem(CWnd& control, UINT nID, CWnd* pParent);
} // namespace fw
