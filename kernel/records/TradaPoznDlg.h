#pragma once
// CTradaPoznDlg: "Record comment" (template 20105), a multi-line edit of the record's comment
// with Save and Cancel. m_strPozn holds the text shown and, after Save, the text edited.

#include "framework/core/Resources.h"
#include "framework/core/String.h"
#include "framework/gui/Dialog.h"

// Registers template 20105, and the message of a comment that could not be written, in a module.
void AddTradaPoznTemplate(fw::ResourceModule& module);

class CTradaPoznDlg : public CDialog {
public:
    explicit CTradaPoznDlg(CWnd* pParentWnd = nullptr);

    CString m_strPozn;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};
