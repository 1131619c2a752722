#pragma once
// CTrainDlg: base of the plug-ins' installation dialogs. The plug-in's template has Send
// (ID_TRASE_SEND) and Receive (ID_TRASE_RECEIVE) beside OK and Cancel; installation values go to
// and come from the recorder over the settings document's own communication object, and only
// over a local serial port.

#include "framework/gui/Dialog.h"

class CTraseDoc;

class CTrainDlg : public CDialog {
public:
    CTrainDlg(UINT nIDTemplate, CTraseDoc* pDoc, CWnd* pParentWnd = nullptr);
    // Clears the document's link to this dialog.
    ~CTrainDlg() override;

    CTraseDoc* GetTraseDoc() const { return m_pDoc; }

    virtual void InitGlobal(); // nothing
    virtual void InitLoad();   // nothing
    // Shows the loaded values; nothing here.
    virtual void InitNotify();
    // Takes the values back; non-zero when they are valid. 1 here.
    virtual BOOL SaveNotify();
    // A command that the buttons do not take (control id low, notification code high in
    // wParam); non-zero when handled. 0 here.
    virtual BOOL OnThisCommand(WPARAM wParam, LPARAM lParam);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    void OnSave();
    void OnSend();
    void OnReceive();

protected:
    CTraseDoc* m_pDoc;
};
