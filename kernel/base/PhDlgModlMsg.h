#pragma once
// CPhDlgModlMsg: the sink of one operation that shows its texts in the controls of a modeless
// progress dialog with a Cancel button. A derived sink names, in its constructor, the dialog
// template, the dialog class (CPhRecdevDlg or another CPhModlMsgDlg) and a static table of
// control ids; field 0 is the table's first control. Its owner calls Create (the dialog opens
// centred), makes it current with PhSetModlMsg, runs the operation, restores the previous sink
// and calls Destroy.
//
// Cancel raises a latch that is never lowered: every later UserTrack gives 1 without running
// events. From Create to Destroy user input reaches no other window than the progress dialog,
// and that one only while UserTrack runs; dialogs and message boxes that the operation opens
// meanwhile are answered as usual.

#include "kernel/base/PhModlMsg.h"

#include <memory>

class CDialog;

namespace fw {
class BusyState;
}

class CPhDlgModlMsg : public CPhModlMsg {
    DECLARE_DYNAMIC(CPhDlgModlMsg)
public:
    CPhDlgModlMsg();
    ~CPhDlgModlMsg() override;

    // 1 at once when cancelled; else lets the pending events run (user input reaches only the
    // progress dialog) and gives 1 when Cancel was pressed meanwhile.
    int UserTrack() override;
    // Texts of the dialog's controls (null: empty); nothing while no dialog is open or no
    // control table is set.
    void Snif(const char* text) override;
    void SetText(const char* text, int field) override;
    void SetInt(UINT value, int field, int width) override;

    // Makes the dialog of the class and opens it modeless from the template, without a parent.
    // Nothing when there is neither a dialog nor a class, or the dialog is open already. TRUE
    // when the dialog is open.
    virtual BOOL Create();
    // Closes and deletes the dialog and forgets it and the control table.
    virtual void Destroy();

    // The control id of a field: table entry `field` for 1 <= field < count, else entry 0.
    UINT IndexID(int field) const;

    // The dialog's Cancel.
    void SetCancelled() { m_bCancel = TRUE; }
    BOOL IsCancelled() const { return m_bCancel; }
    CDialog* GetDialog() const { return m_pDialog; }

protected:
    int m_nCount = 0;
    BOOL m_bCancel = FALSE;
    UINT m_nTemplateID = 0;
    const UINT* m_pTable = nullptr; // not owned
    CDialog* m_pDialog = nullptr;   // owned while open
    const CRuntimeClass* m_pDialogClass = nullptr;

private:
    // The control of a field with its text, when the dialog is open and has a table.
    void SetControlText(const char* text, int field);
    void CloseDialog();

    std::unique_ptr<fw::BusyState> m_busy; // from Create to Destroy
};
