#pragma once
// The object window's small dialogs: a new object (number, name, type) and a new heading.

#include "framework/core/Resources.h"
#include "framework/core/String.h"
#include "framework/gui/Dialog.h"

inline constexpr UINT IDD_NEW_OBJECT = 20141;
inline constexpr int IDC_NEWOBJ_NUMBER = 21000;
inline constexpr int IDC_NEWOBJ_NAME = 21001;
inline constexpr int IDC_NEWOBJ_TYPE = 21002;
inline constexpr UINT IDD_NEW_HEADING = 20142;
inline constexpr int IDC_HEADING_NAME = 21001;

// An object number names the object file: these characters would name another folder.
inline constexpr const char* NEWOBJ_REFUSED_CHARS = "\\/:";
inline constexpr unsigned IDS_NEWOBJ_BAD_NUMBER = 22281;
inline constexpr int NEWOBJ_TYPE_MAX = 100;
inline constexpr int NEWOBJ_TEXT_MAX = 63;

// The templates 20141 and 20142 and the dialogs' message, in a module.
void AddNewObjectTemplates(fw::ResourceModule& module);

// Whether a typed object number can name an object file: not empty, no "\", "/" or ":".
bool IsObjectNumberUsable(const char* number);

// "New object": object number, object name and object type (0 to 100). OK refuses an object
// number that cannot name a file (a message, the dialog stays).
class CNewObjectDlg : public CDialog {
public:
    explicit CNewObjectDlg(CWnd* pParentWnd = nullptr);

    CString m_strObjNum;
    CString m_strObjName;
    int m_nObjType = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};

// "New directory": the heading's text (at most 63 characters). Execute ends with 1, Cancel 2.
class CNewHeadingDlg : public CDialog {
public:
    explicit CNewHeadingDlg(CWnd* pParentWnd = nullptr);

    CString m_strName;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};
